#pragma once
// What the tick engine asks of the other subsystems once a second: the network poll, the
// connection watch and the hourly alert. The application wires the real models in; tests
// script them.

#include <string>

#include "core/net/network_reading.h"
#include "core/store/tracker_state.h"

namespace kestro {

class TickSources {
  public:
    virtual ~TickSources() = default;
    virtual NetworkReading pollNetwork() = 0;
    // Asked only in RAS mode.
    virtual bool isConnected() = 0;
    // The connected phone-book entry is one whose spans are recorded.
    virtual bool connectedEntryIsRecorded() = 0;
    // Runs on every tick on which a span is being recorded, before its minutes advance. The
    // texts are the main window's Downloaded and Uploaded fields as shown.
    virtual void checkHourlyAlert(TrackerState& state, const std::string& downloadedText,
                                  const std::string& uploadedText) = 0;
};

}  // namespace kestro
