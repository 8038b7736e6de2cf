/*
 * Wraps the machine's backend set and forwards every call to it, except the network and the
 * dial-up service, which come from the demo script. Each second also moves the scripted phone book
 * one second on, after the machine's own tick.
 */
#include "platform/sim/demo_backends.h"

#include "platform/sim/demo_network.h"

namespace kestro::sim {

namespace {

class DemoBackends final : public platform::Backends {
  public:
    // machine_ is declared before network_, so it is already set when demoNetwork reads its clock;
    // declaring the fields in another order would dereference an empty pointer.
    explicit DemoBackends(std::unique_ptr<platform::Backends> machine)
        : machine_(std::move(machine)),
          network_(demoNetwork(machine_->clock())),
          phoneBook_(demoPhoneBook()) {}

    Clock& clock() override { return machine_->clock(); }
    FileSystem& fileSystem() override { return machine_->fileSystem(); }
    SettingsStore& settings() override { return machine_->settings(); }
    InstanceLock& instanceLock() override { return machine_->instanceLock(); }
    NetworkInfo& network() override { return *network_; }
    RasService& dialup() override { return *phoneBook_; }
    SoundPlayer& sound() override { return machine_->sound(); }
    Shell& shell() override { return machine_->shell(); }
    DesktopNotifier* notifier() override { return machine_->notifier(); }
    bool trayActivationOpensWindow() override { return machine_->trayActivationOpensWindow(); }
    void everySecond() override {
        machine_->everySecond();
        // Moves the scripted dials one second on, delivering their state changes from inside this
        // tick.
        phoneBook_->advanceSeconds(1);
    }
    std::unique_ptr<AppUsageStore> openAppUsageStore(const std::string& path) override {
        return machine_->openAppUsageStore(path);
    }
    std::unique_ptr<AppUsageStore> openAppUsageStoreToRead(const std::string& path) override {
        return machine_->openAppUsageStoreToRead(path);
    }

  private:
    std::unique_ptr<platform::Backends> machine_;
    std::unique_ptr<NetworkInfo> network_;
    std::unique_ptr<ScriptedRasService> phoneBook_;
};

}  // namespace

std::unique_ptr<platform::Backends> makeDemoBackends(std::unique_ptr<platform::Backends> machine) {
    return std::make_unique<DemoBackends>(std::move(machine));
}

}  // namespace kestro::sim
