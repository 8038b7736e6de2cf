/*
 * Drives AppHistory against an in-memory file system and a store factory that hands back a
 * KeptStore with fixed rows or a failure message. The fixture builds a two-day period. The tests
 * check that showing that period opens the per-application file next to the period file, lists the
 * day choices and ranks bars by bytes with Other traffic last. They also check that it reports why
 * nothing is shown when the file is absent or unreadable.
 */
#include "core/apps/app_history.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/ports/locale_format.h"
#include "memory_file_system.h"

namespace kestro {
namespace {

constexpr std::int64_t kFirstDay = 20000;  // 2024/10/04
constexpr std::int64_t kSecondDay = kFirstDay + 1;
using Rows = std::vector<AppDayUsage>;

// Builds one row keyed by day and application; the local uploaded figure is always zero.
AppDayUsage usage(std::int64_t day, const std::string& application, std::uint64_t down,
                  std::uint64_t up, std::uint64_t localDown = 0) {
    return {{day, application}, {down, up, localDown, 0}};
}

// A kept usage per application as a store gives it, or its failure.
class KeptStore final : public AppUsageStore {
  public:
    KeptStore(Rows rows, std::string failure)
        : rows_(std::move(rows)), failure_(std::move(failure)) {}
    // Writing and forgetting always fail and no counted connections are given, so these tests
    // exercise reading only.
    bool add(const Rows&, const std::vector<CountedConnection>&) override { return false; }
    Rows read() override { return rows_; }
    std::vector<CountedConnection> countedConnections() override { return {}; }
    bool forget() override { return false; }
    const std::string& failure() const override { return failure_; }

  private:
    Rows rows_;
    std::string failure_;
};

struct AppHistoryFixture {
    explicit AppHistoryFixture(Rows rows, std::string failure = {}) {
        // An empty file at this path is what makes usage count as kept; removing it yields the
        // "nothing kept" status.
        files.putFile("/kestro/home.apps.db", {});
        period.path = "/kestro/home.kst";
        // The figures trace as seconds, downloaded and uploaded: 600 s with 900 down and 60 up,
        // then 60 s with 40 down and 4 up. That gives the period 940 down and 64 up on the
        // adapter.
        period.usage.addSpan("2024/10/04, 10:00:00 am", "2024/10/04, 10:10:00 am", {600, 900, 60});
        period.usage.addSpan("2024/10/05, 09:00:00 am", "2024/10/05, 09:01:00 am", {60, 40, 4});
        // The factory captures this to record every path it is asked to open, and copies rows and
        // failure so each store it makes holds the same data.
        history.emplace(files, locale, [rows, failure, this](const std::string& path) {
            opened.push_back(path);
            return std::make_unique<KeptStore>(rows, failure);
        });
    }
    test::MemoryFileSystem files;
    StoredFormLocale locale;
    PeriodHistory period;
    std::vector<std::string> opened;
    // Held in an optional so it can be built in the constructor body, once files and locale exist.
    std::optional<AppHistory> history;
};

TEST(AppHistory, ThePeriodAndEachDayListApplicationsByBytesWithOtherTrafficLast) {
    AppHistoryFixture f({usage(kFirstDay, "mail", 100, 0), usage(kFirstDay, "web", 500, 20, 300),
                         usage(kSecondDay, "mail", 40, 4)});
    f.history->show(f.period);
    EXPECT_EQ(f.opened, std::vector<std::string>{"/kestro/home.apps.db"});
    EXPECT_EQ(f.history->dayChoices(),
              (std::vector<std::string>{"Whole period", "2024/10/04", "2024/10/05"}));
    // Whole-period bars carry day 0. Other traffic is the adapter's 940 down and 64 up less the
    // applications' 640 and 24, which leaves 300 and 40.
    EXPECT_EQ(f.history->bars(), (Rows{usage(0, "web", 500, 20, 300), usage(0, "mail", 140, 4),
                                       usage(0, kOtherTraffic, 300, 40)}));
    // Index 2 picks the second day, because index 0 is Whole period.
    f.history->chooseDay(2);
    EXPECT_EQ(f.history->bars(), (Rows{usage(kSecondDay, "mail", 40, 4)}))
        << "a day the applications account for whole has no Other traffic";
    EXPECT_EQ(f.history->csv(),
              "date,application,downloaded,uploaded,local_downloaded,local_uploaded\n"
              "2024/10/05,mail,40,4,0,0\n");
    f.history->chooseDay(0);
    EXPECT_EQ(f.history->figuresText(0),
              "web: downloaded 500.00 B, uploaded 20.00 B; in the local network: downloaded "
              "300.00 B, uploaded 0.00 B");
    EXPECT_EQ(f.history->figuresText(1), "mail: downloaded 140.00 B, uploaded 4.00 B");
    // An index past the last bar gives empty text, and a show that succeeded leaves the status
    // empty.
    EXPECT_EQ(f.history->figuresText(3), "");
    EXPECT_EQ(f.history->statusText(), "");
}

TEST(AppHistory, SaysWhyNothingIsShown) {
    struct Row {
        const char* what;
        bool kept;
        std::string failure;
        std::string status;
    };
    // In the unreadable row, the store's failure text follows the per-application file path.
    const Row rows[] = {
        {"nothing kept", false, "", "No usage per application is kept for this period."},
        {"unreadable", true, "file is not a database",
         "The usage per application in /kestro/home.apps.db could not be read: file is not a "
         "database"},
    };
    for (const Row& row : rows) {
        AppHistoryFixture f({usage(kFirstDay, "web", 5, 5)}, row.failure);
        if (!row.kept) {
            f.files.removeFile("/kestro/home.apps.db");
        }
        f.history->show(f.period);
        EXPECT_EQ(f.history->statusText(), row.status) << row.what;
        EXPECT_EQ(f.history->bars(), Rows{}) << row.what;
        EXPECT_EQ(f.history->dayChoices(), std::vector<std::string>{"Whole period"}) << row.what;
    }
}

}  // namespace
}  // namespace kestro
