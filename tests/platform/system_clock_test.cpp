// The machine's wall clock against the local time of a zone with a fixed offset, and its
// following a change of the time zone although it converts only once a second and looks at
// the zone only now and then.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "platform/common/system_clock.h"

namespace kestro::platform {
namespace {

int minutesOfDay(const LocalDateTime& t) {
    return t.hour * 60 + t.minute;
}

constexpr std::time_t kUtc = 0;
constexpr std::time_t kIndia = (5 * 60 + 30) * 60;  // half an hour off, so that minutes move too

// Worked out from universal time, without the C library's time-zone state, which the clock
// must set up itself.
LocalDateTime localTimeAt(std::time_t offset) {
    const std::time_t now = std::time(nullptr) + offset;
    std::tm local{};
    ::gmtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Sets TZ for one test and puts back what was there.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        set(zone);
    }
    ~TimeZone() { old_ ? set(old_->c_str()) : (::unsetenv("TZ"), ::tzset()); }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

    static void set(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // As a program sees a new zone: nothing in it has asked for the zone since.
    static void change(const char* zone) { ::setenv("TZ", zone, 1); }

  private:
    std::optional<std::string> old_;
};

// Reads the clock and the zone's time in the same second (tries again across a change of
// second).
std::pair<LocalDateTime, LocalDateTime> readTogether(const SystemClock& clock, std::time_t offset) {
    for (;;) {
        const LocalDateTime before = localTimeAt(offset);
        const LocalDateTime read = clock.now();
        if (localTimeAt(offset) == before) {
            return {read, before};
        }
    }
}

TEST(SystemClock, ReadsTheLocalTimeOfTheSystem) {
    const TimeZone zone("UTC0");
    const SystemClock clock;
    const auto [read, system] = readTogether(clock, kUtc);
    EXPECT_EQ(read, system);
    const auto [again, systemAgain] = readTogether(clock, kUtc);
    EXPECT_EQ(again, systemAgain);  // a second reading in the same second comes from the cache
}

TEST(SystemClock, FollowsAChangeOfTheTimeZoneAtItsNextLook) {
    const TimeZone zone("UTC0");
    const SystemClock clock(1);  // looks at the zone every second
    const auto [inUtc, systemInUtc] = readTogether(clock, kUtc);
    ASSERT_EQ(inUtc, systemInUtc);
    TimeZone::change("IST-5:30");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const auto [inIndia, systemInIndia] = readTogether(clock, kIndia);
    EXPECT_EQ(inIndia, systemInIndia);
    const int shift = (minutesOfDay(inIndia) - minutesOfDay(inUtc) + 24 * 60) % (24 * 60);
    EXPECT_GE(shift, 5 * 60 + 30);
    EXPECT_LE(shift, 5 * 60 + 31);
}

}  // namespace
}  // namespace kestro::platform
