/*
 * Swaps a personal file's ending for the usage file's; other paths just get it appended ("Ann" →
 * "Ann.apps.db").
 */
#include "core/apps/app_usage_file.h"

namespace kestro {

std::string appUsageFileOf(std::string_view personalFile) {
    if (personalFile.ends_with(kPersonalFileEnding)) {
        personalFile.remove_suffix(kPersonalFileEnding.size());
    }
    return std::string(personalFile).append(kAppUsageFileEnding);
}

}  // namespace kestro
