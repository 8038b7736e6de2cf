#pragma once
// One running copy per user on Windows: a named mutex, created owned and never closed, so the
// name stays taken until the process ends, however it ends.

#include "core/ports/instance_lock.h"

namespace kestro::win32 {

class MutexInstanceLock final : public InstanceLock {
  public:
    InstanceLockResult acquire(const std::string& name) override;
};

}  // namespace kestro::win32
