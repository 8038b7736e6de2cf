// The backends of a Windows desktop: files, registry, named mutex, IP Helper, Remote Access
// Service, PlaySound and ShellExecute, all through the Unicode calls.

#include "platform/backends.h"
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
    Win32Backends() = default;

    Clock& clock() override { return clock_; }
    FileSystem& fileSystem() override { return fs_; }
    SettingsStore& settings() override { return settings_; }
    InstanceLock& instanceLock() override { return lock_; }
    NetworkInfo& network() override { return ipHelper_; }
    // Made at the first use only: a demo run over these backends never loads the service.
    RasService& dialup() override {
        if (!service_) {
            service_ = std::make_unique<win32::RasApiService>();
        }
        return *service_;
    }
    SoundPlayer& sound() override { return sound_; }
    Shell& shell() override { return shell_; }

  private:
    win32::LocalClock clock_;
    win32::Win32FileSystem fs_;
    win32::RegistrySettingsStore settings_;
    win32::MutexInstanceLock lock_;
    win32::IpHelperNetworkInfo ipHelper_;
    std::unique_ptr<win32::RasApiService> service_;
    win32::PlaySoundPlayer sound_;
    win32::ShellExecuteShell shell_;
};

}  // namespace

std::unique_ptr<Backends> makeMachineBackends(const BackendOptions& /*options*/) {
    return std::make_unique<Win32Backends>();
}

}  // namespace kestro::platform
