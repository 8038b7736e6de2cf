/*
 * Each poll runs the probe afresh and replaces the whole reading; the counters are cleared first,
 * so a probe without counters gives nullopt.
 */
#include "core/net/probed_source.h"

namespace kestro {

const SourceReading& ProbedSource::poll() {
    ProbeResult probe = probeAdapters(net_, watchedNames(), onlineByAddressAlone());
    reading_.adapterOnline = probe.online;
    reading_.adapterText = std::move(probe.adapterText);
    reading_.ipText = std::move(probe.ipText);
    reading_.counters.reset();
    if (probe.counters) {
        reading_.counters = probe.counters->counters;
    }
    return reading_;
}

}  // namespace kestro
