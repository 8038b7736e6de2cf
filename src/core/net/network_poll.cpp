/*
 * Runs one network poll: rebuilds the watched names from the watch mode, probes the adapters for
 * them, and copies the result into the status that status() returns, formatting the byte totals
 * for display. The names are rebuilt on every poll, so a mode change takes effect at the next one.
 */
#include "core/net/network_poll.h"

#include "core/store/stamp.h"

namespace kestro {

NetworkPoll::NetworkPoll(NetworkInfo& net, const WatchMode& mode, const LocaleFormat& locale)
    : net_(net), mode_(mode), locale_(locale) {}

void NetworkPoll::pollNetwork() {
    collectWatchedNames();
    publish(probeAdapters(net_, watchedNames_, phoneBook_));
}

void NetworkPoll::collectWatchedNames() {
    watchedNames_.clear();
    // In dial-up mode the phone-book names are watched, and nothing is watched until a phone book
    // is attached.
    if (mode_.dialupMode) {
        if (phoneBook_ != nullptr) {
            watchedNames_ = *phoneBook_;
        }
    } else if (mode_.listMode) {
        watchedNames_ = mode_.checkedAdapters;
    }
}

void NetworkPoll::publish(const ProbeResult& probe) {
    status_.adapterOnline = probe.online;
    status_.AdapterText = probe.adapterText;
    status_.IpText = probe.ipText;
    status_.CountersRead = probe.octets.has_value();
    if (probe.octets) {
        status_.CountersIndex = probe.octets->index;
        status_.ReceivedOctets = probe.octets->sums.received;
        status_.SentOctets = probe.octets->sums.sent;
    }
    // The texts are formatted even when no counters were read, so they show the totals kept from
    // an earlier poll.
    status_.ReceivedText = friendlyBytes(status_.ReceivedOctets, locale_);
    status_.SentText = friendlyBytes(status_.SentOctets, locale_);
}

}  // namespace kestro
