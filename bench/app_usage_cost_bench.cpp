// What recording the usage per application costs the program idle in the tray: two copies of
// the program side by side in one run, each in a rig of its own (a network namespace whose veth
// end it watches with a span open, a virtual display with a tray host, user folders of its
// own), one with "Record usage per application" on and one with it off. In each namespace a
// process of the user's holds 500 open idle TCP sockets (250 connections to itself over the
// watched end's address, so every socket has an owner to find). After a warm-up that takes in
// the first look (owners found) and the first write (a minute later), both are measured over
// the same window: processor time of all threads, wakeups, memory. Goal: on at most 1.25 x off.
//   kestro_bench_app_usage [SECONDS]   (default 60)
// KESTRO_BENCH_WRAP runs the program with the option on under a tool
// ("valgrind --tool=callgrind").

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/apps/app_usage_file.h"
#include "process_usage.h"
#include "program_rig.h"

namespace kestro::test {
namespace {

constexpr int kSockets = 500;
constexpr int kWarmUpSeconds = 75;

// Holds SOCKETS sockets: half of them connections to a listener on ADDRESS, half their
// accepted ends; writes READY when all are open, then sleeps.
constexpr const char* kHolder = R"(
import socket, sys, time
address, sockets, ready = sys.argv[1], int(sys.argv[2]), sys.argv[3]
listener = socket.create_server((address, 0), backlog=sockets)
held = []
for _ in range(sockets // 2):
    held.append(socket.create_connection(listener.getsockname()))
    held.append(listener.accept()[0])
open(ready, "w").close()
while True:
    time.sleep(3600)
)";

// One copy of the program in its rig, with the idle sockets beside it.
struct RecordingRun {
    RecordingRun(const std::string& name, bool recordPerApplication, const std::string& wrap)
        : rig(name), on(recordPerApplication) {
        if (!rig.skipReason().empty() || !rig.setupError().empty()) {
            return;
        }
        rig.seedSettingsAndPersonalFile(true);
        rig.writeOption(Setting::CheckRecordAppUsage, on);
        trayHost = rig.startTrayHost();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        program = rig.startProgram(wrap + " " + KESTRO_PROGRAM);
        rig.giveAddress();
        rig.inNamespace("ip link set lo up");  // a connection to the own address goes over it
        const std::string script = rig.homeFile("holder.py");
        std::ofstream(script) << kHolder;
        const std::string address = std::string(ProgramRig::kAddress)
                                        .substr(0, std::string(ProgramRig::kAddress).find('/'));
        holder = std::make_unique<BackgroundProcess>(
            rig.inNamespaceCommand("python3 " + script + " " + address + " " +
                                   std::to_string(kSockets) + " " + readyFile()) +
            " >" + rig.homeFile("holder.log") + " 2>&1");
    }

    std::string readyFile() const { return rig.homeFile("holding"); }
    bool holding() const {
        for (int i = 0; i < 200 && !std::filesystem::exists(readyFile()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::filesystem::exists(readyFile());
    }
    // The TCP sockets open in the rig's namespace, as `ss` lists them.
    long openSockets() const {
        return std::atol(rig.inNamespace("ss -Htn | wc -l").output.c_str());
    }
    bool recordedPerApplication() const {
        return std::filesystem::exists(
            appUsageFileOf(rig.programFolder() + ProgramRig::kPersonalFile));
    }

    ProgramRig rig;
    bool on;
    std::unique_ptr<BackgroundProcess> trayHost;
    std::unique_ptr<BackgroundProcess> program;
    std::unique_ptr<BackgroundProcess> holder;
};

void printRow(const char* what, const Usage& usage, long sockets) {
    std::printf("  %-36s %9.3f %10.1f %8.1f %8.1f %8ld\n", what, usage.cpuPercent,
                usage.wakeupsPerSecond, usage.memory.rssMiB, usage.memory.pssMiB, sockets);
}

// Whether the run's program lived; its output when it did not.
bool lived(const RecordingRun& run, const char* what) {
    if (run.program->running()) {
        return true;
    }
    std::fprintf(stderr, "the program %s ended; its output:\n%s\n", what,
                 runCommand("cat " + run.rig.logFile()).output.c_str());
    return false;
}

int run(int seconds) {
    const char* wrap = std::getenv("KESTRO_BENCH_WRAP");
    RecordingRun on("kestro-apps-on", true, wrap != nullptr ? wrap : "");
    RecordingRun off("kestro-apps-off", false, "");
    for (const RecordingRun* rig : {&on, &off}) {
        if (!rig->rig.skipReason().empty() || !rig->rig.setupError().empty()) {
            std::fprintf(stderr, "cannot measure: %s%s\n", rig->rig.skipReason().c_str(),
                         rig->rig.setupError().c_str());
            return 1;
        }
        if (!rig->holding()) {
            std::fprintf(stderr, "the %d idle sockets could not be opened: %s\n", kSockets,
                         runCommand("cat " + rig->rig.homeFile("holder.log")).output.c_str());
            return 1;
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(kWarmUpSeconds));
    const auto [withApps, withoutApps] =
        measureSideBySide(on.program->pid(), off.program->pid(), seconds);
    const bool bothLived = lived(on, "with the option on") && lived(off, "with the option off");
    const bool recorded = on.recordedPerApplication() && !off.recordedPerApplication();

    std::printf("%d s, one run, after %d s of warm-up; each program in the tray, a span open\n",
                seconds, kWarmUpSeconds);
    std::printf("  %-36s %9s %10s %8s %8s %8s\n", "", "CPU %", "wakeups/s", "RSS MiB", "PSS MiB",
                "sockets");
    printRow("\"Record usage per application\" off", withoutApps, off.openSockets());
    printRow("\"Record usage per application\" on", withApps, on.openSockets());
    const double ratio = withApps.cpuPercent / std::max(withoutApps.cpuPercent, 1e-9);
    // The looks' share: the difference over the window, per look (one each ten seconds).
    const double lookMicroseconds =
        (withApps.cpuPercent - withoutApps.cpuPercent) / 100.0 * 1e6 * 10.0;
    std::printf("ratio and goal\n");
    std::printf("  CPU on / CPU off                     %6.2f x      (at most 1.25 x)  %s\n", ratio,
                ratio <= 1.25 ? "met" : "MISSED");
    std::printf("  one look (CPU on - off, per 10 s)    %6.0f us\n", lookMicroseconds);
    std::printf("wakeups by thread\n");
    printBusiestThreads("off", withoutApps);
    printBusiestThreads("on", withApps);
    std::printf("usage per application recorded by the program with it on (and only by it): %s\n",
                recorded ? "yes" : "NO");
    return bothLived && recorded ? 0 : 1;
}

}  // namespace
}  // namespace kestro::test

int main(int argc, char** argv) {
    return kestro::test::run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 60);
}
