#pragma once
// An in-memory file system whose power a test can cut at any call. What a cut may lose:
// - data written to a file since its last flush;
// - a new file, a rename, a removal or a new folder whose folder was not flushed since;
// - of the write under way at the cut, any of the disk's sectors it touched (kDiskSectorSize).
//
// A file keeps its durable bytes beside the bytes the programs see. Changes of folders go into a
// journal: flushing a folder commits the changes that touched it and the earlier ones those
// need (of the same file or name, or making its folder), and no other; a rename is committed
// whole. A cut keeps what was committed, or with a random part also the oldest of the rest.
//
// Every call that changes the disk is a cut point: a write, a flush of a file, a flush of a
// folder, a file made, a rename, a removal, a folder made. `onCall` sees each of them before it
// happens, with the disk as the cut would find it, so one run can try a cut at every point.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ports/file_system.h"
#include "core/store/profile_record.h"
#include "core/store/record_writer.h"

namespace kestro::test {

enum class PowerLoss {
    Unflushed,   // everything that was not flushed is gone
    RandomPart,  // a random part of what was not flushed is kept, sector by sector (seeded)
    TornWrite,   // only some sectors of the write under way are kept (one pattern per variant)
};

enum class DiskCall { Write, FlushFile, FlushFolder, MakeFile, Rename, Remove, MakeFolder };

class PowerCutFileSystem final : public FileSystem {
  public:
    PowerCutFileSystem();

    std::unique_ptr<RecordFile> open(const std::string& path, OpenMode mode,
                                     FsStatus& status) override;
    bool fileExists(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    FsStatus createFolders(const std::string& path) override;
    FsStatus renameNoReplace(const std::string& from, const std::string& to) override;
    FsStatus removeFile(const std::string& path) override;
    FsStatus syncFolder(const std::string& path) override;
    FsStatus listFolder(const std::string& path, std::vector<FolderEntry>& entries) override;
    char separator() const override { return '/'; }

    // Called before each cut point with its number (from 0) and this disk as a cut there finds
    // it: the call is under way (a write's bytes are known, nothing of it is durable yet).
    std::function<void(int call, DiskCall kind, const PowerCutFileSystem& atCut)> onCall;
    int calls() const { return calls_; }

    // The disk as it comes back after a cut at the call under way, under `loss`. `variant`
    // seeds the random part, or picks the pattern of kept sectors of a torn write (1 up to
    // tornVariants()). Everything on the returned disk is durable.
    PowerCutFileSystem cameBack(PowerLoss loss, std::uint64_t variant) const;
    // How many patterns of kept sectors the write under way has (none when no write is).
    int tornVariants() const;

    // Makes everything durable, as a clean shutdown does.
    void flushEverything();

    // The live content of every file, by path.
    std::map<std::string, std::vector<std::byte>> files() const;
    // The same once the write under way is done.
    std::map<std::string, std::vector<std::byte>> filesAfterCall() const;
    std::set<std::string> folders() const { return folders_; }
    // Every whole record ever written at this record number of the file now at `path`.
    const std::set<RecordBytes>* versionsOf(const std::string& path, std::uint64_t record) const;

  private:
    friend class PowerCutFile;
    struct Write {
        std::uint64_t offset = 0;
        std::vector<std::byte> bytes;
    };
    struct Inode {
        std::vector<std::byte> data;
        std::vector<std::byte> durable;
        std::vector<Write> unflushed;
        // Shared by the copies a cut makes; a copy that writes takes its own.
        std::shared_ptr<std::map<std::uint64_t, std::set<RecordBytes>>> versions =
            std::make_shared<std::map<std::uint64_t, std::set<RecordBytes>>>();
    };
    struct Change {
        DiskCall kind;
        std::string from;
        std::string to;
        int inode = -1;
        bool touches(const std::string& folder) const;
        // `later` cannot be durable without this change: the same file or name, or its folder.
        bool isNeededBy(const Change& later) const;
    };

    // Counts a cut point and shows it to onCall.
    void reach(DiskCall kind);
    void writeTo(int inode, std::uint64_t offset, std::span<const std::byte> data);
    void flushFile(int inode);
    void commit(const Change& change);
    void keepRandomPart(std::uint64_t seed);
    void keepTornSectors(int pattern);
    void forgetUnflushed();

    std::vector<Inode> inodes_;
    std::map<std::string, int> names_;
    std::set<std::string> folders_;
    std::map<std::string, int> durableNames_;
    std::set<std::string> durableFolders_;
    std::vector<Change> journal_;  // not committed yet, oldest first
    std::optional<std::pair<int, Write>> underWay_;
    int calls_ = 0;
};

}  // namespace kestro::test
