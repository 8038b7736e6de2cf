#pragma once
// The hourly alert: at every full hour of counted minutes of an online span, a sound and an
// alert window at the chosen corner telling how long the span has lasted and what it moved. The
// hours count from the span's first start and the bytes are all it moved, also when the span
// goes on in a second record of the personal file.

#include <string>

#include "core/alerts/alert_host.h"
#include "core/alerts/alert_sound.h"
#include "core/alerts/alert_windows.h"
#include "core/store/tracker_state.h"
#include "core/windows/alert_options.h"

namespace kestro {

// The span has reached the full hour the next alert waits for.
bool hourlyAlertDue(int spanMinutes, int nextAlertHour);

// "2 hours", a blank line, "Downloaded Bytes: " and the field's text, a blank line,
// "Uploaded Bytes: " and the field's text.
std::string hourlyAlertMessage(int hours, const std::string& downloadedText,
                               const std::string& uploadedText);

// The hourly alert's way of showing a message, which a cap warning shares: the alert sound
// unless the alert is silent, the window with `message` and no reminder, closing by itself when
// the options say so, at the options' corner, through `host`.
void showAlertWithoutReminder(const AlertOptions& options, AlertSound& sound, AlertWindows& windows,
                              AlertWindowHost& host, std::string message);

class HourlyAlert {
  public:
    HourlyAlert(const AlertOptions& options, AlertSound& sound, AlertWindows& windows,
                AlertWindowHost& host);

    // Runs on every tick on which a span is being recorded, before the tick counts its minute.
    // The texts are the main window's Downloaded and Uploaded fields as shown. When the option
    // is off at the full hour, the counter stays, so that span raises no later hourly alert.
    void checkHourlyAlert(TrackerState& state, const std::string& downloadedText,
                          const std::string& uploadedText);

  private:
    void raise(std::string message);

    const AlertOptions& options_;
    AlertSound& sound_;
    AlertWindows& windows_;
    AlertWindowHost& host_;
};

}  // namespace kestro
