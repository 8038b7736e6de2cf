#pragma once
// A listing kept for a window that shows it line by line: every span in a few dozen bytes,
// its six lines written only when they are asked for, so a period of a million spans fits
// where six million lines of text would not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/reports/listing.h"

namespace kestro {

class KeptListing final : public ListingSink {
  public:
    explicit KeptListing(const LocaleFormat& locale) : text_(locale), locale_(locale) {}

    void reset() override;
    void expectSpans(std::uint64_t spans) override;
    void addSpan(const ListedSpan& span) override;

    std::size_t spanCount() const { return spans_.size(); }
    std::size_t lineCount() const { return spans_.size() * kListingLinesPerSpan; }
    // Line `index` of the listing, as the listing's six lines per span give it.
    std::string line(std::size_t index) const;

    // The totals after the last span; empty texts while nothing is listed.
    std::string totalTimeText() const;
    std::string totalDownloadedText() const;
    std::string totalUploadedText() const;

  private:
    struct Span {
        std::size_t stampsAt = 0;  // where its two stamps begin in stamps_
        std::uint8_t startLength = 0;
        std::uint8_t endLength = 0;
        bool endBeforeStart = false;
        std::int8_t seconds = 0;
        std::int32_t minutes = 0;
        std::uint32_t downloaded = 0;
        std::uint32_t uploaded = 0;
    };

    ListedSpan listed(const Span& span) const;

    ListingText text_;
    const LocaleFormat& locale_;
    std::vector<Span> spans_;
    std::string stamps_;  // the start and end stamps of every span, one after the other
    Usage total_;
};

}  // namespace kestro
