#pragma once
// The warnings of the caps: each threshold of each cap warns once per period of a personal
// file. The warnings given are remembered in the settings under a value named after the file
// and the first day of its period, so a restart does not give them again and the next period
// (a new file with a new creation date) starts without any.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/caps/cap_rules.h"
#include "core/ports/locale_format.h"

namespace kestro {

// The designed warning thresholds, in percent of a cap; 0 turns a threshold off.
inline constexpr std::array<int, 2> kDesignedCapThresholds{80, 100};

// The warnings given in one period of one file, stored as their tags: "down80 total100".
class GivenCapWarnings {
  public:
    // "Cap Warnings home.kst 2024/03/01": the value that holds them.
    static std::string valueName(std::string_view fileName, std::string_view periodStart);
    // Any stored text reads; words that are no warning are kept as they are.
    static GivenCapWarnings parse(std::string_view stored);

    bool given(CapKind kind, int percent) const;
    void add(CapKind kind, int percent);
    // Forgets the cap's warnings whose thresholds `used` is below under `cap` (all of them
    // without a cap), so they are given again once reached.
    void rearmBelow(CapKind kind, std::uint64_t used, std::optional<std::uint64_t> cap);
    std::string text() const;
    bool empty() const { return tags_.empty(); }

  private:
    static std::string tagOf(CapKind kind, int percent);
    std::set<std::string> tags_;
};

// A threshold that a cap has reached and that has not warned in this period.
struct CapWarning {
    CapKind kind = CapKind::Total;
    int threshold = 0;  // percent
    std::uint64_t used = 0;
    std::uint64_t cap = 0;
};

// The caps' new warnings: for each cap the highest threshold it has reached and that has not
// warned yet, in the order of kCapKinds. Every reached threshold is marked given, so a cap that
// passes both at once warns once.
std::vector<CapWarning> takeNewWarnings(
    const std::array<std::optional<std::uint64_t>, kCapCount>& caps,
    const std::array<std::uint64_t, kCapCount>& used, const std::array<int, 2>& thresholds,
    GivenCapWarnings& given);

// How much of a cap is used, as the windows show the cap's amounts: bytes as every byte figure
// of the program, online time as "hh:mm:ss".
std::string capAmountText(CapKind kind, std::uint64_t amount, const LocaleFormat& locale);

// The alert's text: a title line, one line per warning ("Total: 82% of 50.00 GB") and the
// days left in the period when they are known.
std::string capWarningMessage(const std::vector<CapWarning>& warnings, std::string_view daysLeft,
                              const LocaleFormat& locale);

}  // namespace kestro
