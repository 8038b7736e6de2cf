/*
 * Builds the platform's own machine backends and, for a demo run, hands them to the demo set built
 * over them.
 */
#include "platform/backends.h"

#include "platform/sim/demo_backends.h"

namespace kestro::platform {

std::unique_ptr<Backends> makeBackends(const BackendOptions& options) {
    std::unique_ptr<Backends> machine = makeMachineBackends(options);
    return options.demo ? sim::makeDemoBackends(std::move(machine)) : std::move(machine);
}

}  // namespace kestro::platform
