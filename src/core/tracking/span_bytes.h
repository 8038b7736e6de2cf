#pragma once
// The bytes a span moved, from the running counters of the watched interface. The counters are
// remembered when the span opens (and at a reset); every poll adds what they grew by. A
// counter that goes down means the interface was reset (a new connection): the span goes on
// from the new counter, never adding a wrap of 4 GiB. What a full record took away stays in
// the span's totals.

#include <cstdint>

#include "core/ports/usage.h"

namespace kestro {

class SpanBytes {
  public:
    // Starts counting from these counter values.
    void restart(const Usage& counters);
    void update(const Usage& counters);

    // What the current record holds, up to kFieldMax.
    std::uint64_t received() const { return record_.downloaded; }
    std::uint64_t sent() const { return record_.uploaded; }
    // All the span moved, across all its records.
    std::uint64_t spanReceived() const { return before_.downloaded + record_.downloaded; }
    std::uint64_t spanSent() const { return before_.uploaded + record_.uploaded; }
    // A record's byte field holds at most this much.
    static constexpr std::uint64_t kFieldMax = 0xFFFFFFFFull;
    bool overflowsRecord() const { return received() > kFieldMax || sent() > kFieldMax; }
    // Takes what fits into one record away, leaving the rest as the start of the next span.
    void carryOverflow();

  private:
    Usage last_;    // the counters at the last update
    Usage record_;  // what the current record holds
    Usage before_;  // what earlier records of the span hold
};

}  // namespace kestro
