/*
 * Tracks the metered state of the counted adapter's connection and marks it metered once a byte
 * cap reaches the set share. update drives everything: a change of adapter resets the state and
 * asks the network manager, and its later answer sets answered_. Only after that answer can
 * capAtShare pick a cap and mark run, once per adapter. Both callbacks reach the model through
 * self_, so answers that arrive after destruction, or that are for another adapter, are dropped.
 */
#include "core/caps/metered_mark.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/caps/period_use.h"

namespace kestro {

namespace {

// By the manager's numbers: unknown, yes, no, guessed yes, guessed no.
constexpr std::array<std::string_view, 5> kMeteredTexts{"", "metered connection", "not metered",
                                                        "metered connection (guessed)",
                                                        "not metered (guessed)"};

}  // namespace

std::string meteredText(Metered metered) {
    // The enum's number indexes the table; a number past its end gives the empty text, as Unknown
    // does.
    const auto number = static_cast<std::size_t>(metered);
    return number < kMeteredTexts.size() ? std::string(kMeteredTexts[number]) : std::string();
}

bool countsAsMetered(Metered metered) {
    return metered == Metered::Yes || metered == Metered::GuessYes;
}

MeteredMark::MeteredMark(Settings& settings, MeteredConnections* connections)
    : settings_(settings), connections_(connections) {}

void MeteredMark::loadSettings() {
    on_ = settings_.flag(Setting::CheckCapMarkMetered);
    // Without a stored number the share is 80; any stored number is clamped to 0..kCapPercentMax.
    percent_ =
        std::clamp(settings_.number(Setting::CapMarkMeteredAt).value_or(80), 0, kCapPercentMax);
}

void MeteredMark::setOption(bool on) {
    on_ = on;
    settings_.writeFlag(Setting::CheckCapMarkMetered, on);
}

void MeteredMark::setPercent(int percent) {
    percent_ = std::clamp(percent, 0, kCapPercentMax);
    settings_.writeNumber(Setting::CapMarkMeteredAt, percent_);
}

void MeteredMark::update(const std::string& interfaceName, const std::optional<Usage>& use,
                         const std::array<std::optional<std::uint64_t>, kCapCount>& caps) {
    // A new adapter, or a change to none, starts over: an answer or a mark tried for the previous
    // adapter does not carry over.
    if (interfaceName != interface_) {
        interface_ = interfaceName;
        metered_ = Metered::Unknown;
        answered_ = false;
        markTried_ = false;
        note_.clear();
        if (!interface_.empty()) {
            ask(interface_);
        }
    }
    // Marked only once the state is known: a connection already metered is left as it is.
    if (!on_ || !answered_ || markTried_ || countsAsMetered(metered_)) {
        return;
    }
    // Without a network manager answered_ stays false, since only ask's callback sets it, so mark
    // never runs on a null connections_.
    if (const std::optional<CapKind> kind = capAtShare(use, caps)) {
        mark(interface_, *kind);
    }
}

std::optional<CapKind> MeteredMark::capAtShare(
    const std::optional<Usage>& use,
    const std::array<std::optional<std::uint64_t>, kCapCount>& caps) const {
    // A share of 0 turns marking off, and without a known use nothing is compared.
    if (!use || percent_ <= 0) {
        return std::nullopt;
    }
    for (const CapKind kind : kCapKinds) {
        const std::optional<std::uint64_t> cap = caps[capIndex(kind)];
        // Online time is skipped because only byte caps mark, and the first cap reached in
        // kCapKinds order is taken.
        if (isByteCap(kind) && cap && thresholdReached(capFigure(*use, kind), *cap, percent_)) {
            return kind;
        }
    }
    return std::nullopt;
}

void MeteredMark::ask(const std::string& interfaceName) {
    if (connections_ == nullptr) {
        return;
    }
    connections_->askMetered(interfaceName,
                             [alive = std::weak_ptr(self_), interfaceName](Metered metered) {
                                 const auto self = alive.lock();
                                 if (self && (*self)->interface_ == interfaceName) {
                                     (*self)->metered_ = metered;
                                     (*self)->answered_ = true;
                                 }
                             });
}

void MeteredMark::mark(const std::string& interfaceName, CapKind kind) {
    // Set before the request, so a mark that fails or is never answered is not tried again for
    // this adapter.
    markTried_ = true;
    const std::string share =
        std::to_string(percent_) + " % of the " + std::string(capName(kind)) + " cap";
    connections_->markMetered(interfaceName, [alive = std::weak_ptr(self_), interfaceName,
                                              share](const std::string& why) {
        const auto self = alive.lock();
        if (!self || (*self)->interface_ != interfaceName) {
            return;
        }
        MeteredMark& model = **self;
        model.note_ =
            why.empty()
                ? "Marked the connection on " + interfaceName + " metered at " + share +
                      ", until the network manager forgets it; its "
                      "stored profile is unchanged."
                : "The connection on " + interfaceName + " could not be marked metered: " + why;
        // After a success the state is asked again, so stateLine shows the new state.
        if (why.empty()) {
            model.ask(interfaceName);
        }
    });
}

std::string MeteredMark::stateLine() const {
    const std::string text = meteredText(metered_);
    // Empty while no adapter is counted or its state is unknown.
    return interface_.empty() || text.empty() ? std::string() : interface_ + ": " + text;
}

}  // namespace kestro
