/*
 * Renders a period summary in the report's text, CSV and JSON forms onto an `Output`. A listing
 * sink is opened by `reset`, fed by `addSpan` once per span, and the tabular ones are closed by
 * `finish` with the summary's totals. Span rows are appended straight into the `Output` buffer
 * through `write`, so a long listing builds no strings on the way. The text and CSV forms escape
 * stamps for the terminal, each in its own reused buffer. JSON escapes with its own rules and
 * replaces malformed UTF-8 with U+FFFD.
 */
#include "report_writers.h"

#include <charconv>
#include <concepts>
#include <iterator>
#include <optional>

#include "terminal_text.h"

namespace kestro::report {

namespace {

std::string number(std::uint64_t n) {
    return std::to_string(n);
}
std::string number(std::int64_t n) {
    return std::to_string(n);
}

template <std::integral N>
void appendNumber(std::string& out, N n) {
    // Twenty-four characters hold any 64-bit integer; the longest, the minimum int64, has 20 with
    // its sign. `to_chars` writes no terminator, and `ptr` marks where the digits end.
    char digits[24];
    out.append(digits, std::to_chars(std::begin(digits), std::end(digits), n).ptr);
}

std::string jsonOptional(const std::optional<std::string>& text) {
    return text ? jsonString(*text) : "null";
}

// The days are widened with braces to `uint64_t`, so they pick the unsigned `number` overload and
// cannot narrow.
std::string jsonHeader(const PeriodFigures& f) {
    if (!f.hasHeader) {
        return "null";
    }
    return "{\"created\": " + jsonString(f.created) +
           ", \"startingDay\": " + number(std::uint64_t{f.startingDay}) +
           ", \"endingDay\": " + number(std::uint64_t{f.endingDay}) + "}";
}

std::string jsonTotals(const PeriodFigures& f) {
    return "{\"spans\": " + number(f.spans) +
           ", \"time\": " + jsonString(totalTimeText(f.total.seconds)) +
           ", \"seconds\": " + number(f.total.seconds) +
           ", \"downloaded\": " + number(f.total.downloaded) +
           ", \"uploaded\": " + number(f.total.uploaded) + "}";
}

std::string jsonError(const SummaryResult& result) {
    const std::string record =
        result.failedRecord ? number(*result.failedRecord) : std::string("null");
    return "{\"record\": " + record + ", \"message\": " + jsonString(result.message) + "}";
}

}  // namespace

// The five dated lines are stored texts, so they are escaped byte by byte in place. The three
// figure lines are written as they are, giving eight lines in all.
void writeFigures(Output& out, const SummaryLabels& labels) {
    for (const std::string* line :
         {&labels.fileCreated, &labels.from, &labels.to, &labels.firstRecord, &labels.lastRecord}) {
        out.write([line](std::string& text) {
            appendEscaped(text, *line);
            text += '\n';
        });
    }
    out << "Total Time : " << labels.usedTime << "\n";
    out << "Downloaded : " << labels.receivedBytes << "\n";
    out << "Uploaded : " << labels.sentBytes << "\n";
}

// The result views either `stamp` or `buffer` and stays valid only until that buffer is next
// cleared. This is why the start and end stamps each need their own buffer.
std::string_view escapedStamp(std::string_view stamp, std::string& buffer) {
    if (!needsEscaping(stamp)) {
        return stamp;
    }
    buffer.clear();
    appendEscaped(buffer, stamp);
    return buffer;
}

// When neither stamp needs escaping, the span is laid out as it is. Otherwise a copy takes the
// escaped stamps, built in `start_` and `end_`, which outlive the `write` call.
void TextListing::addSpan(const ListedSpan& span) {
    if (!needsEscaping(span.startStamp) && !needsEscaping(span.endStamp)) {
        out_.write([&](std::string& text) { text_.appendLines(text, span, "\n"); });
        return;
    }
    ListedSpan shown = span;
    shown.startStamp = escapedStamp(span.startStamp, start_);
    shown.endStamp = escapedStamp(span.endStamp, end_);
    out_.write([&](std::string& text) { text_.appendLines(text, shown, "\n"); });
}

// The header row's columns are in the same order as the fields `addSpan` writes.
void CsvListing::reset() {
    out_.line("record,start,end,minutes,span_seconds,downloaded,uploaded,end_before_start");
}

// As an example, record 3 with 30 minutes, 1800 s, 5000 bytes down and 200 up, ending after its
// start, gives "3,<start>,<end>,30,1800,5000,200,0".
void CsvListing::addSpan(const ListedSpan& span) {
    const std::string_view start = escapedStamp(span.startStamp, start_);
    const std::string_view end = escapedStamp(span.endStamp, end_);
    out_.write([&](std::string& row) {
        appendNumber(row, span.recordNumber);
        row += ',';
        appendCsvField(row, start);
        row += ',';
        appendCsvField(row, end);
        row += ',';
        appendNumber(row, span.countedMinutes);
        row += ',';
        appendNumber(row, span.usage.seconds);
        row += ',';
        appendNumber(row, span.usage.downloaded);
        row += ',';
        appendNumber(row, span.usage.uploaded);
        row.append(span.endBeforeStart ? ",1\n" : ",0\n");
    });
}

// The "total" row keeps the header's eight columns. It puts the first and last record texts (empty
// when absent) under start and end, and leaves minutes and end_before_start empty.
void CsvListing::finish(const SummaryResult& result) {
    const PeriodFigures& f = result.figures;
    out_ << "total," << csvField(escaped(f.firstRecord.value_or(""))) << ","
         << csvField(escaped(f.lastRecord.value_or(""))) << ",," << number(f.total.seconds) << ","
         << number(f.total.downloaded) << "," << number(f.total.uploaded) << ",\n";
}

// `first_` lets the first span go out without a leading comma.
void JsonListing::reset() {
    out_ << "{\n  \"spans\": [";
    first_ = true;
}

void JsonListing::addSpan(const ListedSpan& span) {
    out_.write([&](std::string& text) {
        text.append(first_ ? "\n    " : ",\n    ");
        text.append("{\"record\": ");
        appendNumber(text, span.recordNumber);
        text.append(", \"start\": ");
        appendJsonString(text, span.startStamp);
        text.append(", \"end\": ");
        appendJsonString(text, span.endStamp);
        text.append(", \"minutes\": ");
        appendNumber(text, span.countedMinutes);
        text.append(", \"spanSeconds\": ");
        appendNumber(text, span.usage.seconds);
        text.append(", \"downloaded\": ");
        appendNumber(text, span.usage.downloaded);
        text.append(", \"uploaded\": ");
        appendNumber(text, span.usage.uploaded);
        text.append(", \"endBeforeStart\": ");
        text.append(span.endBeforeStart ? "true}" : "false}");
    });
    first_ = false;
}

// With no spans, `first_` is still true and the array closes as "[]". Otherwise its bracket goes
// on a line of its own. "error" is added only for an incomplete summary.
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

std::string jsonString(std::string_view text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at the front of `text` and its code point, or 0
// when the first byte begins none (a lone continuation byte, an overlong form, a surrogate, a
// code point above U+10FFFF, a sequence cut short).
std::size_t utf8Sequence(std::string_view text, char32_t& code) {
    // The bytes are read as unsigned, so the range checks work where `char` is signed.
    const auto at = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the second byte's range, narrower after some leads
    unsigned char high = 0xBF;
    // Leads C0 and C1 could only form overlong sequences, and leads F5-FF give length 0. The
    // narrowed second-byte ranges reject the rest: after E0 only A0-BF (else overlong), after ED
    // only 80-9F (else a surrogate), after F0 only 90-BF, and after F4 only 80-8F (else above
    // U+10FFFF).
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    // The caller passes at least one byte, and the size check comes before byte 1 is read.
    if (length == 0 || text.size() < length || at(1) < low || at(1) > high) {
        return 0;
    }
    // `0xFF >> (length + 1)` keeps the lead's 5, 4 or 3 payload bits. For example, C3 A9 gives
    // 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    code = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((at(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (at(i) & 0x3F);
    }
    return length;
}

void appendCodeEscape(std::string& out, char32_t code) {
    constexpr std::string_view kHex = "0123456789abcdef";
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHex[(code >> shift) & 0xF];
    }
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {  // no control character goes out raw
            appendCodeEscape(out, byte);
            ++i;
        } else if (byte < 0x80) {
            out += c;
            ++i;
        } else if (char32_t code = 0;
                   const std::size_t length = utf8Sequence(text.substr(i), code)) {
            // A character goes out as its UTF-8 bytes; the C1 controls are escaped.
            if (code <= 0x9F) {
                // ASCII was handled above, so a decoded code point of at most 0x9F can only be a
                // C1 control.
                appendCodeEscape(out, code);
            } else {
                out.append(text.substr(i, length));
            }
            i += length;
        } else {
            appendCodeEscape(out, 0xFFFD);  // a byte that is no part of UTF-8
            ++i;
        }
    }
    out += '"';
}

}  // namespace kestro::report
