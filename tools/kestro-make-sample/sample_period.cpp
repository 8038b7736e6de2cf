/*
 * Builds personal-file records for the sample tool and writes them to a stream as encoded bytes,
 * one record after another. samplePeriod returns a fixed list, which writeRecords then puts out.
 * writeLongPeriod makes a header and then spans day by day, putting each one as soon as it is
 * made. Span stamps come from LocalDateTime values through formatStamp.
 */
#include "sample_period.h"

#include "core/ports/clock.h"
#include "core/store/stamp.h"

namespace kestro::sample {

namespace {

ProfileRecord spanBetween(const LocalDateTime& start, const LocalDateTime& end,
                          std::int32_t counted, std::uint32_t down, std::uint32_t up) {
    return makeSpanRecord(down, up, formatStamp(start), formatStamp(end), counted);
}

// Moves the date one day and keeps the time. For example, 2000/01/31 gives 2000/02/01 because day
// 32 is invalid, and 2000/12/31 gives 2001/01/01.
LocalDateTime nextDay(LocalDateTime t) {
    if (isValidDate(t.year, t.month, t.day + 1)) {
        ++t.day;
    } else if (t.month < 12) {
        t = {t.year, t.month + 1, 1, t.hour, t.minute, t.second};
    } else {
        t = {t.year + 1, 1, 1, t.hour, t.minute, t.second};
    }
    return t;
}

void put(std::ostream& out, const ProfileRecord& record) {
    const RecordBytes bytes = encodeRecord(record);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Span i of a long period: twenty spans a day, each inside its own hour.
ProfileRecord longPeriodSpan(const LocalDateTime& day, std::uint64_t i) {
    // The start minute is at most 14 and counted at most 44, so the end minute is at most 58 and
    // the span stays within its hour. For example, i = 44 starts at minute 8 and ends at minute
    // 52.
    const auto hour = static_cast<int>(i % 20);
    const auto counted = static_cast<std::int32_t>(i % 45);
    LocalDateTime start = day;
    start.hour = hour;
    start.minute = static_cast<int>((i * 7) % 15);
    start.second = static_cast<int>((i * 13) % 60);
    LocalDateTime end = start;
    end.minute += counted;
    end.second = static_cast<int>((i * 29) % 60);
    // i is 64-bit, so the products cannot wrap. The remainders keep downloaded under 50,000,000
    // and uploaded under 5,000,000.
    const auto down = static_cast<std::uint32_t>((i * 2654435761u) % 50'000'000u);
    const auto up = static_cast<std::uint32_t>((i * 40503u) % 5'000'000u);
    return spanBetween(start, end, counted, down, up);
}

}  // namespace

std::vector<ProfileRecord> samplePeriod() {
    return {
        makeHeaderRecord("2024/11/05", "2024/12/05", 5, 4),
        spanBetween({2024, 11, 5, 21, 59, 30}, {2024, 11, 5, 23, 15, 45}, 76, 512, 2048),
        spanBetween({2024, 11, 12, 23, 59, 50}, {2024, 11, 13, 0, 0, 10}, 1, 1536, 1000),
        spanBetween({2024, 11, 20, 15, 10, 40}, {2024, 11, 20, 14, 55, 5}, 4, 4194304, 524288),
        spanBetween({2024, 12, 1, 20, 0, 0}, {2024, 12, 1, 23, 30, 15}, 210, 3221225472u,
                    157286400),
        spanBetween({2024, 12, 2, 8, 15, 20}, {2024, 12, 2, 10, 45, 0}, 150, 2147483648u, 10485760),
        spanBetween({2024, 12, 3, 7, 15, 5}, {2024, 12, 3, 7, 15, 50}, 0, 1000, 0),
    };
}

// Spans 0 to 19 fall on 2000/01/01, spans 20 to 39 on 2000/01/02, and so on. nextDay carries the
// day across month and year ends.
void writeLongPeriod(std::ostream& out, std::uint64_t spans) {
    put(out, makeHeaderRecord("2000/01/01", "2000/02/01", 1, 31));
    LocalDateTime day{2000, 1, 1, 0, 0, 0};
    for (std::uint64_t i = 0; i < spans; ++i) {
        if (i > 0 && i % 20 == 0) {
            day = nextDay(day);
        }
        put(out, longPeriodSpan(day, i));
    }
}

void writeRecords(std::ostream& out, const std::vector<ProfileRecord>& records) {
    for (const ProfileRecord& record : records) {
        put(out, record);
    }
}

}  // namespace kestro::sample
