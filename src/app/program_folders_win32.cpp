// Where the program keeps its files on Windows: the folder of its executable, as it always
// has there. The demo run's stand-in folders are a Linux matter (the settings live in the
// registry here), so none are made.

#include "app/program_folders.h"
#include "platform/win32/desktop_services.h"

namespace kestro::app {

std::string programFolder() {
    return win32::executableFolder();
}

DemoFolders useTemporaryUserFolders() {
    return {};
}

}  // namespace kestro::app
