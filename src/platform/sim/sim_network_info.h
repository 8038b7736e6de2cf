#pragma once
// Scripted network information for the demo run and tests: adapters that come up and go down
// at set seconds of the program's clock, with byte counters that grow at a set rate while they
// are up, and stretches of time in which every read fails.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/clock.h"
#include "core/ports/network_info.h"

namespace kestro::sim {

struct SimAdapter {
    std::string name;  // the description and the interface name alike
    std::uint32_t index = 0;
    std::vector<NetAddress> addresses;  // none: the adapter answers "0.0.0.0"
    std::vector<std::uint8_t> hardwareAddress;
    long upAt = 0;                   // seconds after the start
    std::optional<long> downAt;      // up for good when empty
    std::uint64_t inOctetsAtUp = 0;  // the counters at the moment it comes up
    std::uint64_t outOctetsAtUp = 0;
    std::uint64_t inPerSecond = 0;
    std::uint64_t outPerSecond = 0;
};

// Every read answers `status` from second `from` up to, not including, second `until`.
struct SimOutage {
    long from = 0;
    long until = 0;
    NetStatus status = NetStatus::NotSupported;
};

struct SimNetworkScript {
    std::vector<SimAdapter> adapters;  // in the platform's order
    NetworkParameters params;
    std::vector<SimOutage> outages;
};

// A short demo: a LAN adapter up all along, a dial-up adapter online from second 10 to 130, a
// wireless adapter up without an address, one DNS server.
SimNetworkScript demoNetworkScript();

class SimNetworkInfo final : public NetworkInfo {
  public:
    // Second 0 of the script is the clock's time at construction.
    SimNetworkInfo(const Clock& clock, SimNetworkScript script);

    NetStatus readAdapters(std::vector<AdapterInfo>& rows) override;
    NetStatus readInterfaces(std::vector<InterfaceInfo>& rows) override;
    NetStatus readNetworkParameters(NetworkParameters& params) override;
    std::string errorText(NetStatus status) const override;

  private:
    long secondsSinceStart() const;
    NetStatus statusAt(long second) const;
    // The adapters that are up at this second, none while the reads fail.
    std::vector<const SimAdapter*> answeringAt(long second) const;

    const Clock& clock_;
    SimNetworkScript script_;
    LocalDateTime start_;
};

}  // namespace kestro::sim
