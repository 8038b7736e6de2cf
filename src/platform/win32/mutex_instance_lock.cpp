#include "platform/win32/mutex_instance_lock.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace kestro::win32 {

InstanceLockResult MutexInstanceLock::acquire(const std::string& name) {
    // The handle is kept for the process's life on purpose: the system frees it at the end.
    const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, toWide(name).c_str());
    if (mutex == nullptr) {
        return InstanceLockResult::Unavailable;
    }
    return ::GetLastError() == ERROR_ALREADY_EXISTS ? InstanceLockResult::HeldByAnother
                                                    : InstanceLockResult::Acquired;
}

}  // namespace kestro::win32
