#pragma once
// Where the program keeps its files on Linux: the program folder in the user's data folder,
// and, for the demo run, a fresh folder that stands in for the user's data, configuration
// and runtime folders.

#include <string>

namespace kestro::app {

// $XDG_DATA_HOME/qor-kestro/ (default ~/.local/share/qor-kestro/), created private to the user
// (0700, missing parents too) when missing; with its trailing separator.
std::string programFolder();

// Points XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR at sub-folders of a new temporary
// folder and answers that folder; empty when it cannot be made.
std::string useTemporaryUserFolders();

}  // namespace kestro::app
