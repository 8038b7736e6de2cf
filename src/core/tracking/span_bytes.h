#pragma once
// The bytes a span moved, from the running counters of the watched interface. The counters are
// remembered when the span opens (and at a reset); every poll adds what they grew by. A
// counter that goes down means the interface was reset (a new connection): the span goes on
// from the new counter, never adding a wrap of 4 GiB. What a full record took away stays in
// the span's totals.

#include <cstdint>

namespace kestro {

class SpanBytes {
  public:
    // Starts counting from these counter values.
    void restart(std::uint64_t downloadedCounter, std::uint64_t uploadedCounter);
    void update(std::uint64_t downloadedCounter, std::uint64_t uploadedCounter);

    // What the current record holds, up to kFieldMax.
    std::uint64_t received() const { return received_.total; }
    std::uint64_t sent() const { return sent_.total; }
    // All the span moved, across all its records.
    std::uint64_t spanReceived() const { return receivedBefore_ + received_.total; }
    std::uint64_t spanSent() const { return sentBefore_ + sent_.total; }
    // A record's byte field holds at most this much.
    static constexpr std::uint64_t kFieldMax = 0xFFFFFFFFull;
    bool overflowsRecord() const { return received() > kFieldMax || sent() > kFieldMax; }
    // Takes what fits into one record away, leaving the rest as the start of the next span.
    void carryOverflow();

  private:
    struct Counter {
        std::uint64_t last = 0;
        std::uint64_t total = 0;
        void update(std::uint64_t now) {
            total += now >= last ? now - last : now;
            last = now;
        }
    };
    Counter received_;
    Counter sent_;
    std::uint64_t receivedBefore_ = 0;  // what earlier records of the span hold
    std::uint64_t sentBefore_ = 0;
};

}  // namespace kestro
