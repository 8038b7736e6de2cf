/*
 * Keeps the caps the user types, the active file's period use, and what the windows show of both.
 * loadSettings and setCap fill stored_, caps_ and problems_ index by index in kCapKinds order.
 * update follows the tick engine: it reloads the counter when the tracked file's identity changes,
 * then works out use_ and days_, rebuilds view_ and gives any new warnings. Each cap change and
 * each update ends in buildView, which reads caps_, days_ and the use it is passed. Given warnings
 * are stored under the file name and the period's creation date, so a file must be loaded before
 * they are read or written.
 */
#include "core/caps/caps_model.h"

#include <algorithm>

#include "core/store/stamp.h"

namespace kestro {

namespace {

constexpr std::array<Setting, 2> kThresholdSettings{Setting::CapWarningFirst,
                                                    Setting::CapWarningSecond};

// Strips only spaces and tabs from both ends, so "  1.5 GB\t" becomes "1.5 GB"; other white space
// stays.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// The cut counts bytes and falls at the end, so a long hint pushes the caps line out first. A
// 120-character hint, the newline and a 20-character line make 141, which is cut to 127 and keeps
// 6 characters of the line. An empty caps line adds no newline.
std::string trayHintWithCaps(const std::string& hint, const std::string& capsLine) {
    std::string text = hint;
    if (!capsLine.empty()) {
        text += "\n";
        text += capsLine;
    }
    if (text.size() > kLongestTrayHint) {
        text.resize(kLongestTrayHint);
    }
    return text;
}

CapsModel::CapsModel(Settings& settings, FileSystem& files, const Clock& clock,
                     const LocaleFormat& locale, std::function<void(const std::string&)> warn)
    : settings_(settings),
      clock_(clock),
      locale_(locale),
      warn_(std::move(warn)),
      counter_(files, locale) {}

CapNumberForm CapsModel::usersForm() const {
    return {locale_.decimalSeparator(), locale_.thousandsSeparator()};
}

void CapsModel::loadSettings() {
    for (const CapKind kind : kCapKinds) {
        const std::size_t i = capIndex(kind);
        // Blanks around the text are dropped before parsing, and this trimmed text is what stored_
        // keeps when nothing is taken.
        const std::string stored(trimmed(settings_.stored(kCapSettings[i])));
        CapInput input = parseCap(kind, stored);
        // The first parse uses the stored form. Only a refused text is tried again in the user's
        // current form, and a success there rewrites the setting so the next load reads it at
        // once.
        if (input.outcome == CapInput::Outcome::Refused) {
            // Stored as typed by an earlier version, in the user's form of then.
            if (CapInput asTyped = parseCap(kind, stored, usersForm()); asTyped.taken()) {
                input = std::move(asTyped);
                settings_.write(kCapSettings[i], input.stored);
            }
        }
        // A text that is not taken keeps its raw form, so typedCap gives it back to the box to be
        // mended.
        stored_[i] = input.taken() ? input.stored : stored;
        caps_[i] = input.taken() ? std::optional(input.amount) : std::nullopt;
        problems_[i] = input.outcome == CapInput::Outcome::Refused
                           ? std::string(capName(kind)) + ": the stored cap \"" + stored +
                                 "\" cannot be read, so it is not in force. " + input.why
                           : std::string();
    }
    for (std::size_t i = 0; i < thresholds_.size(); ++i) {
        const std::optional<int> stored = settings_.number(kThresholdSettings[i]);
        thresholds_[i] = stored.value_or(kDesignedCapThresholds[i]);
    }
    // The last use is passed so the rows keep their figures while only the settings are reloaded.
    buildView(use_ ? &*use_ : nullptr);
}

void CapsModel::setCap(CapKind kind, const std::string& typed) {
    const std::size_t i = capIndex(kind);
    // The typed text is parsed only in the user's form, unlike loadSettings, which tries the
    // stored form first.
    const CapInput input = parseCap(kind, typed, usersForm());
    // A refused text changes nothing stored: stored_, caps_ and the setting keep the previous cap,
    // and only the problem line is replaced.
    if (input.outcome == CapInput::Outcome::Refused) {
        problems_[i] = std::string(capName(kind)) + ": " + input.why;
        return;
    }
    problems_[i].clear();
    const std::optional<std::uint64_t> before = caps_[i];
    stored_[i] = input.stored;
    caps_[i] = input.taken() ? std::optional(input.amount) : std::nullopt;
    settings_.write(kCapSettings[i], stored_[i]);
    // Warnings are rearmed only when the amount changes. If "50 GB" is retyped as "50.0 GB" and
    // both parse to the same amount, the new text is stored but the given warnings stay.
    if (caps_[i] != before) {
        rearmWarnings(kind);
    }
    buildView(use_ ? &*use_ : nullptr);
}

std::string CapsModel::typedCap(CapKind kind) const {
    const std::size_t i = capIndex(kind);
    // A taken cap is shown with the locale's decimal separator; a text not taken is returned as it
    // is stored.
    return caps_[i] ? capTextForUser(stored_[i], locale_.decimalSeparator()) : stored_[i];
}

std::string CapsModel::settingsStatus() const {
    std::string status;
    // Problems are joined in kCapKinds order, one per line, with no trailing newline.
    for (const std::string& problem : problems_) {
        if (!problem.empty()) {
            status += (status.empty() ? "" : "\n") + problem;
        }
    }
    return status;
}

// The thresholds the cap's use is below under the changed cap warn again when they are reached.
void CapsModel::rearmWarnings(CapKind kind) {
    // Both a known use and a loaded file are needed, because the given warnings are stored under
    // the file name and its creation date.
    if (!use_ || fileName_.empty()) {
        return;
    }
    const std::string before = given_.text();
    given_.rearmBelow(kind, capFigure(*use_, kind), caps_[capIndex(kind)]);
    // The setting is written only when rearming changed the list, so an unchanged list costs no
    // write.
    if (given_.text() != before) {
        storeGivenWarnings();
    }
}

void CapsModel::storeGivenWarnings() {
    // The value name is built from the file name and the period's creation date, so a period with
    // another creation date has its own list.
    writeSetting(settings_.store(), settings_.keys().settingsKey,
                 GivenCapWarnings::valueName(fileName_, counter_.created()), given_.text());
}

void CapsModel::setThreshold(std::size_t which, int percent) {
    // Out-of-range percents are clamped before storing; for example, -5 becomes 0. at() throws for
    // a `which` other than 0 or 1.
    thresholds_.at(which) = std::clamp(percent, 0, kCapPercentMax);
    settings_.writeNumber(kThresholdSettings[which], thresholds_[which]);
}

std::optional<Usage> CapsModel::use() const {
    return use_;
}

void CapsModel::update(const TickEngine& engine, const ProfileLocation& location) {
    const TrackerState& s = engine.state();
    // Without a valid header everything is dropped, loaded_ included, so the next valid state
    // counts as a new file and is loaded again.
    if (!s.headerValid) {
        loaded_.reset();
        counter_.forget();
        use_.reset();
        days_.reset();
        buildView(nullptr);
        return;
    }
    const FileIdentity identity{engine.fileChanges(), location.activeFile(), s.nextPeriodDate,
                                s.startingDay, s.endingDay};
    // A file that could not be read is tried again at the save seconds, not every second; one
    // with a record that cannot be converted is not read again until it changes.
    if (loaded_ != identity || (counter_.mayLoadLater() && clock_.now().second % 15 == 0)) {
        // The identity is recorded even if the load fails. A failed file is then retried only when
        // it changes, or on the 15-second test above (at :00, :15, :30 and :45).
        loaded_ = identity;
        loadFile(engine, location);
    }
    // A failed load leaves no use, so the rows show "- / cap" until a load succeeds.
    if (!counter_.known()) {
        use_.reset();
        days_.reset();
        buildView(nullptr);
        return;
    }
    std::optional<ProfileRecord> open;
    if (s.spanOpen) {
        // The open record as its next save writes it: this moment is its end.
        open = makeSpanRecord(s.spanDownloaded, s.spanUploaded, s.spanStartStamp,
                              formatStamp(clock_.now()), s.recordMinutes);
    }
    // The closed sum plus the open span stamped now. days_ is worked out before buildView, which
    // reads it for pace and allowance.
    use_ = counter_.use(open);
    days_ = periodDays(counter_.created(), counter_.rollover(), clock_.now());
    buildView(&*use_);
    giveWarnings(*use_);
}

void CapsModel::loadFile(const TickEngine& engine, const ProfileLocation& location) {
    const TrackerState& s = engine.state();
    // The open span's record is counted as it runs, so the sum stops before it.
    std::optional<std::uint64_t> openRecord;
    // A negative record number means the span has no record yet, and then the whole file is
    // summed.
    if (s.spanOpen && s.spanRecord >= 0) {
        openRecord = static_cast<std::uint64_t>(s.spanRecord);
    }
    counter_.load(location.activeFile(), openRecord);
    fileName_ = location.personalFileName;
    // Cleared first, so a file whose use cannot be known carries no list over from the previous
    // file.
    given_ = {};
    if (counter_.known()) {
        given_ = GivenCapWarnings::parse(
            readSetting(settings_.store(), settings_.keys().settingsKey,
                        GivenCapWarnings::valueName(fileName_, counter_.created())));
    }
}

void CapsModel::giveWarnings(const Usage& use) {
    // Filled by capIndex so that each figure lines up with caps_ for takeNewWarnings.
    std::array<std::uint64_t, kCapCount> used{};
    for (const CapKind kind : kCapKinds) {
        used[capIndex(kind)] = capFigure(use, kind);
    }
    const std::vector<CapWarning> warnings = takeNewWarnings(caps_, used, thresholds_, given_);
    if (warnings.empty()) {
        return;
    }
    // Remembered before it is shown: a tick under the alert, or a restart, does not repeat it.
    storeGivenWarnings();
    if (warn_) {
        warn_(capWarningMessage(warnings, daysLeftText(), locale_));
    }
}

std::string CapsModel::daysLeftText() const {
    if (!days_) {
        return {};
    }
    // "1 day" for exactly one; every other count, 0 included, reads "days".
    std::string text = std::to_string(days_->left) + (days_->left == 1 ? " day" : " days");
    text += " left in the period (last day " + shortDateOf(days_->lastDay, locale_) + ")";
    return text;
}

void CapsModel::buildView(const Usage* use) {
    // Visible whenever a cap is set, even before any use is known.
    view_.visible = std::any_of(caps_.begin(), caps_.end(), [](const auto& c) { return c; });
    view_.trayLine.clear();
    std::uint64_t highest = 0;
    for (const CapKind kind : kCapKinds) {
        const std::size_t i = capIndex(kind);
        CapRow& row = view_.rows[i];
        // Each row is reset first, so a cap that was cleared loses its old figures, pace and
        // allowance.
        row = {};
        row.name = std::string(capName(kind));
        if (!caps_[i]) {
            continue;
        }
        row.shown = true;
        const std::uint64_t cap = *caps_[i];
        if (use == nullptr) {
            row.figures = "- / " + capAmountText(kind, cap, locale_);
            continue;
        }
        const CapFigures figures = capFigures(kind, capFigure(*use, kind), cap, days_);
        // The bar stops at 100, while the figures and the tray line keep the real percent, such as
        // 130%.
        row.percent = static_cast<int>(std::min<std::uint64_t>(figures.percent, 100));
        row.figures = capFiguresText(kind, figures, locale_);
        if (figures.projected) {
            row.pace = "at this pace: " + capAmountText(kind, *figures.projected, locale_) +
                       " by " + shortDateOf(days_->lastDay, locale_);
        }
        if (figures.allowance) {
            row.allowance = allowanceText(*figures.allowance, locale_);
        }
        // Only a strictly higher percent replaces the tray line, so on a tie the cap earlier in
        // kCapKinds wins: with Downloaded at 82% and Total at 82%, Downloaded is shown.
        if (view_.trayLine.empty() || figures.percent > highest) {
            highest = figures.percent;
            view_.trayLine = row.name + " cap: " + std::to_string(figures.percent) + "%";
            if (figures.allowance) {
                view_.trayLine += ", " + allowanceShortText(*figures.allowance, locale_);
            }
        }
    }
    // Days left are shown only when a cap is set and the use is known.
    view_.daysLeft = view_.visible && use != nullptr ? daysLeftText() : std::string();
}

}  // namespace kestro
