/*
 * Checks how appUsageFileOf names the per-application file from a personal file path. A lowercase
 * .kst ending is replaced by .apps.db, while any other ending, including .KST or none at all,
 * keeps the whole name and gains .apps.db after it.
 */
#include "core/apps/app_usage_file.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

struct FileCase {
    const char* name;
    const char* personalFile;
    const char* appUsageFile;
};

class AppUsageFileOf : public ::testing::TestWithParam<FileCase> {};

TEST_P(AppUsageFileOf, PersonalFile) {
    EXPECT_EQ(appUsageFileOf(GetParam().personalFile), GetParam().appUsageFile);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AppUsageFileOf,
    ::testing::Values(FileCase{"Active", "/home/ann/.local/share/qor-kestro/Ann.kst",
                               "/home/ann/.local/share/qor-kestro/Ann.apps.db"},
                      FileCase{"Backup", "/data/Backup/Ann7.kst", "/data/Backup/Ann7.apps.db"},
                      FileCase{"OtherEnding", "/data/Ann.KST", "/data/Ann.KST.apps.db"},
                      FileCase{"NoEnding", "Ann", "Ann.apps.db"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kestro
