#pragma once
// The file system of the platform this program is built for, for the tools and the tests that
// work on real folders without naming a platform. The build's one choice of platform names the
// header and the class (kestro_native_fs).

#include KESTRO_NATIVE_FS_HEADER

namespace kestro::platform {
using NativeFileSystem = KESTRO_NATIVE_FS_CLASS;
}
