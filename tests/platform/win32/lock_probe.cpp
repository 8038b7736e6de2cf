// Takes the single-instance lock of the name given and prints the outcome as one word:
// "acquired", "held" or "unavailable". With "hold" it then keeps the lock until its standard
// input ends (or it is killed).
//   lock_probe NAME [hold]

#include <cstdio>
#include <string>

#include "platform/win32/mutex_instance_lock.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    kestro::win32::MutexInstanceLock lock;
    const kestro::InstanceLockResult result = lock.acquire(argv[1]);
    std::puts(result == kestro::InstanceLockResult::Acquired        ? "acquired"
              : result == kestro::InstanceLockResult::HeldByAnother ? "held"
                                                                    : "unavailable");
    std::fflush(stdout);
    if (argc > 2 && std::string(argv[2]) == "hold") {
        while (std::getchar() != EOF) {
        }
    }
    return 0;
}
