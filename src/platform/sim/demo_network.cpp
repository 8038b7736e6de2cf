#include "platform/sim/demo_network.h"

#include <algorithm>

namespace kestro::sim {

namespace {

constexpr int kRounds = 30;
constexpr long kPauseSeconds = 50;

}  // namespace

std::unique_ptr<NetworkInfo> demoNetwork(const Clock& clock) {
    SimNetworkScript script = demoNetworkScript();
    auto dialup = std::find_if(script.adapters.begin(), script.adapters.end(),
                               [](const SimAdapter& a) { return a.name == kDemoAdapter; });
    if (dialup == script.adapters.end() || !dialup->downAt) {
        return std::make_unique<SimNetworkInfo>(clock, std::move(script));
    }
    // The adapter is listed from the start, so its stored tick is restored; it holds its
    // address while online and none in the pauses between: a span, a pause, the next span.
    const SimAdapter online = *dialup;
    script.adapters.erase(dialup);
    const long onlineFor = *online.downAt - online.upAt;
    const long cycle = online.upAt + onlineFor + kPauseSeconds;
    for (int round = 0; round < kRounds; ++round) {
        const long start = round * cycle;
        SimAdapter idle = online;
        idle.addresses.clear();
        idle.upAt = start;
        idle.downAt = start + online.upAt;
        SimAdapter up = online;
        up.upAt = idle.downAt.value();
        up.downAt = up.upAt + onlineFor;
        SimAdapter pause = idle;
        pause.upAt = up.downAt.value();
        pause.downAt = start + cycle;
        script.adapters.insert(script.adapters.end(), {idle, up, pause});
    }
    return std::make_unique<SimNetworkInfo>(clock, std::move(script));
}

std::unique_ptr<ScriptedRasService> demoPhoneBook() {
    return std::make_unique<ScriptedRasService>(std::vector<ScriptedEntry>{
        {"Demo ISP", {"demo", "", false}, {.busyTimes = 1, .connectAfter = 3, .dropAfter = 90}}});
}

}  // namespace kestro::sim
