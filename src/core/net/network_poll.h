#pragma once
// The once-a-second network poll: runs the probe over the names the watch mode asks for and
// publishes what the tick engine and the main window's fields show.

#include <cstdint>
#include <string>
#include <vector>

#include "core/net/ip_helper.h"
#include "core/net/watch_mode.h"
#include "core/ports/locale_format.h"
#include "core/ports/network_info.h"

namespace kestro {

struct NetworkStatus {
    bool adapterOnline = false;  // a watched adapter has a usable address
    std::string AdapterText;     // adapter
    std::string IpText;          // ipAddresses
    std::string ReceivedText;    // downloaded
    std::string SentText;        // uploaded
    // The running totals of the watched interface since it came up, as last read by a poll
    // that matched a watched adapter; no poll resets them.
    std::uint64_t ReceivedOctets = 0;
    std::uint64_t SentOctets = 0;
    bool CountersRead = false;        // the last poll read a watched interface's counters
    std::uint32_t CountersIndex = 0;  // the interface they were read from

    // The totals as 32-bit counters that wrap, the width of the personal file's fields.
    std::uint32_t spanDownloaded() const { return static_cast<std::uint32_t>(ReceivedOctets); }
    std::uint32_t spanUploaded() const { return static_cast<std::uint32_t>(SentOctets); }
};

class NetworkPoll {
  public:
    NetworkPoll(NetworkInfo& net, const WatchMode& mode, const LocaleFormat& locale);

    // The dial-up window's entry names; null (the default) while that window does not exist.
    void attachPhoneBook(PhoneBookNames names) { phoneBook_ = names; }

    void pollNetwork();

    const NetworkStatus& status() const { return status_; }
    const std::vector<std::string>& watchedNames() const { return watchedNames_; }

  private:
    void collectWatchedNames();
    void publish(const ProbeResult& probe);

    NetworkInfo& net_;
    const WatchMode& mode_;
    const LocaleFormat& locale_;
    PhoneBookNames phoneBook_ = nullptr;
    std::vector<std::string> watchedNames_;
    NetworkStatus status_;
};

}  // namespace kestro
