#pragma once
// The local wall clock of the machine.

#include "core/ports/clock.h"

namespace kestro::platform {

class SystemClock final : public Clock {
  public:
    LocalDateTime now() const override;
};

}  // namespace kestro::platform
