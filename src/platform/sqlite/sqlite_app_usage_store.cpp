/*
 * Stores per-application daily byte counts and per-connection counting marks in one SQLite file.
 * The constructor opens the file and, when it may write, creates a private file and both tables.
 * Any failure leaves no handle; after that, add and forget answer false and the reads return
 * empty. add() works in a single transaction: it adds byte counts onto existing
 * day-and-application rows and replaces the whole connection list, so both change together or
 * neither does. Errors are kept as text in failure_, each one overwriting the last.
 */
#include "platform/sqlite/sqlite_app_usage_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace kestro::sqlite {
namespace {

// How many milliseconds a call waits for another connection's lock before failing with a busy
// error.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS app_usage ("
    " day INTEGER NOT NULL,"
    " application TEXT NOT NULL,"
    " downloaded INTEGER NOT NULL,"
    " uploaded INTEGER NOT NULL,"
    " local_downloaded INTEGER NOT NULL,"
    " local_uploaded INTEGER NOT NULL,"
    " PRIMARY KEY (day, application)) WITHOUT ROWID";

constexpr const char* kCreateConnections =
    "CREATE TABLE IF NOT EXISTS counted_connections ("
    " cookie INTEGER PRIMARY KEY,"
    " received INTEGER NOT NULL,"
    " sent INTEGER NOT NULL,"
    " application TEXT NOT NULL)";

constexpr const char* kAddConnection = "INSERT INTO counted_connections VALUES (?1, ?2, ?3, ?4)";

constexpr const char* kReadConnections =
    "SELECT cookie, received, sent, application FROM counted_connections";

// A second write for the same day and application adds onto the stored row: 100 downloaded plus a
// new 40 leaves 140.
constexpr const char* kAddRow =
    "INSERT INTO app_usage VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
    " ON CONFLICT (day, application) DO UPDATE SET"
    " downloaded = downloaded + excluded.downloaded,"
    " uploaded = uploaded + excluded.uploaded,"
    " local_downloaded = local_downloaded + excluded.local_downloaded,"
    " local_uploaded = local_uploaded + excluded.local_uploaded";

constexpr const char* kReadRows =
    "SELECT day, application, downloaded, uploaded, local_downloaded, local_uploaded"
    " FROM app_usage ORDER BY day, application";

// A prepared statement, finalized when it goes.
class Statement {
  public:
    // When prepare fails, SQLite leaves statement_ null, which callers test through get();
    // finalizing a null statement does nothing.
    Statement(sqlite3* db, const char* sql) {
        sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go before the statement runs.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

// Runs `sql` once for each of `items`, its parameters bound by `bind`; false at the first run
// that fails.
template <typename Item, typename Bind>
bool runForEach(sqlite3* db, const char* sql, const std::vector<Item>& items, Bind bind) {
    Statement statement(db, sql);
    // A statement that did not prepare fails the whole run; with a prepared statement, an empty
    // item list counts as done.
    bool done = statement.get() != nullptr;
    for (auto item = items.begin(); done && item != items.end(); ++item) {
        bind(statement.get(), *item);
        // The reset is needed before the next item's values are bound and stepped. A step that
        // returns rows or fails stops the loop, and the items after it are not written.
        done = sqlite3_step(statement.get()) == SQLITE_DONE &&
               sqlite3_reset(statement.get()) == SQLITE_OK;
    }
    return done;
}

std::string textColumn(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // A NULL column reads as an empty string.
    return text != nullptr ? text : "";
}

// Runs the query `sql`, handing each row to `each`; false when it could not run to its end.
template <typename Each>
bool selectEach(sqlite3* db, const char* sql, Each each) {
    Statement select(db, sql);
    if (select.get() == nullptr) {
        return false;
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        each(select.get());
    }
    // Any end other than running out of rows, such as a busy or damaged database, reports failure;
    // rows already handed to `each` stay with the caller.
    return step == SQLITE_DONE;
}

// SQLite keeps byte counts as signed 64-bit integers; counts beyond that are held at its top.
sqlite3_int64 stored(std::uint64_t bytes) {
    constexpr std::uint64_t kTop = 0x7fffffffffffffffULL;
    // Counts above the largest signed 64-bit value are stored as that value, so a byte count never
    // turns negative on disk.
    return static_cast<sqlite3_int64>(bytes > kTop ? kTop : bytes);
}

std::uint64_t loaded(sqlite3_int64 value) {
    // A negative stored value loads as zero; stored() never writes one.
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

// A new file is made private before SQLite opens it; its log files take its permissions.
bool makePrivateFile(const std::string& path, std::string& why) {
    // O_CREAT without O_TRUNC leaves an existing file's contents and permissions alone. The 0600
    // mode applies only when the file is created, and O_NOFOLLOW refuses a symbolic link in its
    // place.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

SqliteAppUsageStore::SqliteAppUsageStore(const std::string& path, OpenMode mode) {
    // On any failure the handle is closed and cleared so isOpen() reports false; sqlite3_close
    // accepts a null handle.
    if (!open(path, mode)) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

SqliteAppUsageStore::~SqliteAppUsageStore() {
    sqlite3_close(db_);
}

bool SqliteAppUsageStore::open(const std::string& path, OpenMode mode) {
    if (mode == OpenMode::ReadWrite && !makePrivateFile(path, failure_)) {
        return false;
    }
    const int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOFOLLOW;
    // sqlite3_open_v2 usually returns a handle even when it fails, so fail() can read its message;
    // the handle stays null only when memory runs out.
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        return fail("cannot open " + path);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A read-only store creates nothing, so if the file lacks the tables, read() and
    // countedConnections() fail.
    if (mode == OpenMode::ReadOnly) {
        return true;
    }
    // Forgotten rows are overwritten on disk, not left in free pages.
    return execute("PRAGMA journal_mode = WAL") && execute("PRAGMA synchronous = NORMAL") &&
           execute("PRAGMA secure_delete = ON") && execute(kCreateTable) &&
           execute(kCreateConnections);
}

bool SqliteAppUsageStore::fail(const std::string& what) {
    failure_ = what + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
    return false;
}

bool SqliteAppUsageStore::execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail(std::string("cannot run \"") + sql + "\"");
    }
    return true;
}

bool SqliteAppUsageStore::add(const std::vector<AppDayUsage>& rows,
                              const std::vector<CountedConnection>& connections) {
    // BEGIN IMMEDIATE takes the write lock at once, so a busy database fails here, after the busy
    // timeout, and not partway through the writes.
    if (db_ == nullptr || !execute("BEGIN IMMEDIATE")) {
        return false;
    }
    if (!addRows(rows) || !keepConnections(connections)) {
        // The message is taken before ROLLBACK, so it describes the failing statement and not the
        // rollback.
        fail("cannot add the usage per application");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return execute("COMMIT");
}

bool SqliteAppUsageStore::addRows(const std::vector<AppDayUsage>& rows) {
    return runForEach(db_, kAddRow, rows, [](sqlite3_stmt* s, const AppDayUsage& row) {
        sqlite3_bind_int64(s, 1, row.key.day);
        bindText(s, 2, row.key.application);
        sqlite3_bind_int64(s, 3, stored(row.traffic.downloaded));
        sqlite3_bind_int64(s, 4, stored(row.traffic.uploaded));
        sqlite3_bind_int64(s, 5, stored(row.traffic.localDownloaded));
        sqlite3_bind_int64(s, 6, stored(row.traffic.localUploaded));
    });
}

// The cookie is kept with its 64 bits as they are (SQLite's integers are signed).
bool SqliteAppUsageStore::keepConnections(const std::vector<CountedConnection>& connections) {
    // The connection table is emptied and refilled on each write, so after a successful add it
    // holds exactly the connections that call passed in.
    return execute("DELETE FROM counted_connections") &&
           runForEach(db_, kAddConnection, connections,
                      [](sqlite3_stmt* s, const CountedConnection& connection) {
                          // A cookie of 2^64 − 1 is stored as −1; the unsigned cast in
                          // countedConnections reads it back as 2^64 − 1.
                          sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(connection.cookie));
                          sqlite3_bind_int64(s, 2, stored(connection.received));
                          sqlite3_bind_int64(s, 3, stored(connection.sent));
                          bindText(s, 4, connection.application);
                      });
}

std::vector<AppDayUsage> SqliteAppUsageStore::read() {
    std::vector<AppDayUsage> rows;
    const auto each = [&rows](sqlite3_stmt* s) {
        rows.push_back({{sqlite3_column_int64(s, 0), textColumn(s, 1)},
                        {loaded(sqlite3_column_int64(s, 2)), loaded(sqlite3_column_int64(s, 3)),
                         loaded(sqlite3_column_int64(s, 4)), loaded(sqlite3_column_int64(s, 5))}});
    };
    // Without a handle the result is empty and failure_ is left as it was. When the query fails
    // partway, the rows read before the failure are still returned.
    if (db_ != nullptr && !selectEach(db_, kReadRows, each)) {
        fail("cannot read the usage per application");
    }
    return rows;
}

std::vector<CountedConnection> SqliteAppUsageStore::countedConnections() {
    std::vector<CountedConnection> connections;
    const auto each = [&connections](sqlite3_stmt* s) {
        connections.push_back({static_cast<std::uint64_t>(sqlite3_column_int64(s, 0)),
                               loaded(sqlite3_column_int64(s, 1)),
                               loaded(sqlite3_column_int64(s, 2)), textColumn(s, 3)});
    };
    if (db_ != nullptr && !selectEach(db_, kReadConnections, each)) {
        fail("cannot read the counted connections");
    }
    return connections;
}

bool SqliteAppUsageStore::forget() {
    // Only the daily rows are deleted; the counted connections stay.
    return db_ != nullptr && execute("DELETE FROM app_usage");
}

}  // namespace kestro::sqlite
