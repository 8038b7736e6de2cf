#pragma once
// Text taken from a file, written so that a terminal shows it and does nothing else: a control
// byte (C0 including ESC, DEL, C1 0x80-0x9F) is written as "\xHH" and a backslash as "\\", so
// that no byte of a damaged record can move the cursor, recolour or retitle the terminal. Every
// other byte is kept: an ordinary stamp is written byte for byte.

#include <string>
#include <string_view>

namespace kestro::report {

bool needsEscaping(std::string_view text);
void appendEscaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);
// A message for standard error: the same, except that a CR LF pair, the messages' own line
// break, is kept.
std::string escapedMessage(std::string_view text);

}  // namespace kestro::report
