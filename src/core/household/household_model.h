#pragma once
// The program's side of the household: the option "Household folders" (a list of folders, kept
// under the settings key's "Household Folders"), the machines read from them at start, when the
// list changes and every five minutes, the household's cap checked after every tick against
// this machine's use and theirs, and the days per machine that the History window stacks.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/caps/caps_model.h"
#include "core/household/household.h"
#include "core/household/household_cap.h"
#include "core/ports/clock.h"
#include "core/ports/file_system.h"
#include "core/ports/locale_format.h"
#include "core/settings/settings_access.h"
#include "core/store/profile_location.h"

namespace kestro {

// The use of each machine on each day: the machines in the order given, the days in date order.
struct HouseholdDays {
    std::vector<std::string> machines;
    std::vector<std::int64_t> days;       // days since 1970/01/01
    std::vector<std::vector<Usage>> use;  // [day][machine]

    Usage dayTotal(std::size_t day) const;
};

struct MachineHistory {
    std::string machine;
    const UsageHistory* usage = nullptr;
};

HouseholdDays householdDays(const std::vector<MachineHistory>& machines);
// The table as CSV: "date,machine,seconds,downloaded,uploaded", a row per day and machine with
// use that day.
std::string householdCsv(const HouseholdDays& days);

// The key under which the household folders are kept, one value "0", "1", ... per folder.
std::string householdFoldersKey(const SettingsKeys& keys);

class HouseholdModel {
  public:
    HouseholdModel(Settings& settings, FileSystem& files, const Clock& clock,
                   const LocaleFormat& locale, std::string machineName,
                   std::function<void(const std::string&)> warn);

    void loadSettings();
    const std::vector<std::string>& folders() const { return folders_; }
    // The user changed the list: it is stored, and read at the next update.
    void setFolders(const std::vector<std::string>& folders);
    HouseholdCap& cap() { return cap_; }
    const HouseholdCap& cap() const { return cap_; }

    // After each tick: reads the machines when due, and checks the household's cap.
    void update(const CapsModel& caps, const ProfileLocation& profile);
    // Reads the machines and this machine's own file now.
    void readNow(const ProfileLocation& profile);

    const Household& household() const { return household_; }
    // This machine's own period as last read, or none.
    const std::optional<PeriodHistory>& own() const { return own_; }
    const std::string& machineName() const { return machineName_; }
    // This machine and every counted machine, a column each.
    HouseholdDays days() const;
    // "2 machines and this one: 812.40 GB" and the warnings, a line each, as last read.
    std::string statusText() const;
    // "2024/03/02 laptop: 55.00 MB (down 50.00 MB, up 5.00 MB), online 00:10:00".
    std::string figuresText(const HouseholdDays& days, std::size_t day, std::size_t machine) const;

  private:
    Settings& settings_;
    FileSystem& files_;
    const Clock& clock_;
    const LocaleFormat& locale_;
    std::string machineName_;
    HouseholdCap cap_;
    std::vector<std::string> folders_;
    Household household_;
    std::optional<PeriodHistory> own_;
    std::optional<std::int64_t> lastRead_;
};

}  // namespace kestro
