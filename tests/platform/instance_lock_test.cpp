// One contract for every single-instance lock: the flock backend, with the other copy of the
// program in a second process, and the in-memory fake the program's tests use. Then what only
// the flock backend has: its folders.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "memory_instance_lock.h"
#include "platform/linux/flock_instance_lock.h"
#include "temp_folder.h"

namespace kestro::test {
namespace {

using linux_backend::FlockInstanceLock;

// The test of unavailable places puts its obstacles at this name plus ".lock".
const std::string kName = "Qor Kestro v3.2 Running";

// All locks share one table, so the other copy and new locks see each other's names. Resetting
// otherCopy ends that copy's hold.
struct MemoryLocks {
    LockTable table;
    std::unique_ptr<MemoryInstanceLock> otherCopy;

    std::unique_ptr<InstanceLock> newLock() { return std::make_unique<MemoryInstanceLock>(table); }
    InstanceLockResult startOtherCopy(const std::string& name) {
        otherCopy = std::make_unique<MemoryInstanceLock>(table);
        return otherCopy->acquire(name);
    }
    void killOtherCopy() { otherCopy.reset(); }
    void leaveNoPlaceForLocks() { table.unavailable = true; }
};

// The other copy is a child process that takes the lock, says what it got and waits to be
// killed.
struct FlockLocks {
    TempFolder folder;
    std::string lockFolder = folder.path().string();
    // -1 means no child.
    pid_t otherCopy = -1;

    // A child still running when a test fails is killed here, so no process is left holding the
    // lock.
    ~FlockLocks() { killOtherCopy(); }
    std::unique_ptr<InstanceLock> newLock() {
        return std::make_unique<FlockInstanceLock>(lockFolder);
    }
    InstanceLockResult startOtherCopy(const std::string& name) {
        // The pipe carries the child's one-byte answer, so the parent goes on only after the child
        // has really tried the lock.
        int answer[2];
        if (::pipe(answer) != 0) {
            ADD_FAILURE() << "no pipe";
            return InstanceLockResult::Unavailable;
        }
        otherCopy = ::fork();
        // The child keeps the lock by pausing forever until it is killed; it never returns into
        // the test.
        if (otherCopy == 0) {
            FlockInstanceLock lock(lockFolder);
            const char result = static_cast<char>(lock.acquire(name));
            (void)!::write(answer[1], &result, 1);
            for (;;) {
                ::pause();
            }
        }
        // Preset to Unavailable, so a failed read yields that instead of an unset byte.
        char result = static_cast<char>(InstanceLockResult::Unavailable);
        EXPECT_EQ(::read(answer[0], &result, 1), 1);
        ::close(answer[0]);
        ::close(answer[1]);
        return static_cast<InstanceLockResult>(result);
    }
    void killOtherCopy() {
        // After waitpid the child is reaped and its lock gone, so the next acquire sees the name
        // free. Resetting to -1 makes a second call, or the destructor, do nothing.
        if (otherCopy > 0) {
            ::kill(otherCopy, SIGKILL);  // no chance to clean up: the kernel frees the lock
            ::waitpid(otherCopy, nullptr, 0);
            otherCopy = -1;
        }
    }
    // This path is never created, so the lock file has nowhere to go.
    void leaveNoPlaceForLocks() { lockFolder = folder.file("missing/folder"); }
};

template <class T>
class InstanceLockContract : public ::testing::Test {
  protected:
    // A fresh table or temp folder, with no other copy, for each test.
    T locks;
};

using Locks = ::testing::Types<MemoryLocks, FlockLocks>;
TYPED_TEST_SUITE(InstanceLockContract, Locks);

TYPED_TEST(InstanceLockContract, ASecondCopyIsRefusedUntilTheFirstDiesEvenByKill9) {
    ASSERT_EQ(this->locks.startOtherCopy(kName), InstanceLockResult::Acquired);
    // Each newLock() temporary is destroyed at the end of its statement.
    EXPECT_EQ(this->locks.newLock()->acquire(kName), InstanceLockResult::HeldByAnother);
    EXPECT_EQ(this->locks.newLock()->acquire(kName), InstanceLockResult::HeldByAnother)
        << "a refused copy leaves nothing behind that would change the answer";
    this->locks.killOtherCopy();
    EXPECT_EQ(this->locks.newLock()->acquire(kName), InstanceLockResult::Acquired);
}

TYPED_TEST(InstanceLockContract, TheFirstCopyKeepsTheLockWhileItRuns) {
    auto first = this->locks.newLock();
    ASSERT_EQ(first->acquire(kName), InstanceLockResult::Acquired);
    EXPECT_EQ(this->locks.startOtherCopy(kName), InstanceLockResult::HeldByAnother);
    this->locks.killOtherCopy();
    EXPECT_EQ(this->locks.newLock()->acquire(kName), InstanceLockResult::HeldByAnother)
        << "the refused copy's end freed nothing";
    first.reset();  // the first copy ends
    EXPECT_EQ(this->locks.startOtherCopy(kName), InstanceLockResult::Acquired);
}

TYPED_TEST(InstanceLockContract, LocksOfOtherNamesAreIndependent) {
    ASSERT_EQ(this->locks.startOtherCopy(kName), InstanceLockResult::Acquired);
    auto lock = this->locks.newLock();
    // The same lock object takes one name and is still refused a name that the other copy holds.
    EXPECT_EQ(lock->acquire("Another name"), InstanceLockResult::Acquired);
    EXPECT_EQ(lock->acquire(kName), InstanceLockResult::HeldByAnother);
}

TYPED_TEST(InstanceLockContract, NoPlaceForALockIsUnavailableNotAnotherCopy) {
    this->locks.leaveNoPlaceForLocks();
    EXPECT_EQ(this->locks.newLock()->acquire(kName), InstanceLockResult::Unavailable);
}

// Two locks on the same folder in one process must exclude each other, not just locks in separate
// processes.
TEST(InstanceLock, TwoLocksInOneProcessAlsoExcludeEachOther) {
    TempFolder folder;
    FlockInstanceLock a(folder.path().string());
    FlockInstanceLock b(folder.path().string());
    EXPECT_EQ(a.acquire(kName), InstanceLockResult::Acquired);
    EXPECT_EQ(b.acquire(kName), InstanceLockResult::HeldByAnother);
    EXPECT_EQ(b.acquire("Another name"), InstanceLockResult::Acquired);
}

TEST(InstanceLock, EveryPlaceWhereNoLockFileCanBeMadeIsUnavailable) {
    TempFolder folder;
    writeFile(folder.file("a file"), "x");
    std::filesystem::create_directory(folder.file(kName + ".lock"));  // a folder in the way
    std::filesystem::create_directory(folder.file("links"));
    std::filesystem::create_symlink(folder.file("a file"), folder.file("links/" + kName + ".lock"));
    // Obstacles: a folder that doesn't exist, a regular file given as the folder, a folder taking
    // the lock file's name, and a lock file name that is a symlink to a file.
    const std::pair<std::string, std::string> places[] = {
        {"a missing folder", folder.file("missing/folder")},
        {"a file for a folder", folder.file("a file")},
        {"a folder where the lock file goes", folder.path().string()},
        {"a link where the lock file goes", folder.file("links")},
    };
    for (const auto& [what, place] : places) {
        FlockInstanceLock lock(place);
        EXPECT_EQ(lock.acquire(kName), InstanceLockResult::Unavailable) << what;
    }
    EXPECT_EQ(readFile(folder.file("a file")), "x") << "the link was not followed";
}

// One test, as both halves use the same fallback folder.
TEST(InstanceLock, TheFallbackFolderIsPrivateAndOneOpenToOthersIsNotTrusted) {
    // With XDG_RUNTIME_DIR unset, runtimeFolder() must give a folder in /tmp named for this user's
    // uid.
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    const std::string folder = FlockInstanceLock::runtimeFolder();
    ASSERT_EQ(folder, "/tmp/qor-kestro-" + std::to_string(::getuid()));
    struct stat st {};
    // lstat, so a symlink at that path would not pass as the folder. It must be 0700 and owned by
    // this user.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());

    // Once the folder is open to all, no folder is returned and a lock made with no folder is
    // refused. The mode is put back afterwards because the folder's path is fixed per user.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(FlockInstanceLock::runtimeFolder(), "");
    FlockInstanceLock lock;
    EXPECT_EQ(lock.acquire(kName), InstanceLockResult::Unavailable);
    ::chmod(folder.c_str(), 0700);
}

}  // namespace
}  // namespace kestro::test
