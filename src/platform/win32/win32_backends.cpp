// The backends of a Windows desktop: files, registry, named mutex, IP Helper, Remote Access
// Service, PlaySound and ShellExecute, all through the Unicode calls. The demo run replaces the
// network and the phone book by scripted ones.

#include "platform/backends.h"
#include "platform/sim/demo_network.h"
#include "platform/win32/desktop_services.h"
#include "platform/win32/ip_helper_network_info.h"
#include "platform/win32/mutex_instance_lock.h"
#include "platform/win32/ras_api_service.h"
#include "platform/win32/registry_settings_store.h"
#include "platform/win32/win32_file_system.h"

namespace kestro::platform {

namespace {

class Win32Backends final : public Backends {
  public:
    explicit Win32Backends(const BackendOptions& options) {
        if (options.demo) {
            demoNetwork_ = sim::demoNetwork(clock_);
            demoPhoneBook_ = sim::demoPhoneBook();
        } else {
            service_ = std::make_unique<win32::RasApiService>();
        }
    }

    Clock& clock() override { return clock_; }
    FileSystem& fileSystem() override { return fs_; }
    SettingsStore& settings() override { return settings_; }
    InstanceLock& instanceLock() override { return lock_; }
    NetworkInfo& network() override {
        return demoNetwork_ ? *demoNetwork_ : static_cast<NetworkInfo&>(ipHelper_);
    }
    RasService& dialup() override {
        return demoPhoneBook_ ? static_cast<RasService&>(*demoPhoneBook_) : *service_;
    }
    SoundPlayer& sound() override { return sound_; }
    Shell& shell() override { return shell_; }
    void everySecond() override {
        if (demoPhoneBook_) {
            demoPhoneBook_->advanceSeconds(1);
        }
    }

  private:
    win32::LocalClock clock_;
    win32::Win32FileSystem fs_;
    win32::RegistrySettingsStore settings_;
    win32::MutexInstanceLock lock_;
    win32::IpHelperNetworkInfo ipHelper_;
    std::unique_ptr<win32::RasApiService> service_;
    std::unique_ptr<NetworkInfo> demoNetwork_;
    std::unique_ptr<sim::ScriptedRasService> demoPhoneBook_;
    win32::PlaySoundPlayer sound_;
    win32::ShellExecuteShell shell_;
};

}  // namespace

std::unique_ptr<Backends> makeBackends(const BackendOptions& options) {
    return std::make_unique<Win32Backends>(options);
}

}  // namespace kestro::platform
