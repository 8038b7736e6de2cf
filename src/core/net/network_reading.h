#pragma once
// One poll of the watched adapters, as it travels from the network poll to the tick.

#include <string>

#include "core/ports/usage.h"

namespace kestro {

struct NetworkReading {
    bool adapterOnline = false;  // a watched adapter has a usable address
    // Running byte counters of the watched interface since it came up. They keep their last
    // values when a poll could not read them; a counter that goes down means the interface
    // was reset.
    Usage counters;
    std::string adapterText;  // the watched adapters found, joined by ","
    std::string ipText;       // one "address/mask | address/mask" group per such adapter
};

}  // namespace kestro
