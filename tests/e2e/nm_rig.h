#pragma once
// The real network manager for the dial-up end-to-end test. nm_rig.sh builds it: two network
// namespaces, a private system bus, NetworkManager with its OpenVPN plug-in on the client side,
// an OpenVPN server on the other. The test binary starts outside, builds the rig, runs itself
// once more inside the client namespace (where the program meets the manager, the carrier and
// the tunnel, and DBUS_SYSTEM_BUS_ADDRESS names the private bus), and takes the rig down when
// that run ends, however it ends.

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veth_namespaces.h"

namespace kestro::test {

inline constexpr const char* kRigDirVariable = "KESTRO_NM_RIG_DIR";
inline constexpr const char* kRigSkipVariable = "KESTRO_NM_RIG_SKIP";

// The rig as the run inside sees it: the values of rig.env, or why there is no rig.
class NmRig {
  public:
    static const NmRig& get() {
        static const NmRig rig;
        return rig;
    }

    const std::string& skipReason() const { return skipReason_; }
    const std::string& dir() const { return dir_; }
    std::string value(const std::string& name) const {
        const auto found = values_.find(name);
        return found == values_.end() ? std::string() : found->second;
    }

  private:
    NmRig() {
        if (const char* why = std::getenv(kRigSkipVariable)) {
            skipReason_ = why;
            return;
        }
        const char* dir = std::getenv(kRigDirVariable);
        if (dir == nullptr) {
            skipReason_ = "not started inside the rig";
            return;
        }
        dir_ = dir;
        values_ = readValues(dir_ + "/rig.env");
    }

  public:
    // NAME=value a line; the value runs to the line's end.
    static std::map<std::string, std::string> readValues(const std::string& file) {
        std::map<std::string, std::string> values;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            if (const auto equals = line.find('='); equals != std::string::npos) {
                values[line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        return values;
    }

  private:
    std::string skipReason_;
    std::string dir_;
    std::map<std::string, std::string> values_;
};

// Outside the rig: builds it, runs this program inside it with the same arguments, takes it
// down and answers the run's exit code. Inside it, or where it cannot be built (the reason is
// then handed to the tests, which skip), answers nothing and the tests run here.
inline std::optional<int> runInsideNmRig(int argc, char** argv) {
    if (std::getenv(kRigDirVariable) != nullptr || std::getenv(kRigSkipVariable) != nullptr) {
        return std::nullopt;
    }
    if (::geteuid() != 0) {
        ::setenv(kRigSkipVariable, "the network manager's rig needs root", 1);
        return std::nullopt;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "kestro-nm-rig-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        std::fprintf(stderr, "no folder for the rig\n");
        return 1;
    }
    const std::string script = KESTRO_NM_RIG;
    const CommandResult up = runCommand(script + " up " + dir);
    if (up.exitCode == 3) {  // a package is missing
        ::setenv(kRigSkipVariable, up.output.c_str(), 1);
        std::filesystem::remove_all(dir);
        return std::nullopt;
    }
    if (up.exitCode != 0) {
        std::fprintf(stderr, "the rig did not come up:\n%s\nits files are in %s\n",
                     up.output.c_str(), dir.c_str());
        runCommand(script + " down " + dir);
        return 1;
    }
    const auto values = NmRig::readValues(dir + "/rig.env");
    ::setenv(kRigDirVariable, dir.c_str(), 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", values.at("DBUS_SYSTEM_BUS_ADDRESS").c_str(), 1);

    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::vector<std::string> args{"ip", "netns", "exec", values.at("RIG_CLIENT_NS"),
                                  std::string(self, length > 0 ? std::size_t(length) : 0)};
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    std::vector<char*> execArgs;
    for (std::string& arg : args) {
        execArgs.push_back(arg.data());
    }
    execArgs.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp("ip", execArgs.data());
        std::_Exit(127);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    const CommandResult down = runCommand(script + " down " + dir);
    if (code == 0 && down.exitCode == 0) {
        std::filesystem::remove_all(dir);
    } else {
        std::fprintf(stderr, "the rig's files and logs are kept in %s\n%s", dir.c_str(),
                     down.output.c_str());
    }
    return code;
}

}  // namespace kestro::test
