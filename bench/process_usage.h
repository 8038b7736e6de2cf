#pragma once
// What a running process uses, read from /proc for the benchmarks that measure the program:
// processor time of all its threads (/proc/PID/task/*/schedstat), voluntary wakeups (voluntary
// context switches of all its threads), resident and proportional memory (smaps_rollup), and
// two processes measured over the same seconds.

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>

namespace kestro::test {

using SteadyClock = std::chrono::steady_clock;

inline std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

inline long statusField(const std::string& path, const std::string& name) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name, 0) == 0) {
            return std::stol(line.substr(name.size()));
        }
    }
    return 0;
}

struct ThreadUsage {
    std::string name;
    double cpuSeconds = 0;
    long wakeups = 0;  // voluntary context switches
};

// Every thread of the process at one moment.
struct Sample {
    SteadyClock::time_point at;
    std::map<std::string, ThreadUsage> threads;  // by thread id
};

inline Sample sample(pid_t pid) {
    Sample taken{SteadyClock::now(), {}};
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string path = task.path().string();
        ThreadUsage usage;
        usage.name = firstLine(path + "/comm");
        const std::string schedstat = firstLine(path + "/schedstat");
        usage.cpuSeconds = schedstat.empty() ? 0 : std::stod(schedstat) / 1e9;
        usage.wakeups = statusField(path + "/status", "voluntary_ctxt_switches:");
        taken.threads[task.path().filename().string()] = usage;
    }
    return taken;
}

struct Memory {
    double rssMiB = 0;
    double pssMiB = 0;
};

inline Memory memory(pid_t pid) {
    const std::string rollup = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    return {static_cast<double>(statusField(rollup, "Rss:")) / 1024.0,
            static_cast<double>(statusField(rollup, "Pss:")) / 1024.0};
}

// What a process used between two samples; a thread that ended in between is not counted.
struct Usage {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
    Memory memory;
    std::map<std::string, double> wakeupsByThreadName;  // per second
};

inline Usage usageBetween(const Sample& from, const Sample& to, const Memory& memory) {
    const double seconds = std::chrono::duration<double>(to.at - from.at).count();
    Usage usage;
    usage.memory = memory;
    double cpu = 0;
    long wakeups = 0;
    for (const auto& [id, now] : to.threads) {
        const auto before = from.threads.find(id);
        const double threadCpu =
            now.cpuSeconds - (before == from.threads.end() ? 0 : before->second.cpuSeconds);
        const long threadWakeups =
            now.wakeups - (before == from.threads.end() ? 0 : before->second.wakeups);
        cpu += threadCpu;
        wakeups += threadWakeups;
        usage.wakeupsByThreadName[now.name] += static_cast<double>(threadWakeups) / seconds;
    }
    usage.cpuPercent = 100.0 * cpu / seconds;
    usage.wakeupsPerSecond = static_cast<double>(wakeups) / seconds;
    return usage;
}

// Measures two running processes over the same seconds.
inline std::pair<Usage, Usage> measureSideBySide(pid_t first, pid_t second, int seconds) {
    const Sample firstFrom = sample(first);
    const Sample secondFrom = sample(second);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Sample firstTo = sample(first);
    const Sample secondTo = sample(second);
    return {usageBetween(firstFrom, firstTo, memory(first)),
            usageBetween(secondFrom, secondTo, memory(second))};
}

// The threads that woke at least once in 20 seconds, with their wakeups per second.
inline void printBusiestThreads(const char* what, const Usage& usage) {
    std::printf("  %s:", what);
    for (const auto& [name, perSecond] : usage.wakeupsByThreadName) {
        if (perSecond >= 0.05) {
            std::printf("  %s %.1f/s", name.c_str(), perSecond);
        }
    }
    std::printf("\n");
}

}  // namespace kestro::test
