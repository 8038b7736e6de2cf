#pragma once
// Whole small text files: read, and replace atomically (temporary file, flush, rename, flush of
// the folder), creating the folder when missing.

#include <optional>
#include <string>
#include <string_view>

namespace kestro::linux_backend {

std::optional<std::string> readTextFile(const std::string& path);
bool replaceTextFile(const std::string& path, const std::string& content);
bool createFoldersFor(const std::string& filePath);

// Backslash escapes of one-line text formats: "\\" for a backslash, "\n", "\r" and "\t" for
// the control characters, and a backslash before each character of `alsoEscaped`.
std::string backslashEscaped(std::string_view text, std::string_view alsoEscaped = {});
// The reverse; "\s" reads as a blank, any other "\x" as x.
std::string backslashUnescaped(std::string_view text);

}  // namespace kestro::linux_backend
