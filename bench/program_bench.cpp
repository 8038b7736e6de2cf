// The program as a user runs it, measured side by side with a bare Qt tray program (the floor:
// one tray icon and a one-second timer that does nothing) in one run, on one virtual display
// with a tray host, the program watching a real veth interface in a network namespace of its
// own (needs root):
//   - from its start until its icon is docked (median of five starts, taken in turns with the
//     floor's);
//   - living in the tray with a span open and traffic on the interface, without and then with
//     a network manager on the system bus (python3-dbusmock's, one wired connection active,
//     the bus daemon's own time and wakeups measured beside it), and then with its main
//     window shown and nothing changing but the clock: processor time of all its threads
//     (/proc/PID/task/*/schedstat), voluntary wakeups per second (voluntary context switches of
//     all its threads), resident and proportional memory (smaps_rollup).
// Beside them, in the tray run, vnstatd watches the same interface with a poll every two
// seconds: what one of its polls costs is the yardstick of what one tick of the program costs
// (the program's processor time a second above the floor's, the floor's being the event loop
// and timer both have).
// It prints the table, the ratios to the floor with their goals, and the threads that wake
// most. It fails (exit status 1) when the program ended during any measured run.
//   kestro_bench_program [SECONDS]   (default 60, for each of the three measured runs)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "mock_network_manager.h"
#include "process_usage.h"
#include "program_rig.h"

namespace kestro::test {
namespace {

constexpr const char* kFloorTitle = "Kestro Floor";
constexpr const char* kFloorInstance = "kestro_bench_floor";
constexpr int kStarts = 5;

// Milliseconds from the start until the icon is docked, or -1 after ten seconds.
long millisecondsToTray(const ProgramRig& rig, const std::string& program, const std::string& title,
                        const std::string& instance) {
    const auto started = SteadyClock::now();
    const auto running = rig.startProgram(program);
    while (SteadyClock::now() - started < std::chrono::seconds(10)) {
        if (rig.iconInTray(title, instance)) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() -
                                                                         started)
                .count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

constexpr int kVnstatPollSeconds = 2;

// vnstatd in the rig's network namespace, with a database and settings of its own; none when
// it is not installed.
std::unique_ptr<BackgroundProcess> startVnstatd(const ProgramRig& rig) {
    if (runCommand("command -v vnstatd").exitCode != 0) {
        return nullptr;
    }
    const std::string folder = rig.homeFile("vnstat");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/vnstat.conf")
        << "DatabaseDir \"" << folder << "\"\n"
        << "PollInterval " << kVnstatPollSeconds << "\nUpdateInterval 20\nSaveInterval 5\n"
        << "UseLogging 0\nAlwaysAddNewInterfaces 1\n";
    return std::make_unique<BackgroundProcess>(
        rig.inNamespaceCommand("vnstatd -n --alwaysadd --config " + folder + "/vnstat.conf") +
        " >/dev/null 2>&1");
}

long median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printRow(const char* what, const Usage& usage, long startMs) {
    std::printf("  %-40s %9.3f %10.1f %8.1f %8.1f", what, usage.cpuPercent, usage.wakeupsPerSecond,
                usage.memory.rssMiB, usage.memory.pssMiB);
    if (startMs >= 0) {
        std::printf(" %9ld", startMs);
    }
    std::printf("\n");
}

// Whether the program lived through every measured run; a run in which it ended measured a
// dead process, whose figures would pass any goal.
class Lives {
  public:
    void note(const char* run, const BackgroundProcess& program, const ProgramRig& rig) {
        if (program.running()) {
            return;
        }
        all_ = false;
        std::fprintf(stderr, "program ended during the %s run; its output:\n%s\n", run,
                     runCommand("cat " + rig.logFile()).output.c_str());
    }
    bool all() const { return all_; }

  private:
    bool all_ = true;
};

constexpr int kBusIdleSeconds = 5;

Usage usageOver(pid_t pid, int seconds) {
    const Sample from = sample(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return usageBetween(from, sample(pid), memory(pid));
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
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

    std::vector<long> programStarts;
    std::vector<long> floorStarts;
    for (int i = 0; i < kStarts; ++i) {
        programStarts.push_back(millisecondsToTray(rig, KESTRO_PROGRAM, "Qor Kestro", "zuraravid"));
        floorStarts.push_back(millisecondsToTray(rig, KESTRO_FLOOR, kFloorTitle, kFloorInstance));
    }
    const long programStart = median(programStarts);
    const long floorStart = median(floorStarts);

    // In the tray with a span open and traffic on the watched interface. KESTRO_BENCH_WRAP
    // runs the program of this run under a tool ("valgrind --tool=callgrind").
    const auto floor = rig.startProgram(KESTRO_FLOOR);
    const char* wrap = std::getenv("KESTRO_BENCH_WRAP");
    auto program =
        rig.startProgram(std::string(wrap != nullptr ? wrap : "") + " " + KESTRO_PROGRAM);
    rig.giveAddress();
    auto traffic = std::make_unique<BackgroundProcess>(
        rig.inNamespaceCommand(std::string("ping -q -i 0.2 ") + ProgramRig::kPeerAddress) +
        " >/dev/null 2>&1");
    const auto vnstatd = startVnstatd(rig);
    std::this_thread::sleep_for(std::chrono::seconds(5));  // started, online, span open
    const Sample vnstatdFrom = vnstatd ? sample(vnstatd->pid()) : Sample{};
    const auto [inTray, floorWithTray] = measureSideBySide(program->pid(), floor->pid(), seconds);
    const Usage vnstatdUsage =
        vnstatd ? usageBetween(vnstatdFrom, sample(vnstatd->pid()), memory(vnstatd->pid()))
                : Usage{};
    Lives lives;
    lives.note("tray", *program, rig);
    const bool recorded = rig.record(1).has_value();
    program.reset();

    // The same with the network manager on the system bus, one wired connection active; the
    // bus daemon's time and wakeups over the same seconds, beside its own while nobody talks.
    const MockNetworkManager manager(rig.homeFile(""));
    Usage withManager, floorWithManager, busIdle, busWithProgram;
    if (manager.problem().empty()) {
        busIdle = usageOver(manager.busPid(), kBusIdleSeconds);
        program = rig.startProgram("env DBUS_SYSTEM_BUS_ADDRESS=" + manager.address() + " " +
                                   KESTRO_PROGRAM);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const Sample busFrom = sample(manager.busPid());
        std::tie(withManager, floorWithManager) =
            measureSideBySide(program->pid(), floor->pid(), seconds);
        busWithProgram = usageBetween(busFrom, sample(manager.busPid()), memory(manager.busPid()));
        lives.note("network manager", *program, rig);
        program.reset();
    }
    traffic.reset();

    // The main window shown, nothing changing but the clock.
    rig.seedSettingsAndPersonalFile(false);
    program = rig.startProgram(KESTRO_PROGRAM);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const auto [shown, floorWithWindow] = measureSideBySide(program->pid(), floor->pid(), seconds);
    lives.note("window", *program, rig);
    program.reset();

    std::printf("%d s each, one run, the floor running alongside\n", seconds);
    std::printf("  %-40s %9s %10s %8s %8s %9s\n", "", "CPU %", "wakeups/s", "RSS MiB", "PSS MiB",
                "start ms");
    printRow("floor (tray icon + 1 s timer)", floorWithTray, floorStart);
    printRow("program in the tray, span open", inTray, programStart);
    if (vnstatd) {
        printRow("vnstatd, a poll every 2 s (tray run)", vnstatdUsage, -1);
    }
    if (manager.problem().empty()) {
        printRow("floor (network manager run)", floorWithManager, -1);
        printRow("program in the tray, network manager", withManager, -1);
        printRow("bus daemon, nobody talking", busIdle, -1);
        printRow("bus daemon, network manager run", busWithProgram, -1);
    } else {
        std::printf("  no network manager run: %s\n", manager.problem().c_str());
    }
    printRow("floor (during the window run)", floorWithWindow, -1);
    printRow("program, main window shown", shown, -1);

    const double trayCpu = inTray.cpuPercent / std::max(floorWithTray.cpuPercent, 1e-9);
    const double shownCpu = shown.cpuPercent / std::max(floorWithWindow.cpuPercent, 1e-9);
    const double extraRss = inTray.memory.rssMiB - floorWithTray.memory.rssMiB;
    const double startRatio =
        static_cast<double>(programStart) / static_cast<double>(std::max(floorStart, 1L));
    // One tick: the program's time a second in the tray above the floor's, whose second is the
    // same event loop waking for the same timer.
    const double tickMicroseconds = (inTray.cpuPercent - floorWithTray.cpuPercent) / 100.0 * 1e6;
    const double vnstatdPollMicroseconds =
        vnstatdUsage.cpuPercent / 100.0 * 1e6 * kVnstatPollSeconds;
    double poolWakeups = 0;
    for (const auto& [name, perSecond] : shown.wakeupsByThreadName) {
        if (name.find("pooled") != std::string::npos) {
            poolWakeups += perSecond;
        }
    }
    std::printf("ratios and goals\n");
    std::printf("  tray CPU / floor CPU                  %6.2f x      (at most 1 x)    %s\n",
                trayCpu, verdict(trayCpu <= 1.0));
    std::printf("  tray wakeups                          %6.2f /s     (at most 1 /s)   %s\n",
                inTray.wakeupsPerSecond, verdict(inTray.wakeupsPerSecond <= 1));
    if (manager.problem().empty()) {
        const double managerCpu =
            withManager.cpuPercent / std::max(floorWithManager.cpuPercent, 1e-9);
        const double busWakeups = busWithProgram.wakeupsPerSecond - busIdle.wakeupsPerSecond;
        const double busMicroseconds =
            (busWithProgram.cpuPercent - busIdle.cpuPercent) / 100.0 * 1e6;
        std::printf("  tray CPU / floor CPU, network manager %6.2f x      (at most 1 x)    %s\n",
                    managerCpu, verdict(managerCpu <= 1.0));
        std::printf("  tray wakeups, network manager         %6.2f /s     (at most 1 /s)   %s\n",
                    withManager.wakeupsPerSecond, verdict(withManager.wakeupsPerSecond <= 1));
        std::printf("  bus daemon's added wakeups            %6.2f /s     (at most 0.1 /s) %s\n",
                    busWakeups, verdict(busWakeups <= 0.1));
        std::printf("  bus daemon's added time a second      %6.0f us\n", busMicroseconds);
    }
    std::printf("  tray RSS - floor RSS                  %6.1f MiB    (at most 6 MiB)  %s\n",
                extraRss, verdict(extraRss <= 6));
    std::printf("  window CPU / floor CPU                %6.2f x      (at most 3 x)    %s\n",
                shownCpu, verdict(shownCpu <= 3));
    std::printf("  thread-pool wakeups, window shown     %6.2f /s     (none)           %s\n",
                poolWakeups, verdict(poolWakeups < 0.05));
    std::printf("  start to docked icon / floor          %6.2f x      (at most 1.1 x)  %s\n",
                startRatio, verdict(startRatio <= 1.1));
    std::printf("  one tick (tray CPU a second - floor's) %5.0f us     (at most 300 us) %s\n",
                tickMicroseconds, verdict(tickMicroseconds <= 300));
    if (vnstatd) {
        std::printf("  one vnstatd poll                      %6.0f us     (tick / poll %.2f)\n",
                    vnstatdPollMicroseconds,
                    tickMicroseconds / std::max(vnstatdPollMicroseconds, 1e-9));
    } else {
        std::printf("  one vnstatd poll: not measured, vnstatd is not installed\n");
    }
    std::printf("wakeups by thread\n");
    printBusiestThreads("in the tray", inTray);
    printBusiestThreads("network manager", withManager);
    printBusiestThreads("window shown", shown);
    printBusiestThreads("floor", floorWithTray);
    std::printf("span record written: %s\n", recorded ? "yes" : "NO");
    if (!lives.all()) {
        std::printf("program ended during a measured run: its figures are not the program's\n");
    }
    return recorded && lives.all() && programStart >= 0 && floorStart >= 0 ? 0 : 1;
}

}  // namespace
}  // namespace kestro::test

int main(int argc, char** argv) {
    return kestro::test::run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 60);
}
