#pragma once
// Where the bytes per application per day of one billing period are kept.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ports/app_traffic.h"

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

// Opens the store kept in the file at a path (to be written or only read, as the opener was
// made), or answers none.
using AppUsageStoreOpener = std::function<std::unique_ptr<AppUsageStore>(const std::string& path)>;

}  // namespace kestro
