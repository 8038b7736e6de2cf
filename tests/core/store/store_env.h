/*
 * Builds a full store stack over a chosen disk for tests. A Root type supplies the file system and
 * a root folder. StoreEnv wires a fixed clock, recording dialogs and view, a profile location and
 * tracker state into one StoreContext, then builds the writer, backups and billing period on it.
 * Helper methods write and read whole profile files as back-to-back fixed-size records, so tests
 * can set up and inspect disk contents directly.
 */
#pragma once
// A complete store over one file system: the real POSIX one in a fresh temporary folder, or the
// in-memory one with its injectable failures.

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/billing_period.h"
#include "core/store/stamp.h"
#include "fake_clock.h"
#include "memory_file_system.h"
#include "platform/native_file_system.h"
#include "power_cut_file_system.h"
#include "recording_dialogs.h"
#include "temp_folder.h"

namespace kestro {
// Readable failure messages for records.
inline void PrintTo(const ProfileRecord& r, std::ostream* os) {
    *os << "{" << r.tag << " | " << r.creationDate << " | " << r.rolloverDate << " | "
        << r.dayOrDownloaded << " | " << r.dayOrUploaded << " | " << r.startStamp << " | "
        << r.endStamp << " | " << r.minutes << "}";
}
}  // namespace kestro

namespace kestro::test {

// Keeps the last text sent to each view line, plus every folder whose file list was refreshed in
// call order, for tests to inspect.
class RecordingView final : public StoreView {
  public:
    void setStatusLine(const std::string& text) override { statusLine = text; }
    void setPeriodLine(const std::string& text) override { periodLine = text; }
    void setFilePointerText(const std::string& text) override { filePointerText = text; }
    void refreshFileList(const std::string& folder) override { refreshed.push_back(folder); }

    std::string statusLine;
    std::string periodLine;
    std::string filePointerText;
    std::vector<std::string> refreshed;
};

struct MemoryRoot {
    MemoryFileSystem fs;
    std::string root = "/kestro/";
    // The root folder is created up front, so the store finds it already present.
    MemoryRoot() { fs.createFolders(root); }
};

// A disk whose power a test can cut at any call (everything on it is durable at the start).
struct PowerCutRoot {
    PowerCutFileSystem fs;
    std::string root = "/kestro/";
    PowerCutRoot() {
        fs.createFolders(root);
        // Flushing after creating the root makes the folder durable, so a later power cut cannot
        // lose it.
        fs.flushEverything();
    }
};

struct PosixRoot {
    TempFolder folder;
    platform::NativeFileSystem fs;
    // Declared after folder because members initialise in declaration order; the trailing
    // separator lets file names be appended directly.
    std::string root = folder.path().string() + "/";
};

template <class Root>
class StoreEnv {
  public:
    // The location is the personal file, home.kst by default, under the disk root with '/' as
    // separator.
    explicit StoreEnv(const std::string& personalFile = "home.kst")
        : location(ProfileLocation::forPersonalFile(disk.root, '/', personalFile)) {}

    Root disk;
    // Every environment starts at 2024/03/20, 10:00:00.
    FakeClock clock{{2024, 3, 20, 10, 0, 0}};
    RecordingDialogs dialogs;
    RecordingView view;
    ProfileLocation location;
    TrackerState state;
    // ctx is built from the members above it, and writer, backups and period are built from ctx.
    // These declarations must keep this order so each part is initialised before anything that
    // uses it.
    StoreContext ctx{disk.fs, clock, dialogs, view, location};
    RecordWriter writer{ctx};
    Backups backups{ctx};
    BillingPeriod period{ctx, state, writer, backups};

    std::string path(const std::string& name) const { return disk.root + name; }

    // The folder of a path, split where this disk separates folders ('\' too on Windows).
    std::string parentOf(const std::string& file) {
        // A '/' disk splits on '/' alone, and any other disk splits on either slash. A name with
        // no separator has an empty parent.
        const auto cut = file.find_last_of(disk.fs.separator() == '/' ? "/" : "/\\");
        return cut == std::string::npos ? std::string() : file.substr(0, cut);
    }

    // Writes these records (and stray trailing bytes) as the whole file.
    void putFile(const std::string& name, const std::vector<ProfileRecord>& records,
                 std::size_t strayBytes = 0) {
        FsStatus st;
        // The parent folder is created first, so nested names open even on a fresh disk.
        disk.fs.createFolders(parentOf(path(name)));
        auto f = disk.fs.open(path(name), OpenMode::CreateReadWrite, st);
        // An ASSERT failure returns from putFile only, so the calling test keeps running, though
        // the failure is still recorded.
        ASSERT_TRUE(f) << st.message;
        std::uint64_t at = 0;
        for (const auto& r : records) {
            const RecordBytes b = encodeRecord(r);
            ASSERT_TRUE(f->writeAt(at, b).ok());
            // Records lie end to end at kRecordSize offsets, with no gap or file header.
            at += kRecordSize;
        }
        // Stray bytes, each 0x5A, follow the last record to form a partial trailing record.
        std::vector<std::byte> stray(strayBytes, std::byte{0x5A});
        if (!stray.empty()) {
            ASSERT_TRUE(f->writeAt(at, stray).ok());
        }
        f->close();
    }

    std::vector<std::byte> bytesOf(const std::string& name) {
        FsStatus st;
        auto f = disk.fs.open(path(name), OpenMode::Read, st);
        // A missing or unopenable file reads as empty rather than failing the test.
        if (!f) {
            return {};
        }
        std::uint64_t size = 0;
        f->size(size);
        std::vector<std::byte> bytes(size);
        // readAt is called only for a non-empty file.
        if (size > 0) {
            f->readAt(0, bytes);
        }
        return bytes;
    }

    std::vector<ProfileRecord> recordsOf(const std::string& name) {
        const auto bytes = bytesOf(name);
        std::vector<ProfileRecord> out;
        // Only whole records are decoded, and a shorter tail such as putFile's stray bytes is
        // dropped. For example, 2 records plus 3 stray bytes give 2 records.
        for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
            out.push_back(
                decodeRecord(std::span<const std::byte, kRecordSize>(&bytes[at], kRecordSize)));
        }
        return out;
    }

    bool exists(const std::string& name) { return disk.fs.fileExists(path(name)); }
};

inline ProfileRecord header(const char* created, const char* rollover, std::uint32_t s,
                            std::uint32_t e) {
    return makeHeaderRecord(created, rollover, s, e);
}

// Forwards to makeSpanRecord, which takes the byte counts first; both counts default to 0.
inline ProfileRecord span(const char* start, const char* end, int minutes, std::uint32_t down = 0,
                          std::uint32_t up = 0) {
    return makeSpanRecord(down, up, start, end, minutes);
}

}  // namespace kestro::test
