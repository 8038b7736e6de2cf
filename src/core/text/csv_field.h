#pragma once
// Fields of comma-separated values as the reports and the History window write them.

#include <string>
#include <string_view>

namespace kestro {

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(std::string_view text);
void appendCsvField(std::string& out, std::string_view text);

}  // namespace kestro
