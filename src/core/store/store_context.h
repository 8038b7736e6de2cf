#pragma once
// What the store works with: the ports it calls and the view it writes its lines into.

#include <stdexcept>
#include <string>

#include "core/ports/clock.h"
#include "core/ports/dialogs.h"
#include "core/ports/file_system.h"
#include "core/store/profile_location.h"

namespace kestro {

// The lines of the main window that the store writes.
class StoreView {
  public:
    virtual ~StoreView() = default;
    virtual void setStatusLine(const std::string& text) = 0;       // statusLine
    virtual void setPeriodLine(const std::string& text) = 0;       // periodLine
    virtual void setFilePointerText(const std::string& text) = 0;  // debugNextRecord
    // The file list of the summary tab is built again for this folder.
    virtual void refreshFileList(const std::string& folder) = 0;
};

struct StoreContext {
    FileSystem& fs;
    Clock& clock;
    Dialogs& dialogs;
    StoreView& view;
    const ProfileLocation& location;  // owned by the caller; changes when another file is chosen
};

// A record could not be positioned, written, made durable or closed. It ends the operation
// that wrote it and is shown by the application's general error handler.
class StoreIoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kCrLf = "\r\n";

// Why a file could not be opened, as the boxes and reports say it: "File not found. Filename : "
// and the path, or "Error occurred. Failing to open " with the path, and the system's message on
// the next line.
inline std::string openFailureMessage(const std::string& path, const FsStatus& status) {
    if (status.kind == FsErrorKind::NotFound) {
        return "File not found. Filename : " + path;
    }
    return "Error occurred. Failing to open " + path + "." + kCrLf + "Error # " + status.message;
}

}  // namespace kestro
