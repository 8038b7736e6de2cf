#pragma once
// The report's forms: the figure lines and the listing as the windows show them, CSV rows and
// one JSON object. Each listing form is fed span by span while the file is read.

#include <string>
#include <string_view>

#include "core/ports/locale_format.h"
#include "core/reports/listing.h"
#include "core/reports/period_summary.h"
#include "core/text/csv_field.h"
#include "output.h"

namespace kestro::report {

// The text forms write stored texts (dates, stamps) with their control bytes escaped, so that
// a damaged record cannot drive the terminal (see terminal_text.h).

// The eight figure lines: "File created : …" to "Uploaded : …".
void writeFigures(Output& out, const SummaryLabels& labels);

// A stamp as the text forms write it: the stamp itself when it holds no control byte, else
// its escaped form, built in `buffer`.
std::string_view escapedStamp(std::string_view stamp, std::string& buffer);

// The six lines of every span, exactly as the listing window shows them.
class TextListing final : public ListingSink {
  public:
    TextListing(Output& out, const LocaleFormat& locale) : out_(out), text_(locale) {}
    void reset() override {}
    void addSpan(const ListedSpan& span) override;

  private:
    Output& out_;
    ListingText text_;
    std::string start_;  // escaped stamps, reused from span to span
    std::string end_;
};

// A listing form that closes with the totals of the summary.
class TabularListing : public ListingSink {
  public:
    virtual void finish(const SummaryResult& result) = 0;
};

// A header row, a row per span and a closing "total" row. Stamps are escaped as in the text
// forms, then quoted by the CSV rules.
class CsvListing final : public TabularListing {
  public:
    explicit CsvListing(Output& out) : out_(out) {}
    void reset() override;
    void addSpan(const ListedSpan& span) override;
    void finish(const SummaryResult& result) override;

  private:
    Output& out_;
    std::string start_;
    std::string end_;
};

// One object: "spans" (an object per span, one per line), "header", "firstRecord",
// "lastRecord", "totals", and "error" when the summary stopped early.
class JsonListing final : public TabularListing {
  public:
    explicit JsonListing(Output& out) : out_(out) {}
    void reset() override;
    void addSpan(const ListedSpan& span) override;
    void finish(const SummaryResult& result) override;

  private:
    Output& out_;
    bool first_ = true;
};

// A JSON string with its quotes. Well-formed UTF-8 goes out as the characters it encodes;
// control characters (C0, DEL and C1) as "\u00XX"; each byte that is no part of well-formed
// UTF-8 as "\ufffd", the replacement character.
std::string jsonString(std::string_view text);
void appendJsonString(std::string& out, std::string_view text);

}  // namespace kestro::report
