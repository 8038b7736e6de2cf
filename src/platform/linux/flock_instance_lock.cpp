/*
 * Holds the single-instance lock as an exclusive flock() on a file named after the lock in the
 * runtime folder. acquire() takes the folder given at construction or runtimeFolder(), opens or
 * creates the file without following a link, and tries the lock without blocking. The descriptor
 * of a lock taken stays open, and so holds the lock, until the next acquire or the destructor
 * closes it.
 */
#include "platform/linux/flock_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kestro::linux_backend {

namespace {

// A folder only this user can enter: created 0700, and refused when it is a link, belongs to
// someone else or is open to others.
bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    // Only a missing folder is made; EEXIST covers another process making it in between. Either
    // way it is then checked again.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    // lstat sees a link as a link, so a link to a folder fails S_ISDIR; the owner must be this
    // user and no group or other bit may be set.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

std::string lockFileName(const std::string& name) {
    std::string file;
    for (char c : name) {
        // "a/b" gives "a_b.lock", so a name cannot reach into another folder.
        file += (c == '/' || c == '\0') ? '_' : c;
    }
    return file + ".lock";
}

}  // namespace

std::string FlockInstanceLock::runtimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute $XDG_RUNTIME_DIR is used.
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const std::string fallback = "/tmp/qor-kestro-" + std::to_string(::getuid());
    return isPrivateFolder(fallback) ? fallback : std::string();
}

FlockInstanceLock::~FlockInstanceLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

InstanceLockResult FlockInstanceLock::acquire(const std::string& name) {
    const std::string folder = folder_.empty() ? runtimeFolder() : folder_;
    if (folder.empty()) {
        return InstanceLockResult::Unavailable;
    }
    const std::string path = folder + "/" + lockFileName(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return InstanceLockResult::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another process holds it; any other error is Unavailable.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? InstanceLockResult::HeldByAnother : InstanceLockResult::Unavailable;
    }
    // A lock held before is let go only once the new one is held.
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
    return InstanceLockResult::Acquired;
}

}  // namespace kestro::linux_backend
