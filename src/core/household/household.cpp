/*
 * Reads the household's personal files from a list of synced folders into one Household, with one
 * entry per machine or per missing folder. readHousehold runs a single HouseholdReading over every
 * folder, so the set of labels already seen spans all folders and a machine found twice is read
 * once. A folder is treated as a machine's own folder when it holds personal files itself.
 * Otherwise it is a parent whose plain subfolders are machines. Household then sums the machines
 * with history, tells whether all were whole, and gathers their notes.
 */
#include "core/household/household.h"

#include <algorithm>
#include <set>

#include "core/reports/personal_file_list.h"
#include "core/store/profile_record.h"

namespace kestro {

namespace {

// What a sync tool names the second version of a file that two machines changed at once.
constexpr std::string_view kConflictCopyMark = ".sync-conflict-";

std::string withoutTrailingSeparators(std::string path, char separator) {
    // Both the separator and '/' are stripped, but never the last character, so "/" stays "/" and
    // "a//" becomes "a".
    while (path.size() > 1 && (path.back() == separator || path.back() == '/')) {
        path.pop_back();
    }
    return path;
}

std::string lastName(const std::string& path, char separator) {
    const std::string trimmed = withoutTrailingSeparators(path, separator);
    const auto cut = trimmed.find_last_of(separator == '/' ? "/" : "/\\");
    return cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
}

// A folder's entries by name: the machines come in the same order on every system.
FsStatus listSorted(FileSystem& files, const std::string& folder,
                    std::vector<FolderEntry>& entries) {
    const FsStatus listed = files.listFolder(folder, entries);
    // The entries are sorted even when listing failed, and the listing's status is passed on.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return listed;
}

bool isPlainEntry(const FolderEntry& entry) {
    // Names starting with a dot, special files and entries with special attributes are left out.
    return !entry.isSpecialFile && !entry.hasSpecialAttributes && !entry.name.starts_with(".");
}

bool isActivePersonalFile(const FolderEntry& entry) {
    // Conflict copies made by a sync tool are not read, so one machine's figures are not taken
    // from two versions of its file.
    return !entry.isFolder && isPlainEntry(entry) && hasPersonalFileExtension(entry.name) &&
           entry.name.find(kConflictCopyMark) == std::string::npos;
}

class HouseholdReading {
  public:
    HouseholdReading(FileSystem& files, std::string ownMachine)
        : files_(files), reader_(files), ownMachine_(std::move(ownMachine)) {}

    void readFolder(const std::string& given) {
        const std::string folder = withoutTrailingSeparators(given, files_.separator());
        const std::string name = lastName(folder, files_.separator());
        std::vector<FolderEntry> entries;
        // A folder that is missing or cannot be listed still gets an entry, whose state makes the
        // household incomplete.
        if (!files_.folderExists(folder)) {
            add(missing(name, folder, "the folder " + folder + " is missing"));
            return;
        }
        if (const FsStatus listed = listSorted(files_, folder, entries); !listed.ok()) {
            add(missing(name, folder, "the folder " + folder + " cannot be read: " + listed.message,
                        MachineState::Unreadable));
            return;
        }
        // Checked before the subfolders: a folder with personal files of its own is read as one
        // machine, and its subfolders are not looked at.
        if (const auto own = personalFilesOf(entries); !own.empty()) {
            readMachine(name, folder, own);  // the folder is a machine's program folder itself
            return;
        }
        bool anyMachine = false;
        for (const FolderEntry& entry : entries) {
            if (entry.isFolder && isPlainEntry(entry)) {
                readMachineFolder(entry.name, inFolder(folder, entry.name));
                anyMachine = true;
            }
        }
        if (!anyMachine) {  // an empty folder: a machine's whose file has not come yet
            add(missing(name, folder, "no personal file in " + folder + " (not synced yet?)"));
        }
    }

    Household take() { return std::move(household_); }

  private:
    static std::vector<std::string> personalFilesOf(const std::vector<FolderEntry>& entries) {
        std::vector<std::string> names;
        for (const FolderEntry& entry : entries) {
            if (isActivePersonalFile(entry)) {
                names.push_back(entry.name);
            }
        }
        return names;
    }

    std::string inFolder(const std::string& folder, const std::string& name) const {
        return folder + files_.separator() + name;
    }

    static HouseholdMachine missing(const std::string& name, const std::string& path,
                                    const std::string& why,
                                    MachineState state = MachineState::Missing) {
        return {name, path, state, std::nullopt, name + ": " + why};
    }

    void readMachineFolder(const std::string& name, const std::string& folder) {
        std::vector<FolderEntry> entries;
        if (const FsStatus listed = listSorted(files_, folder, entries); !listed.ok()) {
            add(missing(name, folder, "the folder " + folder + " cannot be read: " + listed.message,
                        MachineState::Unreadable));
            return;
        }
        const std::vector<std::string> personal = personalFilesOf(entries);
        if (personal.empty()) {
            add(missing(name, folder, "no personal file in " + folder + " (not synced yet?)"));
            return;
        }
        readMachine(name, folder, personal);
    }

    void readMachine(const std::string& name, const std::string& folder,
                     const std::vector<std::string>& personal) {
        for (const std::string& file : personal) {
            // A machine with one personal file is labelled by its folder's name. With several,
            // each file is labelled by the folder name, a slash and the file name.
            const std::string label = personal.size() == 1 ? name : name + "/" + file;
            const std::string path = inFolder(folder, file);
            // This machine's own label is never read here and never enters the seen set; its entry
            // is SeenBefore, which complete() accepts.
            if (label == ownMachine_) {
                add({label, path, MachineState::SeenBefore, std::nullopt,
                     label + ": this machine, counted from its own file"});
            } else if (const auto before = seen_.find(label); before != seen_.end()) {
                add({label, path, MachineState::SeenBefore, std::nullopt,
                     label + ": also in " + folder + "; counted once"});
            } else {
                seen_.insert(label);
                add(readFile(label, path));
            }
        }
    }

    HouseholdMachine readFile(const std::string& label, const std::string& path) const {
        HouseholdMachine machine{label, path, MachineState::Counted, std::nullopt, {}};
        PeriodHistory history = reader_.read(path);
        const SummaryResult& summary = history.summary;
        // A file that cannot be opened, or holds no whole header, is Unreadable and carries no
        // history, so it adds no usage.
        if (!summary.opened() || !summary.figures.hasHeader) {
            const std::string why = summary.opened()
                                        ? "holds no whole header yet (a sync still under way?)"
                                        : summary.message;
            return missing(label, path, path + " cannot be read: " + why, MachineState::Unreadable);
        }
        // The span count is recordCount minus one, or 0 when there are no records; it is used only
        // in the note.
        const std::uint64_t spans = summary.recordCount > 0 ? summary.recordCount - 1 : 0;
        // Both an incomplete read and a complete file that ends part-way into a record become
        // HalfSynced. Either way the history read so far is still kept on the machine.
        if (!summary.completed()) {
            machine.state = MachineState::HalfSynced;
            machine.note = label + ": " + summary.message + "; the records before it are counted";
        } else if (const std::uint64_t cut = partialRecordBytes(path); cut != 0) {
            machine.state = MachineState::HalfSynced;
            machine.note =
                label + ": " + path + " ends " + std::to_string(cut) +
                " bytes into a record (a sync still under way?); its " + std::to_string(spans) +
                (spans == 1 ? " whole span record is counted" : " whole span records are counted");
        }
        machine.history = std::move(history);
        return machine;
    }

    // The bytes of a record the file ends inside; 0 when it ends after a whole record.
    std::uint64_t partialRecordBytes(const std::string& path) const {
        FsStatus status;
        const std::unique_ptr<RecordFile> file = files_.open(path, OpenMode::Read, status);
        std::uint64_t size = 0;
        if (!file || !file->size(size).ok()) {
            return 0;
        }
        file->close();
        // The remainder of the size after whole records: a file two and a half records long leaves
        // half a record's bytes. A file that fails to open or to report its size counts as whole.
        return size % kRecordSize;
    }

    void add(HouseholdMachine machine) { household_.machines.push_back(std::move(machine)); }

    FileSystem& files_;
    HistoryReader reader_;
    std::string ownMachine_;
    std::set<std::string> seen_;
    Household household_;
};

}  // namespace

std::optional<Usage> HouseholdMachine::use() const {
    // Without history there is no usage, as for missing, unreadable and already-seen machines.
    if (!counted() || !history) {
        return std::nullopt;
    }
    const PeriodFigures& f = history->figures();
    return f.total;
}

Usage Household::total() const {
    Usage sum;
    for (const HouseholdMachine& machine : machines) {
        if (const std::optional<Usage> use = machine.use()) {
            sum.add(*use);
        }
    }
    return sum;
}

bool Household::complete() const {
    for (const HouseholdMachine& machine : machines) {
        // Any state other than Counted or SeenBefore, such as HalfSynced, makes the household
        // incomplete; with no machines at all it is complete.
        if (machine.state != MachineState::Counted && machine.state != MachineState::SeenBefore) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> Household::warnings() const {
    std::vector<std::string> lines;
    for (const HouseholdMachine& machine : machines) {
        // Notes come in the order the machines were read, which the sorted listings keep the same
        // on every system.
        if (!machine.note.empty()) {
            lines.push_back(machine.note);
        }
    }
    return lines;
}

Household readHousehold(FileSystem& files, const std::vector<std::string>& folders,
                        const std::string& ownMachine) {
    // Folders are read in the order given, and the first folder holding a label is the one whose
    // file is read.
    HouseholdReading reading(files, ownMachine);
    for (const std::string& folder : folders) {
        reading.readFolder(folder);
    }
    return reading.take();
}

}  // namespace kestro
