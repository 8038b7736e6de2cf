#pragma once
// The demo run's scripted machine: a dial-up adapter that comes and goes with pauses between
// its spans, and a phone book with one entry that connects after a few seconds.

#include <memory>
#include <string_view>

#include "core/ports/clock.h"
#include "core/ports/network_info.h"
#include "platform/sim/scripted_ras_service.h"
#include "platform/sim/sim_network_info.h"

namespace kestro::sim {

// The adapter whose spans the demo records.
inline constexpr std::string_view kDemoAdapter = "ppp0";

std::unique_ptr<NetworkInfo> demoNetwork(const Clock& clock);
std::unique_ptr<ScriptedRasService> demoPhoneBook();

}  // namespace kestro::sim
