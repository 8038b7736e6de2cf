#pragma once
// What the personal file dialog may ask of the tracking when the user creates or chooses a
// personal file: nothing more than these commands and the two lines it writes.

#include <string>

#include "core/store/profile_record.h"

namespace kestro {

class ActiveFileControl {
  public:
    virtual ~ActiveFileControl() = default;
    // Makes a new file holding only `header` the active personal file; an existing active file
    // is moved into its backups first, and nothing is written when that fails. True when the
    // new file is in place.
    virtual bool replaceActiveFile(const ProfileRecord& header) = 0;
    // The active file's names changed: no span is saved until the new file's header was read.
    virtual void forgetActiveFile() = 0;
    // Reads the active file's header again; a rollover that was blocked may be tried again.
    virtual void reloadActiveFile() = 0;
    // The main window's status line and period line.
    virtual void setStatusLine(const std::string& text) = 0;
    virtual void setPeriodLine(const std::string& text) = 0;
};

}  // namespace kestro
