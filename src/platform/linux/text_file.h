#pragma once
// Whole small text files: read, and replace atomically (temporary file, flush, rename, flush of
// the folder), creating the folder when missing.

#include <optional>
#include <string>

namespace kestro::linux_backend {

std::optional<std::string> readTextFile(const std::string& path);
bool replaceTextFile(const std::string& path, const std::string& content);
bool createFoldersFor(const std::string& filePath);

}  // namespace kestro::linux_backend
