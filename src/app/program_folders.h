#pragma once
// Where the program keeps its files on Linux: the program folder in the user's data folder,
// and, for the demo run, a fresh folder that stands in for the user's data and configuration
// folders and holds its single-instance lock.

#include <string>

namespace kestro::app {

// $XDG_DATA_HOME/qor-kestro/ (default ~/.local/share/qor-kestro/), created private to the user
// (0700, missing parents too) when missing; with its trailing separator.
std::string programFolder();

// The demo run's folders, all inside one new temporary folder.
struct DemoFolders {
    std::string root;  // empty when it could not be made
    std::string lock;  // the single-instance lock's folder
};

// Points XDG_DATA_HOME and XDG_CONFIG_HOME at sub-folders of a new temporary folder, and makes
// a private folder beside them for the lock. XDG_RUNTIME_DIR stays the session's: the display
// server and the sound server are reached there.
DemoFolders useTemporaryUserFolders();

}  // namespace kestro::app
