#pragma once
// The name a process's traffic is counted under: the application id of the desktop's
// application scope the process runs in, else the file name of its executable.

#include <string>
#include <string_view>

namespace kestro {

// The application id in a process's control group list (the text of /proc/PID/cgroup), taken
// from a unit named "app[-LAUNCHER]-ID[-RANDOM].scope" or "app[-LAUNCHER]-ID[@RANDOM].service"
// as desktops start applications; systemd's "\x2d" escapes read as "-". Empty when the process
// runs in no such unit.
std::string applicationIdOfCgroup(std::string_view cgroupText);

// The file name of an executable path as the system links it (/proc/PID/exe), without the
// " (deleted)" the system adds once the file was replaced.
std::string executableName(std::string_view exePath);

// The application id when there is one, else the executable's name.
std::string applicationName(std::string_view cgroupText, std::string_view exePath);

}  // namespace kestro
