#pragma once
// The once-a-second network poll: runs the probe over the names the watch mode asks for and
// keeps the reading that the tick engine and the main window's fields show.

#include <string>
#include <vector>

#include "core/net/ip_helper.h"
#include "core/net/network_reading.h"
#include "core/net/watch_mode.h"
#include "core/ports/network_info.h"

namespace kestro {

class NetworkPoll {
  public:
    NetworkPoll(NetworkInfo& net, const WatchMode& mode);

    // The dial-up window's entry names; null (the default) while that window does not exist.
    void attachPhoneBook(PhoneBookNames names) { phoneBook_ = names; }

    // Probes the watched adapters. The counters come from the last watched interface whose
    // rows could be read; a poll that reads none keeps the previous counters.
    const NetworkReading& poll();

    const NetworkReading& reading() const { return reading_; }
    const std::vector<std::string>& watchedNames() const { return watchedNames_; }

  private:
    void collectWatchedNames();
    void take(const ProbeResult& probe);

    NetworkInfo& net_;
    const WatchMode& mode_;
    PhoneBookNames phoneBook_ = nullptr;
    std::vector<std::string> watchedNames_;
    NetworkReading reading_;
};

}  // namespace kestro
