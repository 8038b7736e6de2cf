#pragma once
// What the tick engine asks of the other subsystems once a second: the network poll, the
// connection watch and the hourly alert. The application wires the real models in; tests
// script them.

#include <cstdint>
#include <string>

#include "core/tracking/tracker_state.h"

namespace kestro {

// One poll of the watched adapters.
struct NetworkReading {
    bool adapterOnline = false;
    // Running counters of the watched interface. They keep their last values when the poll
    // could not read them; a counter that goes down means the interface was reset.
    std::uint64_t downloadedCounter = 0;
    std::uint64_t uploadedCounter = 0;
    std::string adapterText;
    std::string ipText;
};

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
