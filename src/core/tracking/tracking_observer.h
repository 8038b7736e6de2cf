#pragma once
// Told by the tick engine what other parts of the program follow: the summary tab's file list,
// the tray icon's picture and the records the spans close.

#include <string>

#include "core/store/profile_record.h"

namespace kestro {

class TrackingObserver {
  public:
    virtual ~TrackingObserver() = default;
    // The summary tab's file list must be built again for this folder.
    virtual void fileListChanged(const std::string& folder) = 0;
    // The tray icon's picture changed.
    virtual void trayPictureChanged(int picture) = 0;
    // A span record is complete (the span ended, or went on in the next record), before its
    // save is tried.
    virtual void recordClosed(const ProfileRecord& record) = 0;
};

}  // namespace kestro
