// One network poll through the kernel backend over sixteen watched veth interfaces. As root the
// benchmark makes a network namespace with eight veth pairs, each end up with an address, runs
// itself again inside it, and deletes the namespace afterwards.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/net/network_poll.h"
#include "platform/linux/network_info_linux.h"
#include "platform/linux/snapshot_network_info.h"

namespace kestro {
namespace {

constexpr int kPairs = 8;
constexpr const char* kInnerMarker = "KESTRO_BENCH_NETNS_INNER";

std::string interfaceName(int i) {
    return "kb" + std::to_string(i);
}

void pollSixteen(benchmark::State& state, NetworkInfo& net, std::function<void()> nextPoll = {}) {
    WatchMode mode{false, true, {}};
    for (int i = 0; i < 2 * kPairs; ++i) {
        mode.checkedAdapters.push_back(interfaceName(i));
    }
    StoredFormLocale locale;
    NetworkPoll poll(net, mode, locale);
    poll.pollNetwork();
    if (poll.status().AdapterText.empty()) {
        state.SkipWithError("the veth interfaces are not visible");
    }
    for (auto _ : state) {
        if (nextPoll) {
            state.PauseTiming();
            nextPoll();
            state.ResumeTiming();
        }
        poll.pollNetwork();
        benchmark::DoNotOptimize(poll.status().adapterOnline);
    }
}

// The kernel's tables read anew for every question of the poll.
void BM_PollNetworkStatusLinux(benchmark::State& state) {
    linux_backend::LinuxNetworkInfo net;
    pollSixteen(state, net);
}
BENCHMARK(BM_PollNetworkStatusLinux);

// As the program runs it: one reading of each table serves the whole poll.
void BM_PollNetworkStatusLinuxSnapshot(benchmark::State& state) {
    linux_backend::LinuxNetworkInfo kernel;
    std::chrono::steady_clock::time_point now{};
    linux_backend::SnapshotNetworkInfo net(kernel, std::chrono::milliseconds(100),
                                           [&now] { return now; });
    // Every poll comes a second after the last one, so each reads the kernel afresh.
    pollSixteen(state, net, [&now] { now += std::chrono::seconds(1); });
}
BENCHMARK(BM_PollNetworkStatusLinuxSnapshot);

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Eight pairs: kb0/kb1 … kb14/kb15, pair p on 10.66.p.0/24.
bool makeInterfaces(const std::string& ns) {
    for (int p = 0; p < kPairs; ++p) {
        const std::string a = interfaceName(2 * p);
        const std::string b = interfaceName(2 * p + 1);
        const std::string net = "10.66." + std::to_string(p) + ".";
        const std::string ip = "ip -n " + ns + " ";
        if (shell(ip + "link add " + a + " type veth peer name " + b) != 0 ||
            shell(ip + "address add " + net + "1/24 dev " + a) != 0 ||
            shell(ip + "address add " + net + "2/24 dev " + b) != 0 ||
            shell(ip + "link set " + a + " up") != 0 || shell(ip + "link set " + b + " up") != 0) {
            return false;
        }
    }
    return true;
}

// Runs the benchmarks again inside a namespace of their own; answers the exit code.
int runInsideNamespace(int argc, char** argv) {
    if (::geteuid() != 0) {
        std::fprintf(stderr, "skipped: making network namespaces needs root\n");
        return 0;
    }
    const std::string ns = "kestro-bench-" + std::to_string(::getpid());
    if (shell("ip netns add " + ns) != 0) {
        std::fprintf(stderr, "skipped: ip netns add is not permitted here\n");
        return 0;
    }
    int code = 1;
    if (makeInterfaces(ns)) {
        std::string command = std::string("env ") + kInnerMarker + "=1 ip netns exec " + ns + " " +
                              std::filesystem::read_symlink("/proc/self/exe").string();
        for (int i = 1; i < argc; ++i) {
            command += std::string(" '") + argv[i] + "'";
        }
        code = shell(command);
    }
    shell("ip netns delete " + ns);
    return code;
}

}  // namespace
}  // namespace kestro

int main(int argc, char** argv) {
    if (std::getenv(kestro::kInnerMarker) == nullptr) {
        return kestro::runInsideNamespace(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
