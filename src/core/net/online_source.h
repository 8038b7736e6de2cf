#pragma once
// One kind of "online": a dial-up connection, the adapters the user ticked, a tunnel interface.
// Each kind says whether it is up, which adapters and addresses it covers and what their
// interfaces counted; the tick asks the set of sources (OnlineSources) whether any is up.

#include <optional>
#include <string>

#include "core/net/ip_helper.h"

namespace kestro {

// What a source found at its last poll.
struct SourceReading {
    bool adapterOnline = false;  // one of its adapters has a usable address
    std::string adapterText;     // its adapters found, joined by ","
    std::string ipText;          // one "address/mask | address/mask" group per such adapter
    // The running counters of its interface; nullopt when none could be read.
    std::optional<Usage> counters;
};

class OnlineSource {
  public:
    virtual ~OnlineSource() = default;
    // The name the user knows the kind by.
    virtual std::string displayName() const = 0;
    // Reads the source's adapters, addresses and counters afresh, once a tick.
    virtual const SourceReading& poll() = 0;
    // Whether the machine is online through this source now.
    virtual bool isUp() const = 0;
    // A span online through this source is recorded even without "Always record data for all".
    virtual bool spanRecordedByItself() const { return false; }
};

}  // namespace kestro
