// What a span save costs when a record that lies across a disk sector boundary is written one
// sector's part at a time, each flushed, beside the save as it was before: one write of the
// whole record and one flush. Both run the same saves (64 spans, each appended and then saved
// 20 times more, as every 15 seconds) through the POSIX file system in each folder given (by
// default the system's temporary folder and /dev/shm), in alternating rounds, and the ratio of
// their times is printed per folder.
//   kestro_bench_save_cost [FOLDER]...

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/store/record_writer.h"
#include "core/store/stamp.h"
#include "platform/posix/posix_file_system.h"

namespace {

using namespace kestro;
using Clock = std::chrono::steady_clock;

constexpr int kSpans = 64;
constexpr int kSavesPerSpan = 21;
constexpr int kRounds = 3;

// The save as it was: the whole record in one write, then one flush.
FsStatus saveInOneWrite(RecordFile& file, std::uint64_t recordNumber, const ProfileRecord& record,
                        std::uint64_t, RecordJournal*) {
    FsStatus status = file.writeAt(recordOffset(recordNumber), encodeRecord(record));
    return status.ok() ? file.sync() : status;
}

using Save = FsStatus (*)(RecordFile&, std::uint64_t, const ProfileRecord&, std::uint64_t,
                          RecordJournal*);

ProfileRecord spanSaved(int spanNumber, int save) {
    const LocalDateTime start{2024, 12, 14, 8 + spanNumber / 8, (spanNumber % 8) * 7, 5};
    LocalDateTime end = start;
    end.second = 5 + (save * 15) % 45;
    end.minute += save * 15 / 60;
    return makeSpanRecord(static_cast<std::uint32_t>(save) * 150'000,
                          static_cast<std::uint32_t>(save) * 40'000, formatStamp(start),
                          formatStamp(end), save / 4);
}

// Seconds for all saves of all spans into a fresh file in `folder`.
double timeSaves(const std::string& folder, Save save) {
    posix::PosixFileSystem fs;
    const std::string path = folder + "/kestro-save-cost-" + std::to_string(::getpid()) + ".kst";
    FsStatus status;
    auto file = fs.open(path, OpenMode::CreateReadWrite, status);
    if (!file ||
        !file->writeAt(0, encodeRecord(makeHeaderRecord("2024/12/01", "2025/01/01", 1, 31))).ok()) {
        std::fprintf(stderr, "cannot write in %s: %s\n", folder.c_str(), status.message.c_str());
        return -1;
    }
    RecordJournal journal(fs, path, folder);
    const auto began = Clock::now();
    for (int s = 0; s < kSpans; ++s) {
        for (int k = 0; k < kSavesPerSpan; ++k) {
            std::uint64_t size = 0;
            file->size(size);
            if (!save(*file, static_cast<std::uint64_t>(s) + 1, spanSaved(s, k), size, &journal)
                     .ok()) {
                std::fprintf(stderr, "a save failed in %s\n", folder.c_str());
                return -1;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    file->close();
    fs.removeFile(path);
    return seconds;
}

void compareIn(const std::string& folder) {
    std::vector<double> before, after;
    for (int round = 0; round < kRounds; ++round) {
        before.push_back(timeSaves(folder, saveInOneWrite));
        after.push_back(timeSaves(folder, writeRecordBySectors));
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    const double oneWrite = before[kRounds / 2];
    const double bySectors = after[kRounds / 2];
    if (oneWrite <= 0 || bySectors <= 0) {
        return;
    }
    const int saves = kSpans * kSavesPerSpan;
    std::printf(
        "%s: %d saves; one write and flush %.1f us a save, by sector parts %.1f us a "
        "save; ratio %.2f (median of %d rounds)\n",
        folder.c_str(), saves, oneWrite / saves * 1e6, bySectors / saves * 1e6,
        bySectors / oneWrite, kRounds);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> folders(argv + 1, argv + argc);
    if (folders.empty()) {
        folders = {std::filesystem::temp_directory_path().string(), "/dev/shm"};
    }
    for (const std::string& folder : folders) {
        compareIn(folder);
    }
}
