/*
 * Writes CSV fields; both entry points share appendCsvField, which leaves text without comma,
 * quote or line break as it is and otherwise wraps it in quotes.
 */
#include "core/text/csv_field.h"

namespace kestro {

std::string csvField(std::string_view text) {
    std::string field;
    appendCsvField(field, text);
    return field;
}

void appendCsvField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    // Each pass copies up to and including the next quote, adds a second quote and drops that
    // part, so a"b becomes "a""b".
    for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
        out.append(text.substr(0, quote + 1)).append(1, '"');  // a quote is written twice
        text.remove_prefix(quote + 1);
    }
    out.append(text);
    out += '"';
}

}  // namespace kestro
