#pragma once
// Named locks in memory for tests: one table stands for the machine, each lock object for one
// running copy of the program; destroying the object is that copy ending.

#include <set>
#include <string>
#include <vector>

#include "core/ports/instance_lock.h"

namespace kestro::test {

struct LockTable {
    std::set<std::string> held;
    bool unavailable = false;  // no lock can be made (no runtime folder, say)
};

class MemoryInstanceLock final : public InstanceLock {
  public:
    explicit MemoryInstanceLock(LockTable& table) : table_(table) {}
    ~MemoryInstanceLock() override {
        for (const std::string& name : mine_) {
            table_.held.erase(name);
        }
    }
    MemoryInstanceLock(const MemoryInstanceLock&) = delete;
    MemoryInstanceLock& operator=(const MemoryInstanceLock&) = delete;

    InstanceLockResult acquire(const std::string& name) override {
        if (table_.unavailable) {
            return InstanceLockResult::Unavailable;
        }
        if (!table_.held.insert(name).second) {
            return InstanceLockResult::HeldByAnother;
        }
        mine_.push_back(name);
        return InstanceLockResult::Acquired;
    }

  private:
    LockTable& table_;
    std::vector<std::string> mine_;
};

}  // namespace kestro::test
