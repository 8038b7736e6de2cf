// The tick engine over the real POSIX file system when the program folder really fails: a tiny
// tmpfs that is full when a span opens, and a bind mount remounted read-only when a span ends.
// Each run happens in a forked child in a mount namespace of its own, so no mount is seen
// outside it and all go with it.

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../core/tracking/tracking_rig.h"
#include "core/text/stored_texts.h"

namespace kestro::test {
namespace {

// The program folder of the rig: a mount point the child made.
struct MountedRoot {
    static inline std::string folder;
    posix::PosixFileSystem fs;
    std::string root = folder;
};
using MountRig = TrackingRigOn<MountedRoot>;

constexpr int kSkipExit = 77;

// Fills the file system that holds `path` until it has no free block left.
void fillUp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::vector<char> chunk(4096, 'x');
    for (std::size_t size = chunk.size(); size > 0; size /= 2) {
        while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
}

// Remounts the bind mount `target` read-only or writable again; only this mount changes.
void remount(const std::string& target, bool readOnly) {
    const unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
    ASSERT_EQ(::mount(nullptr, target.c_str(), nullptr, flags, nullptr), 0) << std::strerror(errno);
}

std::vector<std::byte> firstBytes(const std::vector<std::byte>& bytes, std::size_t count) {
    return {bytes.begin(), bytes.begin() + static_cast<long>(std::min(count, bytes.size()))};
}

// The story, run inside the child: the disk is full when a span opens, space comes back; the
// folder goes read-only just before the next span ends, and writable again later.
void runStory(const std::string& disk, const std::string& folder) {
    MountedRoot::folder = folder + "/";
    MountRig rig("2024/03/20 10:00:00");
    // A header and 38 spans: 4,056 bytes, so that the next record needs a new block of the disk.
    std::vector<ProfileRecord> earlier{header("2024/03/01", "2024/04/01", 1, 31)};
    for (std::uint32_t i = 1; i < 39; ++i) {
        earlier.push_back(span("2024/03/19, 08:00:00 am", "2024/03/19, 08:10:00 am", 10, i, i));
    }
    rig.store().putFile("home.kst", earlier);
    rig.engine.reload();
    ASSERT_TRUE(rig.state().headerValid);
    ASSERT_EQ(rig.state().spanRecord, 39);
    const auto earlierBytes = rig.store().bytesOf("home.kst");
    ASSERT_EQ(earlierBytes.size(), 39 * kRecordSize);
    bool alwaysValid = true;
    rig.afterTick = [&] { alwaysValid = alwaysValid && rig.state().headerValid; };

    // The disk is full when the span opens.
    fillUp(disk + "/filler");
    rig.play({{"2024/03/20 10:00:10", rig.online()}}, "2024/03/20 10:04:59");
    EXPECT_TRUE(rig.state().spanOpen);
    EXPECT_EQ(rig.view().startTime, "2024/03/20, 10:00:10 am");
    EXPECT_EQ(rig.view().statusLine, texts::decode(texts::SaveRetryStatus) +
                                         " home.kst - No space left on device. 10:04:45 am");
    EXPECT_EQ(rig.records().size(), 39u) << "no record of the span yet";
    ASSERT_EQ(rig.dialogs().boxes.size(), 1u) << "one box, not one every second";
    EXPECT_EQ(rig.dialogs().boxes[0].text, texts::decode(texts::SaveFailedMessage) +
                                               " home.kst.\r\nError # No space left on device");

    // Space comes back: the next save second writes the span from its first start.
    ASSERT_EQ(::unlink((disk + "/filler").c_str()), 0);
    rig.play({{"2024/03/20 10:07:20", rig.offline()}}, "2024/03/20 10:08:00");
    auto records = rig.records();
    ASSERT_EQ(records.size(), 40u);
    EXPECT_EQ(records[39], span("2024/03/20, 10:00:10 am", "2024/03/20, 10:07:20 am", 7));
    EXPECT_EQ(firstBytes(rig.store().bytesOf("home.kst"), earlierBytes.size()), earlierBytes);
    EXPECT_EQ(rig.view().statusLine, "");
    EXPECT_EQ(rig.dialogs().boxes.size(), 1u);

    // The folder goes read-only just before the next span ends, and writable again later.
    const auto beforeReadOnly = [&] { return rig.store().bytesOf("home.kst"); };
    std::vector<std::byte> firstForty;
    std::string statusWhileReadOnly;
    rig.play({{"2024/03/20 10:10:05", rig.online()},
              {"2024/03/20 10:14:50",
               [&] {
                   firstForty = beforeReadOnly();
                   remount(folder, true);
               }},
              {"2024/03/20 10:15:10", rig.offline()},
              {"2024/03/20 10:20:00",
               [&] {
                   statusWhileReadOnly = rig.view().statusLine;
                   remount(folder, false);
               }},
              {"2024/03/20 10:30:05", rig.online()},
              {"2024/03/20 10:35:30", rig.offline()}},
             "2024/03/20 10:36:00");
    EXPECT_EQ(statusWhileReadOnly.rfind(
                  texts::decode(texts::SaveRetryStatus) + " home.kst - Read-only file system.", 0),
              0u)
        << statusWhileReadOnly;
    records = rig.records();
    ASSERT_EQ(records.size(), 42u) << "recording goes on after the folder is writable again";
    EXPECT_EQ(records[40], span("2024/03/20, 10:10:05 am", "2024/03/20, 10:15:10 am", 5));
    EXPECT_EQ(records[41], span("2024/03/20, 10:30:05 am", "2024/03/20, 10:35:30 am", 5));
    EXPECT_EQ(firstBytes(rig.store().bytesOf("home.kst"), 40 * kRecordSize),
              firstBytes(firstForty, 40 * kRecordSize));
    EXPECT_EQ(rig.dialogs().boxes.size(), 2u) << "one box for each of the two episodes";
    EXPECT_EQ(rig.view().statusLine, "");
    EXPECT_TRUE(alwaysValid) << "the file was never taken for \"no file\"";
}

// Makes the mounts in a private namespace: `disk` a 64 KiB tmpfs, `folder` a bind mount of it.
// An empty result is success; otherwise why the namespace could not be made.
std::string makeMounts(const std::string& disk, const std::string& folder) {
    if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("making the mounts private: ") + std::strerror(errno);
    }
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
        return std::string("mounting a tmpfs: ") + std::strerror(errno);
    }
    if (::mount(disk.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        return std::string("bind mounting: ") + std::strerror(errno);
    }
    return {};
}

// Runs `story` in a forked child with the mounts of makeMounts; skips without root or where
// mount namespaces are refused.
void runOnPrivateMounts(void (*story)(const std::string& disk, const std::string& folder)) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs in a mount namespace needs root";
    }
    char base[] = "/tmp/kestro-mounts-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr) << std::strerror(errno);
    const std::string disk = std::string(base) + "/disk";
    const std::string folder = std::string(base) + "/program";
    ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);

    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        ::close(pipeFds[0]);
        const std::string refused = makeMounts(disk, folder);
        if (!refused.empty()) {
            [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], refused.data(), refused.size());
            ::_exit(kSkipExit);
        }
        story(disk, folder);
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ::close(pipeFds[1]);
    std::string refused;
    char chunk[256];
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
        refused.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kSkipExit) {
        GTEST_SKIP() << "mount namespaces are not permitted here: " << refused;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the story failed in the child; see its output above";
}

TEST(PersonalFileOnRealMounts, FullDiskAndReadOnlyFolderLoseNoTime) {
    runOnPrivateMounts(runStory);
}

// The disk is full at the rollover moment: the old file still has room in its last block, so
// spans go on into it while the new period waits; once space comes back the new period begins
// at the next save second and the spans after it go into its file.
void runFullDiskAtRollover(const std::string& disk, const std::string& folder) {
    MountedRoot::folder = folder + "/";
    MountRig rig("2024/12/14 23:50:00");
    std::vector<ProfileRecord> earlier{header("2024/11/15", "2024/12/15", 15, 14)};
    for (std::uint32_t i = 1; i < 11; ++i) {
        earlier.push_back(span("2024/11/19, 08:00:00 am", "2024/11/19, 08:10:00 am", 10, i, i));
    }
    rig.store().putFile("home.kst", earlier);
    rig.engine.reload();
    ASSERT_TRUE(rig.state().headerValid);
    const auto oldBytes = rig.store().bytesOf("home.kst");

    std::string statusWhileFull;
    rig.play({{"2024/12/14 23:58:00", [&] { fillUp(disk + "/filler"); }},
              {"2024/12/14 23:58:05", rig.online()},
              {"2024/12/15 00:02:50", [&] { statusWhileFull = rig.view().statusLine; }},
              {"2024/12/15 00:03:07", [&] { ASSERT_EQ(::unlink((disk + "/filler").c_str()), 0); }},
              {"2024/12/15 00:06:20", rig.offline()}},
             "2024/12/15 00:07:00");

    EXPECT_EQ(statusWhileFull, texts::decode(texts::RolloverRetryStatus) +
                                   " home.kst - No space left on device. 12:02:45 am");
    const auto backup = rig.records("home/1.kst");
    ASSERT_EQ(backup.size(), 12u) << "the old period's file, with the span of the rollover night";
    EXPECT_EQ(firstBytes(rig.store().bytesOf("home/1.kst"), oldBytes.size()), oldBytes);
    EXPECT_EQ(backup[11], span("2024/12/14, 11:58:05 pm", "2024/12/15, 12:03:00 am", 5));
    EXPECT_EQ(rig.records(), (std::vector<ProfileRecord>{
                                 header("2024/12/15", "2025/01/15", 15, 14),
                                 span("2024/12/15, 12:03:15 am", "2024/12/15, 12:06:20 am", 3)}));
    EXPECT_FALSE(rig.store().exists("home.kst.new"));
    EXPECT_EQ(rig.dialogs().boxes.size(), 1u) << "one box, not one a try";
    EXPECT_EQ(rig.view().statusLine, "");
}

TEST(PersonalFileOnRealMounts, RolloverOnAFullDiskBeginsOnceSpaceComesBack) {
    runOnPrivateMounts(runFullDiskAtRollover);
}

}  // namespace
}  // namespace kestro::test
