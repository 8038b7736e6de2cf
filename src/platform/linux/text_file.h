#pragma once
// Whole small text files: read, and replace atomically (temporary file, flush, rename),
// creating the folder when missing. Only regular files of a few MiB are read, and never with a
// wait: a named pipe, a device or a folder at the path is left alone, and so is anything larger.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestro::linux_backend {

inline constexpr std::size_t kTextFileLimit = 4 * 1024 * 1024;

struct TextFileContent {
    enum class Outcome {
        Read,     // `text` is the whole file
        Missing,  // nothing is at the path (or a file stands where a folder of it should)
        Ignored,  // something is there that is not read: `reason` says why
    };
    Outcome outcome = Outcome::Missing;
    std::string text;
    std::string reason;  // "is a named pipe", "is larger than 4 MiB", "cannot be read (…)"
};

TextFileContent readSmallTextFile(const std::string& path, std::size_t limit = kTextFileLimit);
// The text of a file that was read; nullopt when it is missing or ignored.
std::optional<std::string> readTextFile(const std::string& path);
// Writes the content under a temporary name, private to the user (0600) while it is written,
// flushes it and renames it over the path. A file that was there keeps its permissions; a new
// one stays 0600. Refused (false) when something other than a regular file is at the path.
bool replaceTextFile(const std::string& path, const std::string& content);
// Creates the missing folders of the file's path, private to the user (0700).
bool createFoldersFor(const std::string& filePath);

// Backslash escapes of one-line text formats: "\\" for a backslash, "\n", "\r" and "\t" for
// the control characters, and a backslash before each character of `alsoEscaped`.
std::string backslashEscaped(std::string_view text, std::string_view alsoEscaped = {});
// The reverse; "\s" reads as a blank, any other "\x" as x.
std::string backslashUnescaped(std::string_view text);

}  // namespace kestro::linux_backend
