#pragma once
// The file beside a personal file that keeps its period's bytes per application: the personal
// file's path with ".apps.db" in place of ".kst" ("Ann.kst" → "Ann.apps.db"). It goes wherever
// its personal file goes, into the backups and archives alike.

#include <string>
#include <string_view>

namespace kestro {

inline constexpr std::string_view kPersonalFileEnding = ".kst";
inline constexpr std::string_view kAppUsageFileEnding = ".apps.db";

std::string appUsageFileOf(std::string_view personalFile);

}  // namespace kestro
