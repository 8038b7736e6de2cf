#pragma once
// A settable clock for tests: set it, or move it on by seconds (across days, months and years).

#include "core/ports/clock.h"

namespace kestro::test {

class FakeClock final : public Clock {
  public:
    explicit FakeClock(LocalDateTime start = {2024, 3, 5, 10, 0, 0}) : now_(start) {}
    LocalDateTime now() const override { return now_; }
    void set(LocalDateTime t) { now_ = t; }
    void advanceSeconds(long seconds);
    void advanceDays(long days) { advanceSeconds(days * 86400L); }

  private:
    LocalDateTime now_;
};

}  // namespace kestro::test
