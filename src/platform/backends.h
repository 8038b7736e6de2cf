#pragma once
// The backends of the ports, chosen in one place: the build picks the one platform folder
// whose makeMachineBackends it links (see cmake/KestroPlatform.cmake), and the demo run puts its
// scripted network and phone book (platform/sim) over that machine at start.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/net/platform_sources.h"
#include "core/ports/app_usage_store.h"
#include "core/ports/clock.h"
#include "core/ports/desktop_notifier.h"
#include "core/ports/file_system.h"
#include "core/ports/instance_lock.h"
#include "core/ports/metered_connections.h"
#include "core/ports/network_info.h"
#include "core/ports/ras_service.h"
#include "core/ports/settings_store.h"
#include "core/ports/shell.h"
#include "core/ports/socket_usage.h"
#include "core/ports/sound_player.h"

namespace kestro::platform {

struct BackendOptions {
    bool demo = false;  // the scripted network and phone book of the demo run
    // The folder of the single-instance lock; empty: the platform's own place. The demo run
    // keeps its lock apart from a copy the user runs.
    std::string lockFolder = {};
};

// The machine as the program sees it. Every port lives as long as this object.
class Backends {
  public:
    virtual ~Backends() = default;
    virtual Clock& clock() = 0;
    virtual FileSystem& fileSystem() = 0;
    virtual SettingsStore& settings() = 0;
    virtual InstanceLock& instanceLock() = 0;
    virtual NetworkInfo& network() = 0;
    virtual RasService& dialup() = 0;
    virtual SoundPlayer& sound() = 0;
    virtual Shell& shell() = 0;
    // The desktop's notification service, or none.
    virtual DesktopNotifier* notifier() { return nullptr; }
    // Asked once at start: activating the tray icon opens the main window. True where the
    // desktop's panel shows the icon as an item of its own that a click activates; where the
    // icon is docked in a notification area, left clicks on it do nothing.
    virtual bool trayActivationOpensWindow() { return false; }
    // Runs once a second on the program's thread, for backends that move on with the clock.
    virtual void everySecond() {}
    // Has `notice` run on the program's thread whenever what decides "online" may have changed
    // (links, addresses, the resolver files, the dial-up connections). Answers whether the
    // machine tells of such changes; where it does not, the program polls every second.
    virtual bool tellNetworkChanges(std::function<void()> /*notice*/) { return false; }
    // The machine's connections with their owners, where the platform can tell them, or none.
    virtual SocketUsageSource* socketUsage() { return nullptr; }
    // The kinds of online this platform adds to the core's own, each with its option, or none.
    virtual std::vector<PlatformSource> onlineSources() { return {}; }
    // Whether a connection is metered, and marking it so, where the platform can tell; or none.
    virtual MeteredConnections* meteredConnections() { return nullptr; }
    // Opens (making it when missing) the store of the usage per application at a path, or none.
    virtual std::unique_ptr<AppUsageStore> openAppUsageStore(const std::string& /*path*/) {
        return nullptr;
    }
    // Opens the store of the usage per application at a path to be read only, or none.
    virtual std::unique_ptr<AppUsageStore> openAppUsageStoreToRead(const std::string& /*path*/) {
        return nullptr;
    }
};

// The backends of the platform this program was built for, or the demo's set over them.
std::unique_ptr<Backends> makeBackends(const BackendOptions& options);
// The platform's own backends; each platform folder defines it once.
std::unique_ptr<Backends> makeMachineBackends(const BackendOptions& options);

}  // namespace kestro::platform
