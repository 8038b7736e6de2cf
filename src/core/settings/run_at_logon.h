#pragma once
// The program's entry in the current user's run-at-logon key: added and removed on request,
// with a notice when that fails.

#include <string>

#include "core/ports/dialogs.h"
#include "core/ports/file_system.h"
#include "core/ports/settings_store.h"

namespace kestro {

// The fixed file name of the program, inside the program folder, where the program lives in
// its folder and the running file is not known.
inline constexpr const char* kRunAtLogonFileName = "zuraravid.exe";

// The entry's command: the running program's file (an absolute path), so that logon starts
// this very program; without one, the program folder (with its trailing separator) and the
// fixed file name.
std::string runAtLogonCommand(const std::string& programFolder, const std::string& programFile);

class RunAtLogon {
  public:
    RunAtLogon(SettingsStore& store, FileSystem& fs, Dialogs& dialogs)
        : store_(store), fs_(fs), dialogs_(dialogs) {}

    // Writes the entry; true on success, otherwise the failure notice is shown.
    bool addEntry(const std::string& name, const std::string& command);
    // Removes the entry; true on success and when it is already gone (or starts nothing that
    // exists), otherwise the failure notice is shown.
    bool removeEntry(const std::string& name);

  private:
    void notify(const std::string& first, const std::string& second);

    SettingsStore& store_;
    FileSystem& fs_;
    Dialogs& dialogs_;
};

}  // namespace kestro
