#include "report_writers.h"

#include <cstdio>
#include <optional>

namespace kestro::report {

namespace {

std::string number(std::uint64_t n) {
    return std::to_string(n);
}
std::string number(std::int64_t n) {
    return std::to_string(n);
}

std::string jsonOptional(const std::optional<std::string>& text) {
    return text ? jsonString(*text) : "null";
}

std::string jsonHeader(const PeriodFigures& f) {
    if (!f.hasHeader) {
        return "null";
    }
    return "{\"created\": " + jsonString(f.created) +
           ", \"startingDay\": " + number(std::uint64_t{f.startingDay}) +
           ", \"endingDay\": " + number(std::uint64_t{f.endingDay}) + "}";
}

std::string jsonTotals(const PeriodFigures& f) {
    return "{\"spans\": " + number(f.spans) + ", \"time\": " + jsonString(f.totalTime.text()) +
           ", \"seconds\": " + number(f.totalTime.inSeconds()) +
           ", \"downloaded\": " + number(f.downloaded) + ", \"uploaded\": " + number(f.uploaded) +
           "}";
}

std::string jsonError(const SummaryResult& result) {
    const std::string record =
        result.failedRecord ? number(*result.failedRecord) : std::string("null");
    return "{\"record\": " + record + ", \"message\": " + jsonString(result.message) + "}";
}

}  // namespace

void writeFigures(Output& out, const SummaryLabels& labels) {
    out.line(labels.fileCreated);
    out.line(labels.from);
    out.line(labels.to);
    out.line(labels.firstRecord);
    out.line(labels.lastRecord);
    out << "Total Time : " << labels.usedTime << "\n";
    out << "Downloaded : " << labels.receivedBytes << "\n";
    out << "Uploaded : " << labels.sentBytes << "\n";
}

void TextListing::addSpan(const ListedSpan& span) {
    for (const std::string& line : listingLines(span, locale_)) {
        out_.line(line);
    }
}

void CsvListing::reset() {
    out_.line("record,start,end,minutes,span_seconds,downloaded,uploaded,end_before_start");
}

void CsvListing::addSpan(const ListedSpan& span) {
    out_ << number(span.recordNumber) << "," << csvField(span.startStamp) << ","
         << csvField(span.endStamp) << "," << number(std::int64_t{span.countedMinutes}) << ","
         << number(span.time.inSeconds()) << "," << number(std::uint64_t{span.downloaded}) << ","
         << number(std::uint64_t{span.uploaded}) << "," << (span.endBeforeStart ? "1" : "0")
         << "\n";
}

void CsvListing::finish(const SummaryResult& result) {
    const PeriodFigures& f = result.figures;
    out_ << "total," << csvField(f.firstRecord.value_or("")) << ","
         << csvField(f.lastRecord.value_or("")) << ",," << number(f.totalTime.inSeconds()) << ","
         << number(f.downloaded) << "," << number(f.uploaded) << ",\n";
}

void JsonListing::reset() {
    out_ << "{\n  \"spans\": [";
    first_ = true;
}

void JsonListing::addSpan(const ListedSpan& span) {
    out_ << (first_ ? "\n    " : ",\n    ");
    first_ = false;
    out_ << "{\"record\": " << number(span.recordNumber)
         << ", \"start\": " << jsonString(span.startStamp)
         << ", \"end\": " << jsonString(span.endStamp)
         << ", \"minutes\": " << number(std::int64_t{span.countedMinutes})
         << ", \"spanSeconds\": " << number(span.time.inSeconds())
         << ", \"downloaded\": " << number(std::uint64_t{span.downloaded})
         << ", \"uploaded\": " << number(std::uint64_t{span.uploaded})
         << ", \"endBeforeStart\": " << (span.endBeforeStart ? "true" : "false") << "}";
}

void JsonListing::finish(const SummaryResult& result) {
    const PeriodFigures& f = result.figures;
    out_ << (first_ ? "],\n" : "\n  ],\n");
    out_ << "  \"header\": " << jsonHeader(f) << ",\n";
    out_ << "  \"firstRecord\": " << jsonOptional(f.firstRecord) << ",\n";
    out_ << "  \"lastRecord\": " << jsonOptional(f.lastRecord) << ",\n";
    out_ << "  \"totals\": " << jsonTotals(f);
    if (!result.completed()) {
        out_ << ",\n  \"error\": " << jsonError(result);
    }
    out_ << "\n}\n";
}

std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x80) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace kestro::report
