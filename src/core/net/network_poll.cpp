#include "core/net/network_poll.h"

namespace kestro {

NetworkPoll::NetworkPoll(NetworkInfo& net, const WatchMode& mode) : net_(net), mode_(mode) {}

const NetworkReading& NetworkPoll::poll() {
    collectWatchedNames();
    take(probeAdapters(net_, watchedNames_, phoneBook_));
    return reading_;
}

void NetworkPoll::collectWatchedNames() {
    watchedNames_.clear();
    if (mode_.dialupMode) {
        if (phoneBook_ != nullptr) {
            watchedNames_ = *phoneBook_;
        }
    } else if (mode_.listMode) {
        watchedNames_ = mode_.checkedAdapters;
    }
}

void NetworkPoll::take(const ProbeResult& probe) {
    reading_.adapterOnline = probe.online;
    reading_.adapterText = probe.adapterText;
    reading_.ipText = probe.ipText;
    if (probe.counters) {
        reading_.downloadedCounter = probe.counters->counters.downloaded;
        reading_.uploadedCounter = probe.counters->counters.uploaded;
    }
}

}  // namespace kestro
