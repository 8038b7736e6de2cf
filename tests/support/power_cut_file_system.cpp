/*
 * Simulates a disk that can lose power: names and folders have a current and a durable copy, and
 * each inode has current data, durable data and the writes not yet flushed. Name changes wait in a
 * journal until a folder sync commits them; file data becomes durable when the file is synced.
 * Every disk call first passes through reach, which gives onCall the call number and kind before
 * the call acts. A hook can call cameBack there to get, as a separate disk, what would survive a
 * power cut at that call: a random part, torn sectors, or only what was durable.
 */
#include "power_cut_file_system.h"

#include <algorithm>
#include <random>

#include "memory_file_system.h"

namespace kestro::test {

namespace {

using fake_disk::exists;
using fake_disk::notFound;
// The same static helpers as MemoryFileSystem, so both fakes read paths alike.
const auto normalized = &MemoryFileSystem::normalized;
const auto parentOf = &MemoryFileSystem::parentOf;

// Grows the buffer with zero bytes when the data runs past its end, then copies it in.
void put(std::vector<std::byte>& bytes, std::uint64_t offset, std::span<const std::byte> data) {
    if (offset + data.size() > bytes.size()) {
        bytes.resize(offset + data.size());
    }
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<long>(offset));
}

}  // namespace

// Bound to an inode, not a name, so it keeps working on the content after a rename or removal.
class PowerCutFile final : public RecordFile {
  public:
    PowerCutFile(PowerCutFileSystem& fs, int inode, bool writable)
        : fs_(fs), inode_(inode), writable_(writable) {}

    // Sizes and reads see the current data, not the durable copy, and never fail.
    FsStatus size(std::uint64_t& bytes) override {
        bytes = fs_.inodes_[inode_].data.size();
        return FsStatus::success();
    }

    FsStatus readAt(std::uint64_t offset, std::span<std::byte> buffer) override {
        const auto& data = fs_.inodes_[inode_].data;
        if (offset + buffer.size() > data.size()) {
            return FsStatus::failure(FsErrorKind::ShortIo, "Read beyond end of file");
        }
        std::copy_n(data.begin() + static_cast<long>(offset), buffer.size(), buffer.begin());
        return FsStatus::success();
    }

    FsStatus writeAt(std::uint64_t offset, std::span<const std::byte> data) override {
        if (!writable_) {
            return fake_disk::denied();
        }
        fs_.writeTo(inode_, offset, data);
        return FsStatus::success();
    }

    FsStatus sync() override {
        // The hook runs before the flush, so a power cut taken there loses it.
        fs_.reach(DiskCall::FlushFile);
        fs_.flushFile(inode_);
        return FsStatus::success();
    }

    // Closing flushes nothing; only sync makes data durable.
    FsStatus close() override { return FsStatus::success(); }

  private:
    PowerCutFileSystem& fs_;
    int inode_;
    bool writable_;
};

// The root "" exists and is durable from the start.
PowerCutFileSystem::PowerCutFileSystem() {
    folders_.insert("");
    durableFolders_.insert("");
}

// Calls are numbered from 0 and the hook sees each one before it takes effect.
void PowerCutFileSystem::reach(DiskCall kind) {
    const int call = calls_++;
    if (onCall) {
        onCall(call, kind, *this);
    }
}

void PowerCutFileSystem::writeTo(int inode, std::uint64_t offset, std::span<const std::byte> data) {
    Inode& file = inodes_[inode];
    // Copies made by cameBack share the versions map; it is copied before changing so one disk's
    // writes never show in the other.
    if (file.versions.use_count() > 1) {
        file.versions =
            std::make_shared<std::map<std::uint64_t, std::set<RecordBytes>>>(*file.versions);
    }
    // The records as this write leaves them are saves of them from the moment it starts.
    std::vector<std::byte> after = file.data;
    put(after, offset, data);
    // Each record the write overlaps is saved as it will read afterwards, but only if the file
    // then holds the whole record; a trailing partial record is not saved.
    for (std::uint64_t r = offset / kRecordSize; recordOffset(r) < offset + data.size(); ++r) {
        if (recordOffset(r + 1) <= after.size()) {
            RecordBytes bytes;
            std::copy_n(after.begin() + static_cast<long>(recordOffset(r)), kRecordSize,
                        bytes.begin());
            (*file.versions)[r].insert(bytes);
        }
    }
    // While the hook runs the write is under way: data does not hold it yet, and tornVariants,
    // keepTornSectors and filesAfterCall see it.
    underWay_.emplace(inode, Write{offset, {data.begin(), data.end()}});
    reach(DiskCall::Write);
    file.data = std::move(after);
    // It stays unflushed until the file is synced, so a power cut may keep any of its sector
    // pieces.
    file.unflushed.push_back(std::move(underWay_->second));
    underWay_.reset();
}

void PowerCutFileSystem::flushFile(int inode) {
    Inode& file = inodes_[inode];
    // The whole current content becomes durable at once.
    file.durable = file.data;
    file.unflushed.clear();
}

bool PowerCutFileSystem::Change::touches(const std::string& folder) const {
    // A change lies in a folder when its new name does, or, for a rename, its old name does.
    return parentOf(to) == folder || (kind == DiskCall::Rename && parentOf(from) == folder);
}

bool PowerCutFileSystem::Change::isNeededBy(const Change& later) const {
    // A folder creation is needed by any later change whose new or old name lies directly in that
    // folder.
    if (kind == DiskCall::MakeFolder) {
        return parentOf(later.to) == to || (!later.from.empty() && parentOf(later.from) == to);
    }
    // Any other change is needed by a later one on the same inode or sharing a name with it, as a
    // MakeFile of "a/x" by a later rename of "a/x".
    const bool sameFile = inode >= 0 && inode == later.inode;
    const bool sameName = to == later.to || to == later.from || (!from.empty() && from == later.to);
    return sameFile || sameName;
}

// Applies one journal change to the durable names and folders; other kinds leave them alone.
void PowerCutFileSystem::commit(const Change& change) {
    switch (change.kind) {
        case DiskCall::MakeFile:
            durableNames_[change.to] = change.inode;
            break;
        case DiskCall::Rename:
            durableNames_.erase(change.from);
            durableNames_[change.to] = change.inode;
            break;
        case DiskCall::Remove:
            durableNames_.erase(change.to);
            break;
        case DiskCall::MakeFolder:
            durableFolders_.insert(change.to);
            break;
        default:
            break;
    }
}

std::unique_ptr<RecordFile> PowerCutFileSystem::open(const std::string& path, OpenMode mode,
                                                     FsStatus& status) {
    const std::string p = normalized(path);
    if (folders_.count(p) != 0) {
        status = fake_disk::denied();
        return nullptr;
    }
    auto it = names_.find(p);
    if (it == names_.end()) {
        if (!createsFile(mode) || folders_.count(parentOf(p)) == 0) {
            status = notFound();
            return nullptr;
        }
        // The hook runs before the file exists; the creation is journaled, not yet durable.
        reach(DiskCall::MakeFile);
        inodes_.emplace_back();
        const int inode = static_cast<int>(inodes_.size()) - 1;
        it = names_.emplace(p, inode).first;
        journal_.push_back({DiskCall::MakeFile, "", p, inode});
    }
    status = FsStatus::success();
    // No permission faults here: any mode but Read gives a writable handle.
    return std::make_unique<PowerCutFile>(*this, it->second, mode != OpenMode::Read);
}

bool PowerCutFileSystem::fileExists(const std::string& path) {
    return !MemoryFileSystem::namesFolder(path) && names_.count(normalized(path)) != 0;
}

bool PowerCutFileSystem::folderExists(const std::string& path) {
    return folders_.count(normalized(path)) != 0;
}

FsStatus PowerCutFileSystem::createFolders(const std::string& path) {
    const std::string p = normalized(path);
    if (p.empty() || folders_.count(p) != 0) {
        return FsStatus::success();
    }
    if (names_.count(p) != 0) {
        return exists();
    }
    // Parents first, each a separate MakeFolder call and journal entry.
    if (FsStatus parent = createFolders(parentOf(p)); !parent.ok()) {
        return parent;
    }
    reach(DiskCall::MakeFolder);
    folders_.insert(p);
    journal_.push_back({DiskCall::MakeFolder, "", p, -1});
    return FsStatus::success();
}

FsStatus PowerCutFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    const std::string f = normalized(from);
    const std::string t = normalized(to);
    const auto it = names_.find(f);
    if (it == names_.end() || folders_.count(parentOf(t)) == 0) {
        return notFound();
    }
    if (names_.count(t) != 0 || folders_.count(t) != 0) {
        return exists();
    }
    reach(DiskCall::Rename);
    const int inode = it->second;
    names_.erase(it);
    names_[t] = inode;
    journal_.push_back({DiskCall::Rename, f, t, inode});
    return FsStatus::success();
}

FsStatus PowerCutFileSystem::removeFile(const std::string& path) {
    const std::string p = normalized(path);
    if (names_.count(p) == 0) {
        return notFound();
    }
    // The inode stays, so open handles keep the removed file's content.
    reach(DiskCall::Remove);
    const int inode = names_[p];
    names_.erase(p);
    journal_.push_back({DiskCall::Remove, "", p, inode});
    return FsStatus::success();
}

FsStatus PowerCutFileSystem::syncFolder(const std::string& path) {
    const std::string p = normalized(path);
    if (folders_.count(p) == 0) {
        return notFound();
    }
    reach(DiskCall::FlushFolder);
    // Walking back from the newest change, one is due if it lies in the folder or a later due
    // change needs it. With MakeFolder "a" then MakeFile "a/x", syncing "a" commits both, though
    // the folder lies in the root.
    std::vector<bool> due(journal_.size());
    for (std::size_t i = journal_.size(); i-- > 0;) {
        due[i] = journal_[i].touches(p);
        for (std::size_t j = i + 1; j < journal_.size() && !due[i]; ++j) {
            due[i] = due[j] && journal_[i].isNeededBy(journal_[j]);
        }
    }
    std::vector<Change> rest;
    // Due changes are committed in journal order; the rest wait for a later sync.
    for (std::size_t i = 0; i < journal_.size(); ++i) {
        if (due[i]) {
            commit(journal_[i]);
        } else {
            rest.push_back(journal_[i]);
        }
    }
    journal_ = std::move(rest);
    return FsStatus::success();
}

FsStatus PowerCutFileSystem::listFolder(const std::string& path,
                                        std::vector<FolderEntry>& entries) {
    entries.clear();
    const std::string p = normalized(path);
    if (folders_.count(p) == 0) {
        return notFound();
    }
    auto add = [&](const std::string& full, bool isFolder) {
        if (!full.empty() && parentOf(full) == p) {
            const std::string name = full.substr(p.empty() ? 0 : p.size() + 1);
            entries.push_back({name, isFolder, name[0] == '.'});
        }
    };
    for (const auto& folder : folders_) {
        add(folder, true);
    }
    for (const auto& [file, _] : names_) {
        add(file, false);
    }
    return FsStatus::success();
}

int PowerCutFileSystem::tornVariants() const {
    // With no write under way there is nothing to tear.
    if (!underWay_) {
        return 0;
    }
    const auto pieces = sectorParts(underWay_->second.offset, underWay_->second.bytes.size());
    // 2^n − 1 for a write split into n sector pieces: 3 pieces give 7.
    return (1 << pieces.size()) - 1;
}

void PowerCutFileSystem::keepRandomPart(std::uint64_t seed) {
    std::mt19937_64 random(seed);
    // The same seed always gives the same result. A journal prefix of random length, from none to
    // all, is committed in order.
    const std::size_t kept = random() % (journal_.size() + 1);
    std::for_each(journal_.begin(), journal_.begin() + static_cast<long>(kept),
                  [this](const Change& c) { commit(c); });
    // Each sector piece of every unflushed write, and of the write under way, reaches the durable
    // copy with even odds, in write order.
    for (std::size_t i = 0; i < inodes_.size(); ++i) {
        std::vector<Write> writes = inodes_[i].unflushed;
        if (underWay_ && underWay_->first == static_cast<int>(i)) {
            writes.push_back(underWay_->second);
        }
        for (const Write& w : writes) {
            for (const SectorPart& part : sectorParts(w.offset, w.bytes.size())) {
                if (random() % 2 == 0) {
                    put(inodes_[i].durable, w.offset + part.at,
                        std::span(w.bytes).subspan(part.at, part.size));
                }
            }
        }
    }
}

void PowerCutFileSystem::keepTornSectors(int pattern) {
    // Needs a write under way. Bit k keeps piece k: pattern 5, binary 101, keeps pieces 0 and 2.
    const Write& w = underWay_->second;
    const auto pieces = sectorParts(w.offset, w.bytes.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if ((pattern >> k) & 1) {
            put(inodes_[underWay_->first].durable, w.offset + pieces[k].at,
                std::span(w.bytes).subspan(pieces[k].at, pieces[k].size));
        }
    }
}

// What is durable becomes all there is.
void PowerCutFileSystem::forgetUnflushed() {
    journal_.clear();
    underWay_.reset();
    names_ = durableNames_;
    folders_ = durableFolders_;
    for (Inode& file : inodes_) {
        file.data = file.durable;
        file.unflushed.clear();
    }
    // The restored disk counts calls from 0 again and has no hook.
    calls_ = 0;
    onCall = nullptr;
}

PowerCutFileSystem PowerCutFileSystem::cameBack(PowerLoss loss, std::uint64_t variant) const {
    // A copy, so the disk the hook runs on goes on unchanged.
    PowerCutFileSystem disk = *this;
    if (loss == PowerLoss::RandomPart) {
        disk.keepRandomPart(variant);
    } else if (loss == PowerLoss::TornWrite && underWay_) {
        disk.keepTornSectors(static_cast<int>(variant));
    }
    disk.forgetUnflushed();
    return disk;
}

void PowerCutFileSystem::flushEverything() {
    // As if every folder and every file had been synced.
    for (const Change& c : journal_) {
        commit(c);
    }
    for (std::size_t i = 0; i < inodes_.size(); ++i) {
        flushFile(static_cast<int>(i));
    }
    journal_.clear();
}

std::map<std::string, std::vector<std::byte>> PowerCutFileSystem::files() const {
    std::map<std::string, std::vector<std::byte>> out;
    for (const auto& [path, inode] : names_) {
        // The current view; a write under way is not in it.
        out[path] = inodes_[inode].data;
    }
    return out;
}

std::map<std::string, std::vector<std::byte>> PowerCutFileSystem::filesAfterCall() const {
    auto out = files();
    if (underWay_) {
        for (const auto& [path, inode] : names_) {
            if (inode == underWay_->first) {
                // As the files will read once the write under way completes, for use inside the
                // hook.
                put(out[path], underWay_->second.offset, underWay_->second.bytes);
            }
        }
    }
    return out;
}

// Every content this record has held whole through the file's inode, so the history follows
// renames; nullptr for an unknown path or a record never written whole.
const std::set<RecordBytes>* PowerCutFileSystem::versionsOf(const std::string& path,
                                                            std::uint64_t record) const {
    const auto name = names_.find(normalized(path));
    if (name == names_.end()) {
        return nullptr;
    }
    const auto& versions = *inodes_[name->second].versions;
    const auto it = versions.find(record);
    return it == versions.end() ? nullptr : &it->second;
}

}  // namespace kestro::test
