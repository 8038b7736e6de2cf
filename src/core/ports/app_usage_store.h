#pragma once
// Where the bytes per application per day of one billing period are kept.

#include <string>
#include <vector>

#include "core/apps/app_traffic.h"

namespace kestro {

class AppUsageStore {
  public:
    virtual ~AppUsageStore() = default;
    // Adds `rows` to what is kept, day and application by day and application, and keeps
    // `connections` in place of the connections kept before, all or none; false when they
    // could not be written (`failure` says why).
    virtual bool add(const std::vector<AppDayUsage>& rows,
                     const std::vector<CountedConnection>& connections) = 0;
    // Everything kept, in (day, application) order.
    virtual std::vector<AppDayUsage> read() = 0;
    // The connections kept by the last add.
    virtual std::vector<CountedConnection> countedConnections() = 0;
    // Drops the rows kept (the connections stay: their bytes so far were counted).
    virtual bool forget() = 0;
    virtual const std::string& failure() const = 0;
};

}  // namespace kestro
