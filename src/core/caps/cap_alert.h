#pragma once
// A cap warning as the user meets it: the alert window of the hourly alert, with its sound,
// its corner and its automatic close as the alert options say, and without a reminder. The
// host it is shown through is the hourly alert's, so whatever that host adds to an alert (a
// desktop notification) a cap warning gets as well.

#include <string>

#include "core/alerts/alert_host.h"
#include "core/alerts/alert_sound.h"
#include "core/alerts/alert_windows.h"
#include "core/windows/alert_options.h"

namespace kestro {

class CapAlert {
  public:
    CapAlert(const AlertOptions& options, AlertSound& sound, AlertWindows& windows,
             AlertWindowHost& host)
        : options_(options), sound_(sound), windows_(windows), host_(host) {}

    void raise(const std::string& message);

  private:
    const AlertOptions& options_;
    AlertSound& sound_;
    AlertWindows& windows_;
    AlertWindowHost& host_;
};

}  // namespace kestro
