#pragma once
// Shell commands for tests, and two network namespaces of a test's own joined by a veth pair:
// the near end stays down and without an address for the test to drive, the far end is up with
// its address. Both namespaces go with the object.

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <sys/wait.h>
#include <unistd.h>

namespace kestro::test {

struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command to its end; its output and errors together.
inline CommandResult runCommand(const std::string& command) {
    CommandResult result;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
    if (!pipe) {
        return result;
    }
    std::array<char, 512> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe.get()) != nullptr) {
        result.output += chunk.data();
    }
    const int status = ::pclose(pipe.release());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class VethNamespaces {
  public:
    // `prefix` makes the namespaces' names ("<prefix>-<pid>-a" and "-b").
    VethNamespaces(const std::string& prefix, std::string nearDevice, std::string farDevice,
                   const std::string& farAddressWithPrefix)
        : nearDevice_(std::move(nearDevice)), farDevice_(std::move(farDevice)) {
        if (::geteuid() != 0) {
            skipReason_ = "making network namespaces needs root";
            return;
        }
        const std::string base = prefix + "-" + std::to_string(::getpid());
        if (const CommandResult added = runCommand("ip netns add " + base + "-a");
            added.exitCode != 0) {
            skipReason_ = "ip netns add is not permitted here: " + added.output;
            return;
        }
        near_ = base + "-a";
        if (runCommand("ip netns add " + base + "-b").exitCode == 0) {
            far_ = base + "-b";
        }
        if (const CommandResult veth =
                runCommand("ip -n " + near_ + " link add " + nearDevice_ + " type veth peer name " +
                           farDevice_ + " netns " + far_);
            far_.empty() || veth.exitCode != 0) {
            skipReason_ = "this kernel makes no veth pair: " + veth.output;
            return;
        }
        const CommandResult far =
            runCommand("ip -n " + far_ + " address add " + farAddressWithPrefix + " dev " +
                       farDevice_ + " && ip -n " + far_ + " link set " + farDevice_ + " up");
        if (far.exitCode != 0) {
            setupError_ = far.output;
        }
    }

    ~VethNamespaces() {
        if (!near_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all("/etc/netns/" + near_, ignored);
            std::filesystem::remove("/etc/netns", ignored);  // only when no one else uses it
            runCommand("ip netns delete " + near_);
        }
        if (!far_.empty()) {
            runCommand("ip netns delete " + far_);
        }
    }
    VethNamespaces(const VethNamespaces&) = delete;
    VethNamespaces& operator=(const VethNamespaces&) = delete;

    // Why the machine cannot make the pair (the test skips), or empty.
    const std::string& skipReason() const { return skipReason_; }
    // What went wrong after the pair was made (the test fails), or empty.
    const std::string& setupError() const { return setupError_; }

    const std::string& nearNamespace() const { return near_; }
    const std::string& nearDevice() const { return nearDevice_; }
    const std::string& farNamespace() const { return far_; }
    const std::string& farDevice() const { return farDevice_; }

    // A command run inside the near namespace, where /etc/resolv.conf is `resolvConf` when one
    // was given to useResolverFile.
    std::string inNear(const std::string& command) const {
        return "ip netns exec " + near_ + " " + command;
    }
    void useResolverFile(const std::string& content) const {
        std::filesystem::create_directories("/etc/netns/" + near_);
        std::unique_ptr<FILE, int (*)(FILE*)> file(
            std::fopen(("/etc/netns/" + near_ + "/resolv.conf").c_str(), "w"), std::fclose);
        if (file) {
            std::fputs(content.c_str(), file.get());
        }
    }

  private:
    std::string nearDevice_;
    std::string farDevice_;
    std::string near_;
    std::string far_;
    std::string skipReason_;
    std::string setupError_;
};

}  // namespace kestro::test
