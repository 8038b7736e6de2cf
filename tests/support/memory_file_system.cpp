/*
 * Keeps files as a map from normalized path to bytes and folders as a set whose root is "". Every
 * change goes through mutate, which counts it and can throw SimulatedCrash before anything is
 * altered. open hands out MemoryFile handles that look their path up in the map on every call.
 * Injected faults are checked before the ordinary checks, and counters record opens, closes,
 * writes and syncs.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace kestro::test {

namespace {

using fake_disk::denied;
using fake_disk::notFound;

// Bound to a path, not to content: each access looks the path up again in the file system's map.
class MemoryFile final : public RecordFile {
  public:
    MemoryFile(MemoryFileSystem& fs, std::string path, bool writable)
        : fs_(fs), path_(std::move(path)), writable_(writable) {}
    // A handle already closed through close() is not counted a second time here.
    ~MemoryFile() override {
        if (open_) {
            ++fs_.closeCount;
        }
    }

    // The failSize fault wins over the real size.
    FsStatus size(std::uint64_t& bytes) override {
        if (fs_.failSize) {
            return *fs_.failSize;
        }
        bytes = content().size();
        return FsStatus::success();
    }

    FsStatus readAt(std::uint64_t offset, std::span<std::byte> buffer) override {
        if (fs_.failReads) {
            return *fs_.failReads;
        }
        const auto& data = content();
        // A read must lie wholly inside the file: 4 bytes at offset 8 of a 10-byte file copy
        // nothing and report ShortIo.
        if (offset + buffer.size() > data.size()) {
            return FsStatus::failure(FsErrorKind::ShortIo, "Read beyond end of file");
        }
        std::copy_n(data.begin() + static_cast<long>(offset), buffer.size(), buffer.begin());
        return FsStatus::success();
    }

    FsStatus writeAt(std::uint64_t offset, std::span<const std::byte> data) override {
        // A read-only handle and failWrites are checked before the crash point, so neither refusal
        // counts as a mutation or a write.
        if (!writable_) {
            return denied();
        }
        if (fs_.failWrites) {
            return *fs_.failWrites;
        }
        // Counted before the cut and capacity checks, so a write refused for space still uses up a
        // mutation number, a writeCount and any pending cut.
        fs_.mutate();
        ++fs_.writeCount;
        auto& bytes = content();
        std::size_t n = data.size();
        bool cut = false;
        // A pending cut applies to one write only: with a cut of 3, a 10-byte write stores its
        // first 3 bytes and reports ShortIo.
        if (fs_.cutNextWriteAfter) {
            n = std::min(n, *fs_.cutNextWriteAfter);
            fs_.cutNextWriteAfter.reset();
            cut = true;
        }
        const std::uint64_t end = offset + n;
        // Only growth is charged: 4 bytes at offset 8 of a 10-byte file add 2, failing only if
        // usedBytes() + 2 exceeds capacity; overwriting inside a file never fills the disk.
        if (fs_.capacity && end > bytes.size() &&
            fs_.usedBytes() + (end - bytes.size()) > *fs_.capacity) {
            return FsStatus::failure(FsErrorKind::NoSpace, "Disk full");
        }
        if (end > bytes.size()) {
            // Writing past the end fills the gap with zero bytes.
            bytes.resize(end);
        }
        std::copy_n(data.begin(), n, bytes.begin() + static_cast<long>(offset));
        return cut ? FsStatus::failure(FsErrorKind::ShortIo, "Disk full") : FsStatus::success();
    }

    FsStatus sync() override {
        // Every sync is counted, failed ones included; failSyncOf is compared with the normalized
        // path.
        ++fs_.syncCount;
        if (fs_.failSyncOf && *fs_.failSyncOf == path_) {
            return FsStatus::failure(FsErrorKind::Other, "Input/output error");
        }
        return FsStatus::success();
    }

    FsStatus close() override {
        open_ = false;
        ++fs_.closeCount;
        return FsStatus::success();
    }

  private:
    // operator[] makes an empty entry when the path is absent, as after the file was renamed or
    // removed while this handle was open.
    std::vector<std::byte>& content() { return fs_.files[path_]; }

    MemoryFileSystem& fs_;
    std::string path_;
    bool writable_;
    bool open_ = true;
};

}  // namespace

void MemoryFileSystem::mutate() {
    // Fires once, when the count of mutations already done equals the set value; the crashed
    // mutation is not counted. With 2 and none done yet, the third throws.
    if (crashBeforeMutation && mutationCount == *crashBeforeMutation) {
        crashBeforeMutation.reset();
        throw SimulatedCrash{};
    }
    ++mutationCount;
}

// Collapses runs of separators and strips trailing ones: "a//b/" gives "a/b", and "/" gives "",
// the root.
std::string MemoryFileSystem::normalized(const std::string& path) {
    std::string p;
    for (char c : path) {
        if (c != '/' || p.empty() || p.back() != '/') {
            p += c;  // "a//b" names "a/b", as on a disk
        }
    }
    while (!p.empty() && p.back() == '/') {
        p.pop_back();
    }
    return p;
}

bool MemoryFileSystem::namesFolder(const std::string& path) {
    return !path.empty() && path.back() == '/';
}

std::string MemoryFileSystem::parentOf(const std::string& path) {
    const std::string p = normalized(path);
    // "a/b/c" has parent "a/b"; a name without a separator has the root "" as parent.
    const auto cut = p.rfind('/');
    return cut == std::string::npos ? std::string() : p.substr(0, cut);
}

bool MemoryFileSystem::writable(const std::string& path) const {
    // Only the direct parent is checked: with "a" read-only, "a/x" cannot change but "a/b/x" can.
    return readOnlyFolders.count(parentOf(path)) == 0;
}

std::uint64_t MemoryFileSystem::usedBytes() const {
    std::uint64_t total = 0;
    for (const auto& [_, bytes] : files) {
        total += bytes.size();
    }
    return total;
}

void MemoryFileSystem::putFile(const std::string& path, std::vector<std::byte> bytes) {
    // The bytes are stored directly, with no mutation counted and no fault checked; only missing
    // parent folders go through createFolders.
    createFolders(parentOf(path));
    files[normalized(path)] = std::move(bytes);
}

std::unique_ptr<RecordFile> MemoryFileSystem::open(const std::string& path, OpenMode mode,
                                                   FsStatus& status) {
    const std::string p = normalized(path);
    // Injected open faults come first, the per-path one before the per-mode one, so they fire even
    // for a path that does not exist.
    if (auto it = openFailures.find(p); it != openFailures.end()) {
        status = it->second;
        return nullptr;
    }
    const auto& modeFailures = mode == OpenMode::Read ? readOpenFailures : writeOpenFailures;
    if (auto it = modeFailures.find(p); it != modeFailures.end()) {
        status = it->second;
        return nullptr;
    }
    if (folders.count(p) != 0) {
        status = denied();
        return nullptr;
    }
    const bool exists = files.count(p) != 0;
    if (!exists) {
        // Only a creating mode may make a missing file, and only inside an existing folder.
        if (!createsFile(mode) || folders.count(parentOf(p)) == 0) {
            status = notFound();
            return nullptr;
        }
        if (!writable(p)) {
            status = denied();
            return nullptr;
        }
        // A crash here leaves the file uncreated; files[p] then makes it empty.
        mutate();
        files[p];
    }
    ++openCount;
    status = FsStatus::success();
    // An existing file in a read-only folder opens, but its handle refuses writes.
    return std::make_unique<MemoryFile>(*this, p, mode != OpenMode::Read && writable(p));
}

bool MemoryFileSystem::fileExists(const std::string& path) {
    // A path ending in a separator names a folder, so "a/" is never a file even when "a" is.
    return !namesFolder(path) && files.count(normalized(path)) != 0;
}

bool MemoryFileSystem::folderExists(const std::string& path) {
    return folders.count(normalized(path)) != 0;
}

FsStatus MemoryFileSystem::createFolders(const std::string& path) {
    const std::string p = normalized(path);
    // The root and existing folders succeed at once, with no mutation.
    if (p.empty() || folders.count(p) != 0) {
        return FsStatus::success();
    }
    if (files.count(p) != 0) {
        return fake_disk::exists();
    }
    // Refused before its parents are made, so none of them appear.
    if (refuseCreateFolder.count(p) != 0) {
        return denied();
    }
    // Ancestors come first, each its own mutation: "a/b" from the root alone takes two.
    if (FsStatus parent = createFolders(parentOf(p)); !parent.ok()) {
        return parent;
    }
    if (!writable(p)) {
        return denied();
    }
    mutate();
    folders.insert(p);
    return FsStatus::success();
}

FsStatus MemoryFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    return rename(from, to, false);
}

FsStatus MemoryFileSystem::renameReplacing(const std::string& from, const std::string& to) {
    return rename(from, to, true);
}

FsStatus MemoryFileSystem::rename(const std::string& from, const std::string& to, bool replace) {
    const std::string f = normalized(from);
    const std::string t = normalized(to);
    if (files.count(f) == 0) {
        return notFound();
    }
    // Checks run in order: missing source, occupied target (a file only when not replacing, a
    // folder always), missing target folder, then refuseRename and read-only folders at either
    // end.
    if ((!replace && files.count(t) != 0) || folders.count(t) != 0) {
        return fake_disk::exists();
    }
    if (folders.count(parentOf(t)) == 0) {
        return notFound();
    }
    if ((refuseRename && refuseRename(f, t)) || !writable(f) || !writable(t)) {
        return denied();
    }
    // One mutation for the whole move, so a crash leaves the file entirely under its old name.
    mutate();
    files[t] = std::move(files[f]);
    files.erase(f);
    return FsStatus::success();
}

FsStatus MemoryFileSystem::removeFile(const std::string& path) {
    const std::string p = normalized(path);
    if (folders.count(p) != 0) {
        return FsStatus::failure(FsErrorKind::Other, "Is a directory");
    }
    if (files.count(p) == 0) {
        return notFound();
    }
    if (!writable(p)) {
        return denied();
    }
    mutate();
    files.erase(p);
    return FsStatus::success();
}

FsStatus MemoryFileSystem::syncFolder(const std::string& path) {
    // Counted even for a missing folder; it changes nothing.
    ++folderSyncCount;
    return folderExists(path) ? FsStatus::success() : notFound();
}

FsStatus MemoryFileSystem::listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    const std::string p = normalized(path);
    if (folders.count(p) == 0) {
        return notFound();
    }
    // Names a direct child of p, or nothing for deeper paths and the root itself: for p "a", "a/x"
    // gives "x" and "a/x/y" nothing.
    auto childName = [&](const std::string& full) -> std::optional<std::string> {
        if (full.empty() || parentOf(full) != p) {
            return std::nullopt;
        }
        return full.substr(p.empty() ? 0 : p.size() + 1);
    };
    // A name that starts with a dot is hidden, as on the disks the program runs on.
    for (const auto& folder : folders) {
        if (auto name = childName(folder)) {
            // Folders come before files, each in sorted order; the last field is always false
            // here.
            entries.push_back({*name, true, (*name)[0] == '.', false});
        }
    }
    for (const auto& [file, _] : files) {
        if (auto name = childName(file)) {
            // specialFiles are matched by full path and flagged like dot names.
            entries.push_back(
                {*name, false, (*name)[0] == '.' || specialFiles.count(file) != 0, false});
        }
    }
    return FsStatus::success();
}

}  // namespace kestro::test
