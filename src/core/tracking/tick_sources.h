#pragma once
// What the tick engine asks of the other subsystems once a second: the online sources and the
// hourly alert. The application wires the real models in; tests
// script them.

#include <string>

#include "core/net/network_reading.h"
#include "core/store/tracker_state.h"

namespace kestro {

class TickSources {
  public:
    virtual ~TickSources() = default;
    // Polls the online sources: their adapters, addresses and what they counted.
    virtual NetworkReading pollNetwork() = 0;
    // Any online source is up now.
    virtual bool anySourceUp() = 0;
    // A span online now is recorded (by the source itself or by "Always record data for all").
    virtual bool spanIsRecorded() = 0;
    // Runs on every tick on which a span is being recorded, before its minutes advance. The
    // texts are the main window's Downloaded and Uploaded fields as shown.
    virtual void checkHourlyAlert(TrackerState& state, const std::string& downloadedText,
                                  const std::string& uploadedText) = 0;
};

}  // namespace kestro
