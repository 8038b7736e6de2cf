/*
 * Writes the six lines of a span, either into six separate strings through listingLines or onto
 * one growing text through ListingText. appendLine picks a single line by its number and
 * appendLines loops over all six, so both paths give the same text.
 */
#include "core/reports/listing.h"

namespace kestro {

std::array<std::string, kListingLinesPerSpan> listingLines(const ListedSpan& span,
                                                           const LocaleFormat& locale) {
    const ListingText text(locale);
    std::array<std::string, kListingLinesPerSpan> lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text.appendLine(lines[i], span, i);
    }
    return lines;
}

void ListingText::appendLine(std::string& out, const ListedSpan& span, std::size_t line) const {
    // Both stamp lines carry the " *" mark when the span's end lies before its start; the other
    // lines never do.
    const std::string_view mark = span.endBeforeStart ? kEndBeforeStartMark : "";
    switch (line) {
        case 0:
            out.append("start: ").append(span.startStamp).append(mark);
            break;
        case 1:
            out.append("_end: ").append(span.endStamp).append(mark);
            break;
        case 2:
            out.append("time: ");
            appendTimeText(out, span.time.minutes, span.time.seconds);
            break;
        case 3:
            out.append("downloaded bytes: ");
            bytes_.appendTo(out, span.usage.downloaded);
            break;
        case 4:
            out.append("uploaded bytes: ");
            bytes_.appendTo(out, span.usage.uploaded);
            break;
        default:
            out.append(" ");
            break;
    }
}

void ListingText::appendLines(std::string& out, const ListedSpan& span,
                              std::string_view lineEnd) const {
    for (std::size_t i = 0; i < kListingLinesPerSpan; ++i) {
        appendLine(out, span, i);
        out.append(lineEnd);
    }
}

}  // namespace kestro
