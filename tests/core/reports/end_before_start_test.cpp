/*
 * Tests two helpers. toTwentyFourHour rewrites a twelve-hour time in place and reports whether it
 * could. EndBeforeStartMark::next tells from a record's start and end stamps whether the end comes
 * before the start. The mark keeps state between calls: an empty stamp takes the parts of the
 * previous record, so one mark must see the records in their file order.
 */
#include "core/reports/end_before_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestro {
namespace {

// "12:xx am" becomes hour 00 and "12:xx pm" stays 12. The suffix is read in any case ("PM"). A
// time already in 24-hour form passes through and still counts as read.
TEST(TwentyFourHour, ReadsTwelveHourTimes) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"12:30:15 am", "00:30:15"}, {"12:05:00 pm", "12:05:00"}, {"09:07:03 pm", "21:07:03"},
        {"11:59:59 am", "11:59:59"}, {"01:00:00 PM", "13:00:00"}, {"21:07:03", "21:07:03"},
    };
    for (const Row& r : rows) {
        std::string time = r.in;
        EXPECT_TRUE(toTwentyFourHour(time)) << r.in;
        EXPECT_EQ(time, r.out);
    }
}

// Each of these must return false and leave the text as it was: an hour above 12 with a suffix, a
// minute or second of 60, hour 24, an unknown suffix, trailing text, missing seconds, or a
// non-digit.
TEST(TwentyFourHour, LeavesWhatIsNotATimeUnchanged) {
    for (const char* in : {"13:00:00 pm", "09:60:00 am", "09:07:60 am", "24:00:00", "ab", "",
                           "09:07:03 xm", "09:07:03 pm!", "09:07 pm", "1x:00:00 am"}) {
        std::string time = in;
        EXPECT_FALSE(toTwentyFourHour(time)) << in;
        EXPECT_EQ(time, in);
    }
}

struct MarkRow {
    const char* name;
    const char* start;
    const char* end;
    bool marked;
};

// "across noon" needs the conversion: 12:30 pm becomes 12:30 and 01:15 pm becomes 13:15, so the
// end is later. Compared as stored, 12 against 01, the row would be marked.
TEST(EndBeforeStartMark, ComparesStoredDatesAndTwentyFourHourTimes) {
    const MarkRow rows[] = {
        {"clock set back", "2024/03/05, 03:10:40 pm", "2024/03/05, 02:55:05 pm", true},
        {"across midnight", "2024/03/05, 11:59:50 pm", "2024/03/06, 12:00:10 am", false},
        {"across noon", "2024/03/05, 12:30:00 pm", "2024/03/05, 01:15:00 pm", false},
        {"after midnight", "2024/03/05, 12:30:00 am", "2024/03/05, 01:00:00 am", false},
        {"same stamp", "2024/03/05, 09:07:03 pm", "2024/03/05, 09:07:03 pm", false},
        {"day set back", "2024/03/06, 09:00:00 am", "2024/03/05, 10:00:00 am", true},
        // The start cannot be read, so neither is the end: both compare as stored.
        {"unreadable start", "2024/03/05, 0x:00:00 am", "2024/03/05, 01:00:00 pm", true},
    };
    for (const MarkRow& r : rows) {
        // A fresh mark for each row, so no stamp from an earlier row is reused.
        EndBeforeStartMark mark;
        EXPECT_EQ(mark.next(r.start, r.end), r.marked) << r.name;
    }
}

TEST(EndBeforeStartMark, EmptyStampReusesThePreviousRecordsParts) {
    // Trace: the second call reuses 03:00 or 04:00 pm as its start, both later than 02:00 pm, so
    // it is marked. The third call's end reuses 02:00 pm, after 01:00 pm. The last call reuses
    // both.
    EndBeforeStartMark mark;
    EXPECT_FALSE(mark.next("2024/03/05, 03:00:00 pm", "2024/03/05, 04:00:00 pm"));
    EXPECT_TRUE(mark.next("", "2024/03/05, 02:00:00 pm"));
    EXPECT_FALSE(mark.next("2024/03/05, 01:00:00 pm", ""));
    EXPECT_FALSE(mark.next("", ""));
}

}  // namespace
}  // namespace kestro
