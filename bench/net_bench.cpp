// One network poll over sixteen watched adapters, each with an address and an interface row.

#include <benchmark/benchmark.h>

#include "core/net/ticked_adapters_source.h"
#include "fake_network_info.h"

namespace kestro {
namespace {

constexpr int kAdapters = 16;

// Builds sixteen adapters, enp0s0 to enp15s0, each with its own 10.0.i.2 address, and ticks every
// one; only source.poll() runs inside the timed loop.
void BM_PollNetworkStatus(benchmark::State& state) {
    test::FakeNetworkInfo net;
    std::vector<std::string> ticked;
    for (int i = 0; i < kAdapters; ++i) {
        const std::string name = "enp" + std::to_string(i) + "s0";
        // Each adapter gets a distinct number, i + 1, and a distinct counter value, so no two rows
        // are alike.
        net.addAdapter(name, static_cast<std::uint32_t>(i + 1),
                       {{"10.0." + std::to_string(i) + ".2", "255.255.255.0"}},
                       (5ULL << 30) + static_cast<std::uint64_t>(i), 1000);
        ticked.push_back(name);
    }
    net.params.dnsServers = {"10.0.0.1", "10.0.0.2"};
    TickedAdaptersSource source(net, ticked, nullptr);
    for (auto _ : state) {
        // Passing adapterOnline through DoNotOptimize keeps the compiler from dropping the poll.
        benchmark::DoNotOptimize(source.poll().adapterOnline);
    }
}
BENCHMARK(BM_PollNetworkStatus);

}  // namespace
}  // namespace kestro

BENCHMARK_MAIN();
