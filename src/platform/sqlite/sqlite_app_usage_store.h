#pragma once
// The bytes per application per day of one billing period in an SQLite file of their own
// (write-ahead log, private to the user): one row per day and application, added to in one
// transaction per write, which also replaces how far each open connection was counted.

#include <memory>
#include <string>

#include "core/ports/app_usage_store.h"

struct sqlite3;

namespace kestro::sqlite {

enum class OpenMode { ReadWrite, ReadOnly };

class SqliteAppUsageStore final : public AppUsageStore {
  public:
    // Opens the file, making it (0600) with its table when it is missing and `mode` writes.
    SqliteAppUsageStore(const std::string& path, OpenMode mode);
    ~SqliteAppUsageStore() override;
    SqliteAppUsageStore(const SqliteAppUsageStore&) = delete;
    SqliteAppUsageStore& operator=(const SqliteAppUsageStore&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    bool add(const std::vector<AppDayUsage>& rows,
             const std::vector<CountedConnection>& connections) override;
    std::vector<AppDayUsage> read() override;
    std::vector<CountedConnection> countedConnections() override;
    bool forget() override;
    const std::string& failure() const override { return failure_; }

  private:
    bool open(const std::string& path, OpenMode mode);
    bool execute(const char* sql);
    bool addRows(const std::vector<AppDayUsage>& rows);
    bool keepConnections(const std::vector<CountedConnection>& connections);
    bool fail(const std::string& what);

    sqlite3* db_ = nullptr;
    std::string failure_;
};

}  // namespace kestro::sqlite
