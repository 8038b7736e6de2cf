/*
 * Combines the registered sources: each poll clears the online flag and the joined texts, polls
 * every switched-on source, and adds its counter growth to running counters that are never reset
 * here. A switched-off source forgets its last counters and its up state, so after it is switched
 * back on, its first poll only sets a baseline.
 */
#include "core/net/online_sources.h"

#include <algorithm>

namespace kestro {

namespace {

void appendListed(std::string& list, const std::string& more) {
    // Empty texts are skipped so that the joined list gets no stray commas.
    if (more.empty()) {
        return;
    }
    if (!list.empty()) {
        list += ',';
    }
    list += more;
}

}  // namespace

void OnlineSources::add(OnlineSource& source, Switch isOn) {
    sources_.push_back({&source, std::move(isOn), std::nullopt, false});
}

const NetworkReading& OnlineSources::poll() {
    reading_.adapterOnline = false;
    reading_.adapterText.clear();
    reading_.ipText.clear();
    for (Registered& entry : sources_) {
        if (entry.isOn()) {
            pollOne(entry);
        } else {
            entry.lastCounters.reset();
            entry.wasUp = false;
        }
    }
    return reading_;
}

void OnlineSources::pollOne(Registered& entry) {
    const SourceReading& found = entry.source->poll();
    reading_.adapterOnline = reading_.adapterOnline || found.adapterOnline;
    appendListed(reading_.adapterText, found.adapterText);
    appendListed(reading_.ipText, found.ipText);
    const bool up = entry.source->isUp();
    // A source's last poll before it goes down still counts: a span ends with those bytes.
    if (found.counters) {
        // Growth needs an earlier reading; a source that was up at the last poll but is down now
        // still adds the bytes it moved up to this reading.
        if (entry.lastCounters && (up || entry.wasUp)) {
            reading_.counters.add(counterGrowth(*entry.lastCounters, *found.counters));
        }
        // The baseline moves even while the source is down, so bytes moved while it was down never
        // count later.
        entry.lastCounters = found.counters;
    }
    entry.wasUp = up;
}

bool OnlineSources::anyUp() const {
    return std::any_of(sources_.begin(), sources_.end(), [](const Registered& entry) {
        return entry.isOn() && entry.source->isUp();
    });
}

bool OnlineSources::spanIsRecorded() const {
    return alwaysRecord_.checked() ||
           std::any_of(sources_.begin(), sources_.end(), [](const Registered& entry) {
               return entry.isOn() && entry.source->isUp() && entry.source->spanRecordedByItself();
           });
}

}  // namespace kestro
