#pragma once
// The network manager as the program meets it on a desktop, for the program's benchmark: a
// private bus daemon standing in for the system bus (listening on a socket file, which every
// network namespace reaches), the mock network manager of python3-dbusmock on it, one wired
// device and one active wired connection. Both processes end with the object.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "program_rig.h"

namespace kestro::test {

class MockNetworkManager {
  public:
    static constexpr const char* kTemplate =
        "/usr/lib/python3/dist-packages/dbusmock/templates/networkmanager.py";

    // `folder`: where the bus's socket file goes.
    explicit MockNetworkManager(const std::string& folder)
        : address_("unix:path=" + folder + "/system_bus_socket") {
        if (!std::filesystem::exists(kTemplate) ||
            runCommand("command -v dbus-daemon && command -v gdbus").exitCode != 0) {
            missing_ = "python3-dbusmock, dbus-daemon or gdbus is not installed";
            return;
        }
        bus_ = std::make_unique<BackgroundProcess>(
            "dbus-daemon --session --nofork --address=" + address_ + " >/dev/null 2>&1");
        mock_ = std::make_unique<BackgroundProcess>(
            "env DBUS_SYSTEM_BUS_ADDRESS=" + address_ +
            " /usr/bin/python3 -m dbusmock --template networkmanager >/dev/null 2>&1");
        ready_ = waitForManager() && addActiveWiredConnection();
    }

    // Why there is no manager, or empty.
    std::string problem() const {
        if (!missing_.empty()) {
            return missing_;
        }
        return ready_ ? std::string() : "the mock network manager did not come up";
    }
    const std::string& address() const { return address_; }
    pid_t busPid() const { return bus_ ? bus_->pid() : -1; }
    pid_t managerPid() const { return mock_ ? mock_->pid() : -1; }

  private:
    CommandResult call(const std::string& path, const std::string& method,
                       const std::string& args) const {
        return runCommand("gdbus call --address " + address_ +
                          " --dest org.freedesktop.NetworkManager --object-path " + path +
                          " --method " + method + " " + args + " 2>&1");
    }

    bool waitForManager() const {
        for (int i = 0; i < 100; ++i) {
            if (call("/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Peer.Ping", "")
                    .exitCode == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // gdbus prints a returned object path as ('/a/b',) or (objectpath '/a/b',).
    static std::string pathIn(const std::string& reply) {
        const auto start = reply.find('\'');
        const auto end = reply.find('\'', start + 1);
        return start == std::string::npos || end == std::string::npos
                   ? std::string()
                   : reply.substr(start + 1, end - start - 1);
    }

    bool addActiveWiredConnection() const {
        const std::string device =
            pathIn(call("/org/freedesktop", "org.freedesktop.DBus.Mock.AddEthernetDevice",
                        "mock_Ethernet1 eth0 100")
                       .output);
        const std::string profile = pathIn(
            call("/org/freedesktop/NetworkManager/Settings",
                 "org.freedesktop.NetworkManager.Settings.AddConnection",
                 "\"{'connection': {'id': <'Wired connection 1'>, 'type': <'802-3-ethernet'>}}\"")
                .output);
        if (device.empty() || profile.empty()) {
            return false;
        }
        return call("/org/freedesktop", "org.freedesktop.DBus.Mock.AddActiveConnection",
                    "\"['" + device + "']\" " + profile + " / wired1 2")
                   .exitCode == 0;
    }

    std::string address_;
    std::string missing_;
    std::unique_ptr<BackgroundProcess> bus_;
    std::unique_ptr<BackgroundProcess> mock_;
    bool ready_ = false;
};

}  // namespace kestro::test
