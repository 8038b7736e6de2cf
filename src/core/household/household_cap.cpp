/*
 * Keeps the household byte cap, loaded from the settings or typed by the user, and checks the
 * household's bytes against the cap's two thresholds on each call to check. The warnings already
 * given in a period are kept as a space-separated set of tags, for example "household80
 * household100", under a value named for the file and the period start. That set is read back
 * before each check and rewritten before a new warning is shown. The message gives the percent of
 * the cap used, and it adds a line when not every machine was counted.
 */
#include "core/household/household_cap.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "core/store/stamp.h"

namespace kestro {

namespace {

// For example, 80 gives "household80", the word stored for that threshold.
std::string tagOf(int percent) {
    return "household" + std::to_string(percent);
}

// Splits on whitespace: repeated words collapse into one, and empty text gives an empty set.
std::set<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> words;
    for (std::string word; in >> word;) {
        words.insert(word);
    }
    return words;
}

// The set is ordered, so the stored text comes out sorted and single-spaced, and wordsOf reads it
// back unchanged.
std::string textOf(const std::set<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

}  // namespace

std::string householdWarningsValue(const std::string& fileName, const std::string& periodStart) {
    return "Household Cap Warnings " + fileName + " " + periodStart;
}

HouseholdCap::HouseholdCap(Settings& settings, const LocaleFormat& locale,
                           std::function<void(const std::string&)> warn)
    : settings_(settings), locale_(locale), warn_(std::move(warn)) {}

CapNumberForm HouseholdCap::usersForm() const {
    return {locale_.decimalSeparator(), locale_.thousandsSeparator()};
}

// A stored value that is not taken leaves no cap. Only a Refused value sets the status text; any
// other outcome just means there is no cap.
void HouseholdCap::loadSettings() {
    const CapInput input = parseByteCap(settings_.stored(Setting::CapHousehold));
    cap_.reset();
    status_.clear();
    if (input.taken()) {
        cap_ = input.amount;
    } else if (input.outcome == CapInput::Outcome::Refused) {
        status_ = "The stored household cap is not in force: " + input.why;
    }
}

void HouseholdCap::setCap(const std::string& typed) {
    const CapInput input = parseByteCap(typed, usersForm());
    // Refused text changes neither cap_ nor the stored setting.
    if (input.outcome == CapInput::Outcome::Refused) {
        status_ = input.why;
        return;
    }
    status_.clear();
    cap_ = input.taken() ? std::optional(input.amount) : std::nullopt;
    settings_.write(Setting::CapHousehold, input.stored);
}

std::string HouseholdCap::typedCap() const {
    return capTextForUser(settings_.stored(Setting::CapHousehold), locale_.decimalSeparator());
}

void HouseholdCap::check(const std::string& fileName, const std::string& periodStart,
                         std::uint64_t used, bool complete, const std::array<int, 2>& thresholds) {
    // With no cap, or no file or period to name the remembered warnings by, nothing is checked.
    if (!cap_ || fileName.empty() || periodStart.empty()) {
        return;
    }
    const std::string value = householdWarningsValue(fileName, periodStart);
    const std::string& key = settings_.keys().settingsKey;
    std::set<std::string> given = wordsOf(readSetting(settings_.store(), key, value));
    int highestNew = 0;
    // A threshold counts as new only when it is reached and its tag was not yet stored. With 80
    // and 100 both reached and only household80 stored, highestNew is 100, and a single message is
    // shown.
    for (const int threshold : thresholds) {
        if (thresholdReached(used, *cap_, threshold) && given.insert(tagOf(threshold)).second) {
            highestNew = std::max(highestNew, threshold);
        }
    }
    if (highestNew == 0) {
        return;
    }
    // Remembered before it is shown: a tick under the alert, or a restart, does not repeat it.
    writeSetting(settings_.store(), key, value, textOf(given));
    std::string message =
        "Household cap warning\r\n\r\nHousehold: " + std::to_string(capPercent(used, *cap_)) +
        "% of " + friendlyBytes(*cap_, locale_);
    if (!complete) {
        message += "\r\n\r\nNot every machine could be counted in full.";
    }
    if (warn_) {
        warn_(message);
    }
}

}  // namespace kestro
