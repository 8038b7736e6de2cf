#pragma once
// The registered kinds of "online" and the answers the tick needs of them together: is any
// source up, may its span be recorded, and what the up sources counted. A source is polled
// only while its switch (the watch mode, an option) is on.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/net/network_reading.h"
#include "core/net/online_source.h"
#include "core/settings/check_box.h"

namespace kestro {

class OnlineSources {
  public:
    using Switch = std::function<bool()>;

    // "Always record data for all": a span is recorded whichever source is up.
    explicit OnlineSources(const CheckBox& alwaysRecord) : alwaysRecord_(alwaysRecord) {}

    void add(OnlineSource& source, Switch isOn);

    // Polls the switched-on sources. Their adapters and addresses are joined; the counters
    // grow by what the interfaces of the sources that are up (or were up until now) moved.
    const NetworkReading& poll();
    const NetworkReading& reading() const { return reading_; }

    bool anyUp() const;
    // An up source records its own spans, or the always-record rule holds.
    bool spanIsRecorded() const;

  private:
    struct Registered {
        OnlineSource* source;
        Switch isOn;
        std::optional<Usage> lastCounters;
        bool wasUp = false;
    };
    void pollOne(Registered& entry);

    const CheckBox& alwaysRecord_;
    std::vector<Registered> sources_;
    NetworkReading reading_;
};

}  // namespace kestro
