#pragma once
// A household: other machines' program folders, kept in this machine's folders by a sync tool
// the household already runs (one writer per file), read here without ever being written.
// Each household folder holds machine folders (or is one itself); each machine's personal
// files lying directly in its folder are its active periods. A folder that is missing, a file
// cut short by a sync still under way, or a machine seen twice is said so: its figures are
// never taken for zero and never counted twice.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/file_system.h"
#include "core/ports/usage.h"
#include "core/reports/usage_history.h"

namespace kestro {

enum class MachineState {
    Counted,     // read to its end
    HalfSynced,  // the file ends inside a record, or could be read only in part: the whole
                 // records before that are counted
    Missing,     // no folder, or no personal file in it: nothing known, nothing counted
    Unreadable,  // the file could not be read: nothing known, nothing counted
    SeenBefore,  // the same machine in another household folder: counted there
};

struct HouseholdMachine {
    std::string name;  // the machine folder's name ("laptop"), with "/FILE" for a second file
    std::string path;  // its personal file, or the folder where one is missing
    MachineState state = MachineState::Missing;
    std::optional<PeriodHistory> history;  // when some records were read
    std::string note;                      // what is wrong, for the user; empty when nothing

    bool counted() const {
        return state == MachineState::Counted || state == MachineState::HalfSynced;
    }
    // The machine's use as counted; nothing when it is not counted.
    std::optional<Usage> use() const;
};

struct Household {
    std::vector<HouseholdMachine> machines;

    // The counted machines' use together.
    Usage total() const;
    // No machine is missing, half-synced or unreadable: the total is the household's whole use.
    bool complete() const;
    // The notes of the machines that have one, a line each.
    std::vector<std::string> warnings() const;
};

// Reads the machines under the household folders. A machine whose name was read before (the
// same folder reached twice, or a copy of it in another household folder) is listed but not
// counted again; so is one named `ownMachine`, this machine itself, which counts its own
// figures. Conflict copies a sync tool leaves beside a file are not personal files.
Household readHousehold(FileSystem& files, const std::vector<std::string>& folders,
                        const std::string& ownMachine = {});

}  // namespace kestro
