#pragma once
// The file system of the platform this program is built for, for the tools and the tests that
// work on real folders without naming a platform. The build links the matching library
// (kestro_native_fs).

#if defined(_WIN32)
#include "platform/win32/win32_file_system.h"
namespace kestro::platform {
using NativeFileSystem = win32::Win32FileSystem;
}
#else
#include "platform/posix/posix_file_system.h"
namespace kestro::platform {
using NativeFileSystem = posix::PosixFileSystem;
}
#endif
