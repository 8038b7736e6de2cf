#pragma once
// One poll of the watched adapters, as it travels from the network poll to the tick.

#include <cstdint>
#include <string>

namespace kestro {

struct NetworkReading {
    bool adapterOnline = false;  // a watched adapter has a usable address
    // Running byte counters of the watched interface since it came up. They keep their last
    // values when a poll could not read them; a counter that goes down means the interface
    // was reset.
    std::uint64_t downloadedCounter = 0;
    std::uint64_t uploadedCounter = 0;
    std::string adapterText;  // the watched adapters found, joined by ","
    std::string ipText;       // one "address/mask | address/mask" group per such adapter
};

}  // namespace kestro
