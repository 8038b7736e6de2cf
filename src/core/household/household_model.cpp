/*
 * Keeps the household folder list as numbered values under the settings key and rewrites them
 * whole on each change. update reads the machines and this machine's own file again at most every
 * five minutes, or sooner after a load or a folder change, and passes this machine's bytes plus
 * the household total to HouseholdCap. From the last read it also builds the day-by-machine table,
 * its CSV, the status line and one cell's figures text.
 */
#include "core/household/household_model.h"

#include <map>

#include "core/reports/span_time.h"
#include "core/store/stamp.h"
#include "core/text/csv_field.h"

namespace kestro {

namespace {

// Five minutes, the same unit as serialSeconds.
constexpr std::int64_t kSecondsBetweenReads = 5 * 60;

// The name this machine's column goes by when the platform gives none.
constexpr std::string_view kThisMachine = "this machine";

}  // namespace

// at() throws for a day past the table; the sum covers every machine's cell on that day, empty
// cells included.
Usage HouseholdDays::dayTotal(std::size_t day) const {
    Usage sum;
    for (const Usage& machine : use.at(day)) {
        sum.add(machine);
    }
    return sum;
}

// The map keeps the days sorted, and each row is sized to the machine count, so a machine with no
// record that day keeps an empty Usage. For example, machine 0 on day 100 and machine 1 on days
// 100 and 101 give days [100, 101], with use[1][0] empty. Each usage pointer must be non-null
// because it is dereferenced. The values are copied, so the table outlives the histories.
HouseholdDays householdDays(const std::vector<MachineHistory>& machines) {
    std::map<std::int64_t, std::vector<Usage>> byDay;
    HouseholdDays table;
    for (std::size_t m = 0; m < machines.size(); ++m) {
        table.machines.push_back(machines[m].machine);
        for (const DayUsage& day : machines[m].usage->days()) {
            std::vector<Usage>& row = byDay[day.day];
            row.resize(machines.size());
            row[m] = day.usage;
        }
    }
    for (auto& [day, row] : byDay) {
        row.resize(machines.size());
        table.days.push_back(day);
        table.use.push_back(std::move(row));
    }
    return table;
}

std::string householdCsv(const HouseholdDays& days) {
    std::string csv = "date,machine,seconds,downloaded,uploaded\n";
    for (std::size_t d = 0; d < days.days.size(); ++d) {
        for (std::size_t m = 0; m < days.machines.size(); ++m) {
            const Usage& u = days.use[d][m];
            // An all-zero cell, including a machine with no record that day, writes no row.
            if (u == Usage{}) {
                continue;
            }
            csv += dayText(days.days[d]) + ",";
            appendCsvField(csv, days.machines[m]);
            csv += "," + std::to_string(u.seconds) + "," + std::to_string(u.downloaded) + "," +
                   std::to_string(u.uploaded) + "\n";
        }
    }
    return csv;
}

std::string householdFoldersKey(const SettingsKeys& keys) {
    return keys.settingsKey + "\\Household Folders";
}

HouseholdModel::HouseholdModel(Settings& settings, FileSystem& files, const Clock& clock,
                               const LocaleFormat& locale, std::string machineName,
                               std::function<void(const std::string&)> warn)
    : settings_(settings),
      files_(files),
      clock_(clock),
      locale_(locale),
      machineName_(machineName.empty() ? std::string(kThisMachine) : std::move(machineName)),
      cap_(settings, locale, std::move(warn)) {}

void HouseholdModel::loadSettings() {
    // Resetting lastRead_ makes the next update read the folders again.
    folders_ = readNumberedValues(settings_.store(), householdFoldersKey(settings_.keys()));
    cap_.loadSettings();
    lastRead_.reset();
}

void HouseholdModel::setFolders(const std::vector<std::string>& folders) {
    const std::string key = householdFoldersKey(settings_.keys());
    // The key is deleted first so that folders removed from the list do not linger. Numbering by
    // folders_.size() leaves no gap where an empty folder was skipped.
    deleteSettingsKey(settings_.store(), key);
    folders_.clear();
    for (const std::string& folder : folders) {
        // An empty value would end the list when it is read again.
        if (!folder.empty()) {
            writeSetting(settings_.store(), key, std::to_string(folders_.size()), folder);
            folders_.push_back(folder);
        }
    }
    // This forces a read at the next update.
    lastRead_.reset();
}

void HouseholdModel::update(const CapsModel& caps, const ProfileLocation& profile) {
    // With no folders, nothing is read and the household cap is not checked either.
    if (folders_.empty()) {
        return;
    }
    const std::int64_t now = serialSeconds(clock_.now());
    // A read happens when none has been done yet, when the clock has gone backwards, or when five
    // minutes have passed. With a last read at 1000, an update at 1299 skips the read and one at
    // 1300 reads.
    if (!lastRead_ || now < *lastRead_ || now - *lastRead_ >= kSecondsBetweenReads) {
        readNow(profile);
        lastRead_ = now;
    }
    // With no use from caps, no check is made. The own machine's bytes are added here because
    // readHousehold lists a folder with this machine's name without counting it.
    if (const std::optional<Usage> own = caps.use()) {
        const std::uint64_t used = own->bytes() + household_.total().bytes();
        cap_.check(profile.personalFileName, caps.periodCreated(), used, household_.complete(),
                   {caps.threshold(0), caps.threshold(1)});
    }
}

void HouseholdModel::readNow(const ProfileLocation& profile) {
    household_ = readHousehold(files_, folders_, machineName_);
    own_.reset();
    // Without a personal file name, own_ stays empty.
    if (!profile.personalFileName.empty()) {
        own_ = HistoryReader(files_).read(profile.activeFile());
    }
}

// This machine's column comes first, then each counted machine that has records. The pointers
// refer to members and are used only during this call.
HouseholdDays HouseholdModel::days() const {
    std::vector<MachineHistory> machines;
    if (own_) {
        machines.push_back({machineName_, &own_->usage});
    }
    for (const HouseholdMachine& machine : household_.machines) {
        if (machine.counted() && machine.history) {
            machines.push_back({machine.name, &machine.history->usage});
        }
    }
    return householdDays(machines);
}

// The count includes half-synced machines. The total adds this machine's period total, and "(at
// least)" marks a household that is not complete.
std::string HouseholdModel::statusText() const {
    if (folders_.empty()) {
        return "No household folders are chosen (\"Household folders\" on the Settings tab).";
    }
    std::size_t counted = 0;
    for (const HouseholdMachine& machine : household_.machines) {
        counted += machine.counted() ? 1 : 0;
    }
    Usage total = household_.total();
    if (own_) {
        const PeriodFigures& f = own_->figures();
        total.add(f.total);
    }
    std::string text = std::to_string(counted) + (counted == 1 ? " machine" : " machines") +
                       " and this one: " + friendlyBytes(total.bytes(), locale_);
    if (!household_.complete()) {
        text += " (at least)";
    }
    for (const std::string& warning : household_.warnings()) {
        text += "\n" + warning;
    }
    return text;
}

// at() throws for an index out of range. The seconds are split into minutes and the rest, so 600 s
// gives timeText(10, 0).
std::string HouseholdModel::figuresText(const HouseholdDays& days, std::size_t day,
                                        std::size_t machine) const {
    const Usage& u = days.use.at(day).at(machine);
    return dayText(days.days.at(day)) + " " + days.machines.at(machine) + ": " +
           friendlyBytes(u.bytes(), locale_) + " (down " + friendlyBytes(u.downloaded, locale_) +
           ", up " + friendlyBytes(u.uploaded, locale_) + "), online " +
           timeText(u.seconds / 60, static_cast<int>(u.seconds % 60));
}

}  // namespace kestro
