#include "core/reports/listing.h"

#include "core/store/stamp.h"

namespace kestro {

std::array<std::string, 6> listingLines(const ListedSpan& span, const LocaleFormat& locale) {
    const std::string_view mark = span.endBeforeStart ? kEndBeforeStartMark : "";
    return {
        std::string("start: ").append(span.startStamp).append(mark),
        std::string("_end: ").append(span.endStamp).append(mark),
        "time: " + timeText(span.time),
        "downloaded bytes: " + BytesToFriendlyString(span.downloaded, locale),
        "uploaded bytes: " + BytesToFriendlyString(span.uploaded, locale),
        " ",
    };
}

}  // namespace kestro
