#pragma once
// The program's name with its version: the main window's caption, the tray icon's hint, the
// name of the run-at-logon entry and the caption of its notices.

#include <string_view>

namespace kestro {

inline constexpr std::string_view kProgramCaption = "Qor Kestro v3.2";

}  // namespace kestro
