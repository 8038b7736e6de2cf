#pragma once
// One running copy of the program per user: the first copy holds a named lock until it ends
// (also when it is killed); a second copy learns that it is not alone.

#include <string>

namespace kestro {

enum class InstanceLockResult {
    Acquired,       // this copy is the only one
    HeldByAnother,  // another copy runs
    Unavailable,    // no lock could be made; nothing is known about other copies
};

class InstanceLock {
  public:
    virtual ~InstanceLock() = default;
    // Takes the lock called `name` for the rest of this process's life.
    virtual InstanceLockResult acquire(const std::string& name) = 0;
};

}  // namespace kestro
