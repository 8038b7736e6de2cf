#pragma once
// The span-by-span listing that every summary feeds: one entry per span record, in file order,
// with the running totals. A window shows the lines in a list; the command-line report prints
// them as they come.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ports/locale_format.h"
#include "core/ports/usage.h"
#include "core/reports/span_time.h"
#include "core/store/stamp.h"

namespace kestro {

// One span record as the listing shows it. The texts are valid only during the call that
// hands the entry over.
struct ListedSpan {
    std::uint64_t recordNumber = 0;
    std::string_view startStamp;  // dates in the user's short date form
    std::string_view endStamp;
    std::int32_t countedMinutes = 0;  // minute changes as stored
    SpanTime time;                    // its time in the minutes and seconds the listing shows
    Usage usage;                      // its figure, the time in seconds
    bool endBeforeStart = false;
    Usage total;  // of the summary so far, this span included
};

class ListingSink {
  public:
    virtual ~ListingSink() = default;
    // A summary begins: whatever was listed before goes.
    virtual void reset() = 0;
    // The summary has this many span records to read: room can be made at once.
    virtual void expectSpans(std::uint64_t /*spans*/) {}
    virtual void addSpan(const ListedSpan& span) = 0;
};

inline constexpr std::string_view kEndBeforeStartMark = " *";

inline constexpr std::size_t kListingLinesPerSpan = 6;

// The six lines of one span: start, end, time, downloaded, uploaded and a line of one blank.
std::array<std::string, kListingLinesPerSpan> listingLines(const ListedSpan& span,
                                                           const LocaleFormat& locale);

// The same lines appended to one text, for a listing of many spans: nothing is built on the
// way but the text itself.
class ListingText {
  public:
    explicit ListingText(const LocaleFormat& locale) : bytes_(locale) {}
    // Line `line` (0 to 5) of the span.
    void appendLine(std::string& out, const ListedSpan& span, std::size_t line) const;
    // All six lines, each followed by `lineEnd`.
    void appendLines(std::string& out, const ListedSpan& span, std::string_view lineEnd) const;

  private:
    FriendlyBytes bytes_;
};

}  // namespace kestro
