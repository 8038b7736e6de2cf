#pragma once
// The single-instance lock as flock() on a file in the user's runtime folder
// ($XDG_RUNTIME_DIR, or a private 0700 folder of the user in /tmp). The kernel frees the lock
// when the process ends in any way, so a crashed copy never blocks the next start.

#include "core/ports/instance_lock.h"

namespace kestro::linux_backend {

class FlockInstanceLock final : public InstanceLock {
  public:
    // `runtimeFolder` empty: $XDG_RUNTIME_DIR or the private fallback.
    explicit FlockInstanceLock(std::string runtimeFolder = {})
        : folder_(std::move(runtimeFolder)) {}
    ~FlockInstanceLock() override;
    FlockInstanceLock(const FlockInstanceLock&) = delete;
    FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

    InstanceLockResult acquire(const std::string& name) override;

    // The runtime folder in use, made private when it is the fallback; empty when none is safe.
    static std::string runtimeFolder();

  private:
    std::string folder_;
    int fd_ = -1;
};

}  // namespace kestro::linux_backend
