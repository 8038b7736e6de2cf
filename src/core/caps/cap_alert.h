#pragma once
// A cap warning as the user meets it: the alert window of the hourly alert, with its sound,
// its corner and its automatic close as the alert options say, and without a reminder; and,
// where the program has desktop notifications, one of those as well.

#include <functional>
#include <string>

#include "core/alerts/alert_host.h"
#include "core/alerts/alert_sound.h"
#include "core/alerts/alert_windows.h"
#include "core/settings/alert_options.h"

namespace kestro {

class CapAlert {
  public:
    CapAlert(const AlertOptions& options, AlertSound& sound, AlertWindows& windows,
             AlertWindowHost& host)
        : options_(options), sound_(sound), windows_(windows), host_(host) {}

    void raise(const std::string& message);

    // Shows the message as a desktop notification too, when set.
    std::function<void(const std::string& message)> notify;

  private:
    const AlertOptions& options_;
    AlertSound& sound_;
    AlertWindows& windows_;
    AlertWindowHost& host_;
};

}  // namespace kestro
