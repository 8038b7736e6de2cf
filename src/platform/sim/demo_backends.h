#pragma once
// The demo run's backend set: the machine's own files, settings, lock, sound and desktop, with
// the scripted network and phone book of the demo in place of the real ones, and no usage per
// application (the scripted network has no connections with owners).

#include <memory>

#include "platform/backends.h"

namespace kestro::sim {

std::unique_ptr<platform::Backends> makeDemoBackends(std::unique_ptr<platform::Backends> machine);

}  // namespace kestro::sim
