// One look at 2,000 TCP sockets through the kernel backend, and the count of what they moved.
// As root the benchmark moves into a network namespace of its own, where it makes 1,000
// connections to itself over a private address (both ends held by this process, so every
// socket has an owner to find); otherwise it says why and does nothing.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/apps/app_usage_tally.h"
#include "platform/linux/socket_usage_linux.h"

namespace kestro {
namespace {

constexpr int kConnections = 1000;  // two sockets each
constexpr const char* kAddress = "10.99.0.1";

std::vector<int> connections;

bool allowManyFiles() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max < 3 * kConnections) {
        return false;
    }
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Both ends of kConnections connections to a listener on kAddress.
bool connectToSelf() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, kAddress, &address.sin_addr);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 128) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    for (int i = 0; i < kConnections; ++i) {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            return false;
        }
        const int server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (server < 0 || ::send(client, "x", 1, 0) != 1) {
            return false;
        }
        connections.push_back(client);
        connections.push_back(server);
    }
    return true;
}

// One byte over one of the connections (a different one each time), so that the kernel's TCP
// statistics change and the next look dumps the sockets.
void moveAByte(benchmark::State& state, std::size_t& turn) {
    state.PauseTiming();
    const std::size_t pair = 2 * (turn++ % kConnections);
    char byte = 'x';
    ::send(connections[pair], &byte, 1, 0);
    ::recv(connections[pair + 1], &byte, 1, MSG_DONTWAIT);
    state.ResumeTiming();
}

// Steady looks after something moved: a dump, every socket's owner known from the first one.
void BM_LookAtTwoThousandSockets(benchmark::State& state) {
    linux_backend::LinuxSocketUsage usage;
    SocketSample sample;
    usage.sample(sample);
    const std::uint64_t dumpsBefore = usage.dumps();
    std::size_t turn = 0;
    for (auto _ : state) {
        moveAByte(state, turn);
        usage.sample(sample);
        benchmark::DoNotOptimize(sample.open.data());
    }
    if (sample.open.size() < 2 * kConnections) {
        state.SkipWithError("the connections are not in the dump");
    }
    if (usage.dumps() - dumpsBefore != static_cast<std::uint64_t>(state.iterations())) {
        state.SkipWithError("a look did not dump");
    }
    state.counters["sockets"] = static_cast<double>(sample.open.size());
}
BENCHMARK(BM_LookAtTwoThousandSockets)->Unit(benchmark::kMicrosecond);

// A look and its count, as the program makes them: after a byte moved (a dump), or while
// nothing moves (the last dump reused: the kernel's TCP statistics are read, and a dump is made
// at every sixth look).
void BM_LookAndCountTwoThousandSockets(benchmark::State& state, bool moved) {
    linux_backend::LinuxSocketUsage usage;
    AppUsageTally tally;
    SocketSample sample;
    usage.sample(sample);
    tally.add(sample, 20000);
    std::size_t turn = 0;
    for (auto _ : state) {
        if (moved) {
            moveAByte(state, turn);
        }
        usage.sample(sample);
        tally.add(sample, 20000);
    }
    state.counters["known"] = static_cast<double>(tally.knownConnections());
    state.counters["dumps"] = static_cast<double>(usage.dumps());
}
BENCHMARK_CAPTURE(BM_LookAndCountTwoThousandSockets, after_a_byte_moved, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LookAndCountTwoThousandSockets, idle, false)->Unit(benchmark::kMicrosecond);

// The first look, which finds the owner of every socket in the processes' descriptors.
void BM_FirstLookFindsTheOwners(benchmark::State& state) {
    SocketSample sample;
    for (auto _ : state) {
        state.PauseTiming();
        linux_backend::LinuxSocketUsage usage;
        state.ResumeTiming();
        usage.sample(sample);
    }
    if (sample.open.empty() || sample.open.front().application.empty()) {
        state.SkipWithError("the sockets' owner was not found");
    }
}
BENCHMARK(BM_FirstLookFindsTheOwners)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestro

int main(int argc, char** argv) {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "skipped: a network namespace of its own needs root\n");
        return 0;
    }
    if (std::system("ip link set lo up && ip address add 10.99.0.1/8 dev lo") != 0 ||
        !kestro::allowManyFiles() || !kestro::connectToSelf()) {
        std::fprintf(stderr, "the connections could not be made\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
