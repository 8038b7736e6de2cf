// The backends of a Linux desktop: files through POSIX calls, the settings file with the XDG
// autostart entry, a lock file for the single instance, the kernel's network tables (with the
// local resolver's servers where resolv.conf names only its stub), the network manager's
// connection profiles as the phone book, and the desktop's sound, document opener, notifications
// and tray protocol, the TCP connections with their owners and the SQLite file of the usage per
// application, the tunnel interfaces that are up, and the connections' metered state.

#include <chrono>

#include "core/text/decoder.h"
#include "core/text/stored_texts.h"
#include "platform/backends.h"
#include "platform/common/system_clock.h"
#include "platform/linux/autostart_entry.h"
#include "platform/linux/desktop/dbus_desktop_notifier.h"
#include "platform/linux/desktop/loaded_sound_player.h"
#include "platform/linux/desktop/qt_shell.h"
#include "platform/linux/desktop/status_notifier_host.h"
#include "platform/linux/flock_instance_lock.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/linux/linux_settings_store.h"
#include "platform/linux/network_info_linux.h"
#include "platform/linux/network_notices.h"
#include "platform/linux/nm/nm_metered.h"
#include "platform/linux/nm/nm_ras_service.h"
#include "platform/linux/resolved/resolved_dns_servers.h"
#include "platform/linux/snapshot_network_info.h"
#include "platform/linux/socket_usage_linux.h"
#include "platform/linux/tunnel_source.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sqlite/sqlite_app_usage_store.h"

namespace kestro::platform {

namespace {

// How long one reading of the kernel's tables serves: a whole poll, never two.
constexpr std::chrono::milliseconds kSnapshotLife{100};

// The kinds of online this platform adds, each with the option that switches it on.
PlatformSources addedOnlineSources(NetworkInfo& kernel) {
    PlatformSources sources;
    sources.add<linux_backend::TunnelSource>(SourceOption::TunnelInterfaces, kernel);
    return sources;
}

class LinuxBackends final : public Backends {
  public:
    explicit LinuxBackends(const BackendOptions& options)
        : settings_(linux_backend::defaultSettingsPath(), linux_backend::defaultAutostartPath(),
                    texts::decode(texts::RunAtLogonKey)),
          lock_(options.lockFolder),
          snapshot_(kernel_, kSnapshotLife) {
        kernel_.askStubResolver(&resolver_);
    }

    Clock& clock() override { return clock_; }
    FileSystem& fileSystem() override { return fs_; }
    SettingsStore& settings() override { return settings_; }
    InstanceLock& instanceLock() override { return lock_; }
    // The network's dial-up adapters carry the names of the network manager's profiles.
    NetworkInfo& network() override {
        manager();
        return snapshot_;
    }
    RasService& dialup() override { return manager(); }
    SoundPlayer& sound() override { return sound_; }
    Shell& shell() override { return shell_; }
    DesktopNotifier* notifier() override { return &notifier_; }
    bool trayActivationOpensWindow() override { return statusNotifierHostPresent(); }
    SocketUsageSource* socketUsage() override { return &sockets_; }
    std::vector<PlatformSource> onlineSources() override { return sources_.entries(); }
    bool tellNetworkChanges(std::function<void()> notice) override {
        auto told = [this, notice = std::move(notice)] {
            snapshot_.forget();
            notice();
        };
        QObject::connect(&manager(), &nm::NmRasService::connectionsChanged, told);
        notices_ = std::make_unique<linux_backend::NetworkNotices>(kernel_.kernelReader(),
                                                                   kernel_.resolverFiles(), told);
        return kernel_.kernelReader() != nullptr && kernel_.kernelReader()->noticeDescriptor() >= 0;
    }
    MeteredConnections* meteredConnections() override {
        if (!metered_) {
            metered_ = std::make_unique<nm::NmMeteredConnections>();
        }
        return metered_.get();
    }
    std::unique_ptr<AppUsageStore> openAppUsageStore(const std::string& path) override {
        return openStore(path, sqlite::OpenMode::ReadWrite);
    }
    std::unique_ptr<AppUsageStore> openAppUsageStoreToRead(const std::string& path) override {
        return openStore(path, sqlite::OpenMode::ReadOnly);
    }

  private:
    static std::unique_ptr<AppUsageStore> openStore(const std::string& path,
                                                    sqlite::OpenMode mode) {
        auto store = std::make_unique<sqlite::SqliteAppUsageStore>(path, mode);
        return store->isOpen() ? std::move(store) : nullptr;
    }
    // Made at the first use only: a demo run over these backends never talks to the manager.
    nm::NmRasService& manager() {
        if (!manager_) {
            manager_ = std::make_unique<nm::NmRasService>();
            kernel_.nameDialupAdapters([manager = manager_.get()](const AdapterInfo& adapter) {
                return manager->connectionCarriedBy(adapter);
            });
        }
        return *manager_;
    }

    SystemClock clock_;
    posix::PosixFileSystem fs_;
    linux_backend::LinuxSettingsStore settings_;
    linux_backend::FlockInstanceLock lock_;
    resolved::ResolvedDnsServers resolver_;
    linux_backend::LinuxNetworkInfo kernel_;
    linux_backend::SnapshotNetworkInfo snapshot_;
    std::unique_ptr<nm::NmRasService> manager_;
    // A reading of the kernel's tables of its own for the sources below: interfaces keep their
    // names, also where the network manager's profile carries them.
    linux_backend::LinuxNetworkInfo plainKernel_;
    PlatformSources sources_ = addedOnlineSources(plainKernel_);
    std::unique_ptr<nm::NmMeteredConnections> metered_;
    LoadedSoundPlayer sound_;
    QtShell shell_;
    DBusDesktopNotifier notifier_;
    linux_backend::LinuxSocketUsage sockets_;
    std::unique_ptr<linux_backend::NetworkNotices> notices_;
};

}  // namespace

std::unique_ptr<Backends> makeMachineBackends(const BackendOptions& options) {
    return std::make_unique<LinuxBackends>(options);
}

}  // namespace kestro::platform
