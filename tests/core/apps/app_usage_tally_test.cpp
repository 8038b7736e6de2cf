/*
 * Checks AppUsageTally, which turns repeated socket samples into per-day, per-application byte
 * rows. It counts each connection's growth since it was last seen, keyed by cookie. Open sockets
 * carry the owning application, while closing notices arrive without one. pending and
 * forgetPending hand out and clear the rows while known connections stay known. otherTraffic
 * splits off what the adapter saw beyond the applications.
 */
#include "core/apps/app_usage_tally.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

constexpr std::int64_t kMonday = 20000;
constexpr std::int64_t kTuesday = kMonday + 1;

// Builds one socket's counters, reaching the Internet unless another scope is given.
SocketCounters socket(std::uint64_t cookie, std::uint64_t received, std::uint64_t sent,
                      const std::string& application, PeerScope scope = PeerScope::Internet) {
    return {.cookie = cookie,
            .received = received,
            .sent = sent,
            .scope = scope,
            .application = application};
}

AppDayUsage usage(std::int64_t day, const std::string& application, std::uint64_t down,
                  std::uint64_t up, std::uint64_t localDown = 0, std::uint64_t localUp = 0) {
    return {{day, application}, {down, up, localDown, localUp}};
}

// One sample: sockets still open, then closing notices.
SocketSample look(std::vector<SocketCounters> open, std::vector<SocketCounters> closed = {}) {
    SocketSample sample;
    sample.open = std::move(open);
    sample.closed = std::move(closed);
    return sample;
}

using Rows = std::vector<AppDayUsage>;

// Returns the rows waiting to be stored and clears them, as a caller storing them would.
Rows take(AppUsageTally& tally) {
    Rows rows = tally.pending();
    tally.forgetPending();
    return rows;
}

TEST(AppUsageTally, FirstLookCountsWholeCountersOnce) {
    AppUsageTally tally;
    tally.add(look({socket(1, 500, 40, "curl")}), kMonday);
    EXPECT_EQ(take(tally), (Rows{usage(kMonday, "curl", 500, 40)}));
    // The same counters again have grown by nothing, so no row is added.
    tally.add(look({socket(1, 500, 40, "curl")}), kMonday);
    EXPECT_EQ(take(tally), Rows{});
}

TEST(AppUsageTally, LaterLooksCountGrowthSinceLastLook) {
    AppUsageTally tally;
    tally.add(look({socket(1, 500, 40, "curl")}), kMonday);
    tally.add(look({socket(1, 800, 100, "curl")}), kMonday);
    tally.add(look({socket(1, 1000, 100, "curl")}), kTuesday);
    // Monday counts 500 and then 300 more, 800 in all. Tuesday counts only the 200 received since,
    // with nothing more sent.
    EXPECT_EQ(take(tally),
              (Rows{usage(kMonday, "curl", 800, 100), usage(kTuesday, "curl", 200, 0)}));
}

TEST(AppUsageTally, ConnectionsOfOneApplicationAddUp) {
    AppUsageTally tally;
    tally.add(look({socket(1, 10, 1, "mail"), socket(2, 20, 2, "mail"), socket(3, 5, 5, "web")}),
              kMonday);
    EXPECT_EQ(take(tally), (Rows{usage(kMonday, "mail", 30, 3), usage(kMonday, "web", 5, 5)}));
}

// The last look saw 100 and 10, so the closing adds 250 and 2 to sync, and the cookie is then
// forgotten.
TEST(AppUsageTally, ClosedConnectionCountsItsFinalBytesUnderTheNameItWasSeenWith) {
    AppUsageTally tally;
    tally.add(look({socket(7, 100, 10, "sync")}), kMonday);
    take(tally);
    // The notice carries no owner: the process is gone by then.
    tally.add(look({}, {socket(7, 350, 12, "")}), kMonday);
    EXPECT_EQ(take(tally), (Rows{usage(kMonday, "sync", 250, 2)}));
    EXPECT_EQ(tally.knownConnections(), 0u);
}

TEST(AppUsageTally, ConnectionClosedBeforeSeenCountsWholeUnderItsOwnRow) {
    AppUsageTally tally;
    tally.add(look({}, {socket(9, 64, 32, "")}), kMonday);
    EXPECT_EQ(take(tally), (Rows{usage(kMonday, kClosedBeforeSeen, 64, 32)}));
}

TEST(AppUsageTally, ConnectionSeenOpenAndClosedInOneLookCountsOnce) {
    AppUsageTally tally;
    // The open entry gives the owner and the notice gives the final 120, counted once rather than
    // as 100 plus 120.
    tally.add(look({socket(4, 100, 0, "dl")}, {socket(4, 120, 0, "")}), kMonday);
    EXPECT_EQ(take(tally), (Rows{usage(kMonday, "dl", 120, 0)}));
}

// The kernel's notice of a closing comes a moment after the socket has left the dump: the
// connection stays known through one look without it, and is forgotten after two.
struct LateNoticeCase {
    const char* name;
    int looksWithoutIt;
    Rows counted;  // from its notice of 150 bytes received, when it had been seen at 100
};

class LateNotice : public ::testing::TestWithParam<LateNoticeCase> {};

// The one-look-late 50 is the notice's 150 less the 100 last seen. Either way the cookie is
// forgotten afterwards.
TEST_P(LateNotice, CountsWhatTheConnectionWasNotCountedFor) {
    const LateNoticeCase& c = GetParam();
    AppUsageTally tally;
    tally.add(look({socket(5, 100, 0, "dl")}), kMonday);
    for (int i = 0; i < c.looksWithoutIt; ++i) {
        tally.add(look({}), kMonday);
    }
    take(tally);
    tally.add(look({}, {socket(5, 150, 0, "")}), kMonday);
    EXPECT_EQ(take(tally), c.counted);
    EXPECT_EQ(tally.knownConnections(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, LateNotice,
    ::testing::Values(LateNoticeCase{"OneLookLate", 1, {usage(kMonday, "dl", 50, 0)}},
                      // Its last bytes are not known: a notice later still is of a connection
                      // never seen.
                      LateNoticeCase{
                          "TwoLooksLate", 2, {usage(kMonday, kClosedBeforeSeen, 150, 0)}}),
    [](const auto& row) { return std::string(row.param.name); });

// Loopback sockets neither add rows nor become known, whether open or closed.
TEST(AppUsageTally, LoopbackIsNeverCounted) {
    AppUsageTally tally;
    tally.add(look({socket(1, 900, 900, "db", PeerScope::Loopback)},
                   {socket(2, 50, 50, "", PeerScope::Loopback)}),
              kMonday);
    EXPECT_FALSE(tally.hasPending());
    EXPECT_EQ(tally.knownConnections(), 0u);
}

TEST(AppUsageTally, LocalNetworkPartIsKeptApart) {
    AppUsageTally tally;
    tally.add(look({socket(1, 100, 10, "nas", PeerScope::Local),
                    socket(2, 40, 4, "nas", PeerScope::Internet)}),
              kMonday);
    // Local bytes count in the totals too: 140 received is 100 local plus 40 from the Internet,
    // with 100 and 10 also kept as the local part.
    EXPECT_EQ(take(tally), (Rows{usage(kMonday, "nas", 140, 14, 100, 10)}));
}

TEST(AppUsageTally, ConnectionWithoutOwnerIsLeftToOtherTraffic) {
    AppUsageTally tally;
    tally.add(look({socket(1, 100, 10, "")}), kMonday);
    // An unowned connection adds no row, yet it is remembered with its counters.
    EXPECT_FALSE(tally.hasPending());
    // Its closing notice does not count it either: it was seen, without an owner.
    tally.add(look({}, {socket(1, 200, 20, "")}), kMonday);
    EXPECT_FALSE(tally.hasPending());
}

TEST(AppUsageTally, OwnerFoundLaterCountsOnlyWhatFollows) {
    AppUsageTally tally;
    tally.add(look({socket(1, 100, 10, "")}), kMonday);
    tally.add(look({socket(1, 130, 10, "late")}), kMonday);
    // The unowned look set the baseline at 100 and 10, so the owner gets only the 30 received
    // since.
    EXPECT_EQ(take(tally), (Rows{usage(kMonday, "late", 30, 0)}));
}

TEST(AppUsageTally, ForgetPendingKeepsConnectionsKnown) {
    AppUsageTally tally;
    tally.add(look({socket(1, 100, 10, "web")}), kMonday);
    tally.forgetPending();
    tally.add(look({socket(1, 110, 10, "web")}), kMonday);
    // The cookie is still known after the pending rows are dropped, so only the 10 received
    // afterwards is counted.
    EXPECT_EQ(take(tally), (Rows{usage(kMonday, "web", 10, 0)}));
}

struct OtherCase {
    const char* name;
    std::uint64_t adapterDown, adapterUp;
    AppTraffic attributed;
    AppTraffic other;
};

class OtherTraffic : public ::testing::TestWithParam<OtherCase> {};

TEST_P(OtherTraffic, Day) {
    const OtherCase& c = GetParam();
    EXPECT_EQ(otherTraffic(c.adapterDown, c.adapterUp, c.attributed), c.other);
}

// In Remainder, 1000 less 600 leaves 400 and 300 less 100 leaves 200. The attributed local parts
// are not subtracted again, and Other traffic has no local part.
INSTANTIATE_TEST_SUITE_P(
    Days, OtherTraffic,
    ::testing::Values(OtherCase{"Remainder", 1000, 300, {600, 100, 50, 5}, {400, 200, 0, 0}},
                      OtherCase{"AllAttributed", 1000, 300, {1000, 300, 0, 0}, {0, 0, 0, 0}},
                      // Connections counted before the span began, or on a day the adapter
                      // was not ticked, can exceed the adapter: never below zero.
                      OtherCase{
                          "AttributedAboveAdapter", 100, 300, {600, 100, 0, 0}, {0, 200, 0, 0}},
                      OtherCase{"NothingAttributed", 5, 6, {}, {5, 6, 0, 0}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kestro
