#pragma once
// Where the bytes per application per day of one billing period are kept.

#include <string>
#include <vector>

#include "core/ports/app_traffic.h"

namespace kestro {

class AppUsageStore {
  public:
    virtual ~AppUsageStore() = default;
    // Adds `rows` to what is kept, day and application by day and application, all or none;
    // false when they could not be written (`failure` says why).
    virtual bool add(const std::vector<AppDayUsage>& rows) = 0;
    // Everything kept, in (day, application) order.
    virtual std::vector<AppDayUsage> read() = 0;
    // Drops everything kept.
    virtual bool forget() = 0;
    virtual const std::string& failure() const = 0;
};

}  // namespace kestro
