// The machine's wall clock against the system's own local time, and its following a change of
// the time zone although it converts only once a second.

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

LocalDateTime systemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::tzset();
    ::localtime_r(&now, &local);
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

  private:
    std::optional<std::string> old_;
};

// Reads the clock and the system's time in the same second (tries again across a change of
// second).
std::pair<LocalDateTime, LocalDateTime> readTogether(const SystemClock& clock) {
    for (;;) {
        const LocalDateTime before = systemLocalTime();
        const LocalDateTime read = clock.now();
        if (systemLocalTime() == before) {
            return {read, before};
        }
    }
}

TEST(SystemClock, ReadsTheLocalTimeOfTheSystem) {
    const TimeZone zone("UTC0");
    const SystemClock clock;
    const auto [read, system] = readTogether(clock);
    EXPECT_EQ(read, system);
    const auto [again, systemAgain] = readTogether(clock);
    EXPECT_EQ(again, systemAgain);  // a second reading in the same second comes from the cache
}

TEST(SystemClock, FollowsAChangeOfTheTimeZoneFromTheNextSecond) {
    const TimeZone zone("UTC0");
    const SystemClock clock;
    const auto [inUtc, systemInUtc] = readTogether(clock);
    ASSERT_EQ(inUtc, systemInUtc);
    TimeZone::set("IST-5:30");  // half an hour off, so that minutes move too
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const auto [inIndia, systemInIndia] = readTogether(clock);
    EXPECT_EQ(inIndia, systemInIndia);
    const int shift = (minutesOfDay(inIndia) - minutesOfDay(inUtc) + 24 * 60) % (24 * 60);
    EXPECT_GE(shift, 5 * 60 + 30);
    EXPECT_LE(shift, 5 * 60 + 31);
}

}  // namespace
}  // namespace kestro::platform
