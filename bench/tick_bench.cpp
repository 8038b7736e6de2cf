// The cost of one tick of the tick engine with in-memory ports: offline, online with a span
// open on a second without a save, and on a save second. Also a soak mode that runs ten
// million ticks and prints the resident memory along the way:
//   kestro_bench_tick --soak

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/store/stamp.h"
#include "core/tracking/tick_engine.h"
#include "fake_clock.h"
#include "memory_file_system.h"
#include "recording_dialogs.h"

namespace {

using namespace kestro;

class IgnoredEvents final : public TrackingObserver {
  public:
    void fileListChanged(const std::string&) override {}
    void trayPictureChanged(int) override {}
    void recordClosed(const ProfileRecord&) override {}
};

class SteadySources final : public TickSources {
  public:
    NetworkReading pollNetwork() override {
        reading.counters.downloaded += 1500;
        reading.counters.uploaded += 200;
        return reading;
    }
    bool anySourceUp() override { return online; }
    bool spanIsRecorded() override { return true; }
    void checkHourlyAlert(TrackerState&, const std::string&, const std::string&) override {}

    NetworkReading reading{true, {}, "ppp0", "192.0.2.10/255.255.255.255"};
    bool online = true;
};

struct Bench {
    test::MemoryFileSystem fs;
    test::FakeClock clock{{2024, 3, 20, 10, 0, 1}};
    test::RecordingDialogs dialogs;
    StoredFormLocale locale;
    ProfileLocation location = ProfileLocation::forPersonalFile("/p/", '/', "home.kst");
    SteadySources sources;
    IgnoredEvents events;
    TickEngine engine{fs, clock, dialogs, locale, location, sources, events};

    Bench() {
        fs.createFolders("/p");
        engine.replaceActiveFile(makeHeaderRecord("2024/03/01", "2099/04/01", 1, 31));
        engine.reload();
        engine.tick();  // opens the span
    }
};

void BM_TickOffline(benchmark::State& state) {
    Bench b;
    b.sources.online = false;
    for (auto _ : state) {
        b.clock.advanceSeconds(1);
        b.engine.tick();
    }
}
BENCHMARK(BM_TickOffline);

// Seconds 1..14 of every quarter minute: the span is counted but not written.
void BM_TickSpanOpenNoSave(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        state.PauseTiming();
        b.clock.advanceSeconds(b.clock.now().second % 15 == 14 ? 2 : 1);
        state.ResumeTiming();
        b.engine.tick();
    }
}
BENCHMARK(BM_TickSpanOpenNoSave);

// Seconds 0, 15, 30, 45: the span's record is written (to memory here).
void BM_TickSpanOpenSave(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        state.PauseTiming();
        b.clock.advanceSeconds(15 - b.clock.now().second % 15);
        state.ResumeTiming();
        b.engine.tick();
    }
}
BENCHMARK(BM_TickSpanOpenSave);

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

int soak() {
    Bench b;
    const long ticks = 10'000'000;
    for (long i = 1; i <= ticks; ++i) {
        b.clock.advanceSeconds(1);
        b.engine.tick();
        if (i % 1'000'000 == 0) {
            std::printf("ticks %8ld  resident %ld KiB  records %zu\n", i, residentKiB(),
                        b.fs.files["/p/home.kst"].size() / kRecordSize);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--soak") == 0) {
        return soak();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
