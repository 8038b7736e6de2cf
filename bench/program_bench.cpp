// The program as a user runs it, on a virtual display with a tray host, watching a real veth
// interface in a network namespace of its own (needs root): how long it takes from its start
// until its icon is in the tray (best and worst of five starts), and, living in the tray with
// a span open, its processor use over a minute and its resident memory.
//   kestro_bench_program [SECONDS]   (default 60)

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "program_rig.h"

namespace kestro::test {
namespace {

using Clock = std::chrono::steady_clock;

// The process's user and system time so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skipped;
    for (int i = 3; i < 14; ++i) {
        fields >> skipped;
    }
    long user = 0;
    long system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Milliseconds from the start until the icon is docked, or -1 after ten seconds.
long millisecondsToTray(const ProgramRig& rig) {
    const auto started = Clock::now();
    const auto program = rig.startProgram(KESTRO_PROGRAM);
    while (Clock::now() - started < std::chrono::seconds(10)) {
        if (rig.iconInTray()) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)
                .count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

int run(int seconds) {
    ProgramRig rig;
    if (!rig.skipReason().empty() || !rig.setupError().empty()) {
        std::fprintf(stderr, "cannot measure: %s%s\n", rig.skipReason().c_str(),
                     rig.setupError().c_str());
        return 1;
    }
    rig.seedSettingsAndPersonalFile(true);
    const auto trayHost = rig.startTrayHost();
    std::this_thread::sleep_for(std::chrono::seconds(1));

    long best = -1;
    long worst = -1;
    for (int i = 0; i < 5; ++i) {
        const long ms = millisecondsToTray(rig);
        best = best < 0 || (ms >= 0 && ms < best) ? ms : best;
        worst = ms < 0 || ms > worst ? ms : worst;
    }
    std::printf("start to tray icon: best %ld ms, worst %ld ms (goal 1000 ms)\n", best, worst);

    const auto program = rig.startProgram(KESTRO_PROGRAM);
    rig.giveAddress();
    std::this_thread::sleep_for(std::chrono::seconds(5));  // started, online, span open
    const double before = cpuSeconds(program->pid());
    const auto from = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double used = cpuSeconds(program->pid()) - before;
    const double wall = std::chrono::duration<double>(Clock::now() - from).count();
    std::printf(
        "idle in the tray with a span open: %.3f %% of one core over %.0f s (goal 0.3 %%)\n",
        100.0 * used / wall, wall);
    std::printf("resident memory: %.1f MiB (goal 60 MiB)\n",
                static_cast<double>(residentKiB(program->pid())) / 1024.0);
    const bool recorded = rig.record(1).has_value();
    std::printf("span record written: %s\n", recorded ? "yes" : "NO");
    return recorded && worst >= 0 ? 0 : 1;
}

}  // namespace
}  // namespace kestro::test

int main(int argc, char** argv) {
    return kestro::test::run(argc > 1 ? std::atoi(argv[1]) : 60);
}
