#include "platform/linux/flock_instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_folder.h"

namespace kestro::test {
namespace {

using linux_backend::FlockInstanceLock;

const std::string kName = "Qor Kestro v3.2 Running";

// A second copy in another process holds the lock until it is killed.
pid_t startHolder(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        FlockInstanceLock lock(folder);
        const char answer = lock.acquire(kName) == InstanceLockResult::Acquired ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        for (;;) {
            ::pause();
        }
    }
    char answer = 0;
    (void)!::read(ready[0], &answer, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return answer == 'y' ? pid : -1;
}

TEST(InstanceLock, ASecondCopyIsRefusedUntilTheFirstDiesEvenByKill9) {
    TempFolder folder;
    const pid_t first = startHolder(folder.path().string());
    ASSERT_GT(first, 0);
    {
        FlockInstanceLock second(folder.path().string());
        EXPECT_EQ(second.acquire(kName), InstanceLockResult::HeldByAnother);
    }
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    FlockInstanceLock third(folder.path().string());
    EXPECT_EQ(third.acquire(kName), InstanceLockResult::Acquired);
}

TEST(InstanceLock, TwoLocksInOneProcessAlsoExcludeEachOther) {
    TempFolder folder;
    FlockInstanceLock a(folder.path().string());
    FlockInstanceLock b(folder.path().string());
    EXPECT_EQ(a.acquire(kName), InstanceLockResult::Acquired);
    EXPECT_EQ(b.acquire(kName), InstanceLockResult::HeldByAnother);
    EXPECT_EQ(b.acquire("Another name"), InstanceLockResult::Acquired);
}

// One test, as both halves use the same fallback folder.
TEST(InstanceLock, TheFallbackFolderIsPrivateAndOneOpenToOthersIsNotTrusted) {
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    const std::string folder = FlockInstanceLock::runtimeFolder();
    ASSERT_EQ(folder, "/tmp/qor-kestro-" + std::to_string(::getuid()));
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());

    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(FlockInstanceLock::runtimeFolder(), "");
    FlockInstanceLock lock;
    EXPECT_EQ(lock.acquire(kName), InstanceLockResult::Unavailable);
    ::chmod(folder.c_str(), 0700);
}

TEST(InstanceLock, MissingFolderMakesTheLockUnavailable) {
    FlockInstanceLock lock("/nonexistent/folder");
    EXPECT_EQ(lock.acquire(kName), InstanceLockResult::Unavailable);
}

}  // namespace
}  // namespace kestro::test
