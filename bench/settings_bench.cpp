// One read and one write of a value in a settings file of 100 values, on the real disk (the
// write rewrites the file through a temporary file, a flush and a rename).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/linux/ini_settings_store.h"

namespace {

using kestro::linux_backend::IniSettingsStore;

const std::string kKey = "Software\\Qor\\Kestro v3.2";

struct HundredValues {
    std::filesystem::path folder;
    IniSettingsStore store;

    HundredValues()
        : folder(std::filesystem::temp_directory_path() / "kestro-bench-settings"),
          store((folder / "settings.ini").string()) {
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 100; ++i) {
            store.writeValue(i < 20 ? kKey + "\\Adapters" : kKey, "Value " + std::to_string(i),
                             "some text of a usual length " + std::to_string(i));
        }
    }
    ~HundredValues() { std::filesystem::remove_all(folder); }
};

void BM_SettingsRead(benchmark::State& state) {
    HundredValues file;
    for (auto _ : state) {
        benchmark::DoNotOptimize(file.store.readValue(kKey, "Value 77"));
    }
}
BENCHMARK(BM_SettingsRead);

void BM_SettingsWrite(benchmark::State& state) {
    HundredValues file;
    int n = 0;
    for (auto _ : state) {
        file.store.writeValue(kKey, "Value 77", std::to_string(++n));
    }
}
BENCHMARK(BM_SettingsWrite)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
