/*
 * Prepares the demo run in two steps. First it writes a personal file whose header spans the
 * current calendar month. Then it points the settings at that file, turns on watching from the
 * list with the demo adapter as its first entry, and turns on the tray icon.
 */
#include "app/demo.h"

#include <cstdio>

#include "core/store/profile_record.h"
#include "core/store/record_writer.h"
#include "platform/sim/demo_network.h"

namespace kestro::app {

namespace {

constexpr const char* kDemoFile = "demo.kst";

std::string ymd(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
    return text;
}

}  // namespace

void seedDemo(Settings& settings, FileSystem& fs, const std::string& programFolder,
              const LocalDateTime& today) {
    // This is the month after today's, wrapping December into January of the next year. For
    // example, month 12 gives 12 % 12 + 1 = 1, and nextYear is today.year + 1.
    const int nextMonth = today.month % 12 + 1;
    const int nextYear = today.month == 12 ? today.year + 1 : today.year;
    FsStatus status;
    auto file = fs.open(programFolder + kDemoFile, OpenMode::CreateReadWrite, status);
    if (file) {
        writeRecordDurably(
            *file, 0,
            makeHeaderRecord(ymd(today.year, today.month, 1), ymd(nextYear, nextMonth, 1), 1, 31));
    }
    settings.write(Setting::PersonalAccount, kDemoFile);
    settings.writeNumber(Setting::CheckOptionsAdapters, kWatchModeFromList);
    settings.writeFlag(Setting::CheckInTray, true);
    writeSetting(settings.store(), settings.keys().adaptersKey, "0",
                 std::string(sim::kDemoAdapter));
}

}  // namespace kestro::app
