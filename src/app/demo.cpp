#include "app/demo.h"

#include <algorithm>
#include <cstdio>

#include "core/store/profile_record.h"
#include "core/store/record_writer.h"
#include "platform/sim/sim_network_info.h"

namespace kestro::app {

namespace {

constexpr const char* kDemoFile = "demo.kst";
constexpr const char* kWatchedAdapter = "ppp0";
constexpr int kRounds = 30;
constexpr long kPauseSeconds = 50;

std::string ymd(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
    return text;
}

}  // namespace

void seedDemo(Settings& settings, FileSystem& fs, const std::string& programFolder,
              const LocalDateTime& today) {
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
    writeSetting(settings.store(), settings.keys().adaptersKey, "0", kWatchedAdapter);
}

std::unique_ptr<NetworkInfo> demoNetwork(const Clock& clock) {
    sim::SimNetworkScript script = sim::demoNetworkScript();
    auto dialup = std::find_if(script.adapters.begin(), script.adapters.end(),
                               [](const sim::SimAdapter& a) { return a.name == kWatchedAdapter; });
    if (dialup == script.adapters.end() || !dialup->downAt) {
        return std::make_unique<sim::SimNetworkInfo>(clock, std::move(script));
    }
    // The adapter is listed from the start, so its stored tick is restored; it holds its
    // address while online and none in the pauses between: a span, a pause, the next span.
    const sim::SimAdapter online = *dialup;
    script.adapters.erase(dialup);
    const long onlineFor = *online.downAt - online.upAt;
    const long cycle = online.upAt + onlineFor + kPauseSeconds;
    for (int round = 0; round < kRounds; ++round) {
        const long start = round * cycle;
        sim::SimAdapter idle = online;
        idle.addresses.clear();
        idle.upAt = start;
        idle.downAt = start + online.upAt;
        sim::SimAdapter up = online;
        up.upAt = idle.downAt.value();
        up.downAt = up.upAt + onlineFor;
        sim::SimAdapter pause = idle;
        pause.upAt = up.downAt.value();
        pause.downAt = start + cycle;
        script.adapters.insert(script.adapters.end(), {idle, up, pause});
    }
    return std::make_unique<sim::SimNetworkInfo>(clock, std::move(script));
}

}  // namespace kestro::app
