#pragma once
// The household's cap: one byte cap on what every machine of the household moved in its
// period, this machine included. Each warning threshold (the caps' own two) warns once per
// period of this machine's personal file; the warnings given are remembered under
// "Household Cap Warnings <file> <creation date>", so a restart does not repeat them.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/caps/cap_rules.h"
#include "core/ports/locale_format.h"
#include "core/settings/settings_access.h"

namespace kestro {

class HouseholdCap {
  public:
    HouseholdCap(Settings& settings, const LocaleFormat& locale,
                 std::function<void(const std::string&)> warn);

    void loadSettings();
    // The cap as the user typed it in their own form; refused text leaves the stored cap and
    // status() says why. Empty: no cap.
    void setCap(const std::string& typed);
    std::optional<std::uint64_t> cap() const { return cap_; }
    std::string typedCap() const;
    const std::string& status() const { return status_; }

    // The household's bytes in the period of `fileName` that began on `periodStart`; `complete`
    // is false when some machine could not be counted in full. Warns for the highest threshold
    // reached that has not warned in this period.
    void check(const std::string& fileName, const std::string& periodStart, std::uint64_t used,
               bool complete, const std::array<int, 2>& thresholds);

  private:
    CapNumberForm usersForm() const;

    Settings& settings_;
    const LocaleFormat& locale_;
    std::function<void(const std::string&)> warn_;
    std::optional<std::uint64_t> cap_;
    std::string status_;
};

// "Household Cap Warnings home.kst 2024/03/01": the value that holds the period's warnings.
std::string householdWarningsValue(const std::string& fileName, const std::string& periodStart);

}  // namespace kestro
