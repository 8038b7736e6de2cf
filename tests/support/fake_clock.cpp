/*
 * Moves the fake clock's stored date and time by a signed number of seconds, going through whole
 * calendar days so that month ends, leap days and year changes come out right.
 */
#include "fake_clock.h"

#include <chrono>

namespace kestro::test {

void FakeClock::advanceSeconds(long seconds) {
    using namespace std::chrono;
    const sys_days day = year_month_day{year{now_.year}, month{static_cast<unsigned>(now_.month)},
                                        std::chrono::day{static_cast<unsigned>(now_.day)}};
    const auto t = day + hours{now_.hour} + minutes{now_.minute} +
                   std::chrono::seconds{now_.second} + std::chrono::seconds{seconds};
    // floor, not truncation, keeps negative moves right: 2024-03-01 00:00:10 moved by -20 seconds
    // lands on 2024-02-29 23:59:50.
    const sys_days newDay = floor<days>(t);
    const year_month_day ymd{newDay};
    const hh_mm_ss<std::chrono::seconds> hms{t - newDay};
    now_ = {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count())};
}

}  // namespace kestro::test
