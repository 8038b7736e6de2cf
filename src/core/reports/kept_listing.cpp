#include "core/reports/kept_listing.h"

#include <algorithm>
#include <limits>

#include "core/store/stamp.h"

namespace kestro {

namespace {

// A stamp is at most a record's stamp field; a longer text is cut to what a length holds.
std::string_view bounded(std::string_view stamp) {
    return stamp.substr(
        0, std::min<std::size_t>(stamp.size(), std::numeric_limits<std::uint8_t>::max()));
}

// A damaged file's size is no promise of spans: room is made for at most this many at once.
constexpr std::uint64_t kMostReservedSpans = 4'000'000;

}  // namespace

void KeptListing::reset() {
    spans_.clear();
    stamps_.clear();
    total_ = {};
}

void KeptListing::expectSpans(std::uint64_t spans) {
    // Growing a buffer of a million spans step by step copies it over and over.
    constexpr std::size_t kStampsPerSpan = 2 * 24;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(spans, kMostReservedSpans));
    spans_.reserve(n);
    stamps_.reserve(n * kStampsPerSpan);
}

void KeptListing::addSpan(const ListedSpan& span) {
    const std::string_view start = bounded(span.startStamp);
    const std::string_view end = bounded(span.endStamp);
    spans_.push_back({stamps_.size(), static_cast<std::uint8_t>(start.size()),
                      static_cast<std::uint8_t>(end.size()), span.endBeforeStart,
                      static_cast<std::int8_t>(span.time.seconds), span.time.minutes,
                      static_cast<std::uint32_t>(span.usage.downloaded),
                      static_cast<std::uint32_t>(span.usage.uploaded)});
    stamps_.append(start).append(end);
    total_ = span.total;
}

ListedSpan KeptListing::listed(const Span& span) const {
    const std::string_view stamps(stamps_);
    ListedSpan out;
    out.startStamp = stamps.substr(span.stampsAt, span.startLength);
    out.endStamp = stamps.substr(span.stampsAt + span.startLength, span.endLength);
    out.time = {span.minutes, span.seconds};
    out.usage = {out.time.inSeconds(), span.downloaded, span.uploaded};
    out.endBeforeStart = span.endBeforeStart;
    return out;
}

std::string KeptListing::line(std::size_t index) const {
    std::string out;
    if (index < lineCount()) {
        text_.appendLine(out, listed(spans_[index / kListingLinesPerSpan]),
                         index % kListingLinesPerSpan);
    }
    return out;
}

std::string KeptListing::totalTimeText() const {
    return spans_.empty() ? std::string() : kestro::totalTimeText(total_.seconds);
}

std::string KeptListing::totalDownloadedText() const {
    return spans_.empty() ? std::string() : friendlyBytes(total_.downloaded, locale_);
}

std::string KeptListing::totalUploadedText() const {
    return spans_.empty() ? std::string() : friendlyBytes(total_.uploaded, locale_);
}

}  // namespace kestro
