#pragma once
// Texts between the program (UTF-8) and the Windows Unicode calls (UTF-16), and the system's
// own sentence for an error code.

#include <string>
#include <string_view>

namespace kestro::win32 {

// UTF-8 to UTF-16; a byte sequence that is not UTF-8 becomes U+FFFD, never a lost character.
std::wstring toWide(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view wide);
// The system's message for an error code, without the trailing line end; "Error N" when the
// system has none.
std::string systemMessage(unsigned long code);

}  // namespace kestro::win32
