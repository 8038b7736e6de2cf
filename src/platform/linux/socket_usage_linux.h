#pragma once
// The machine's TCP connections read from the kernel's socket diagnostics (sock_diag): a dump
// of the IPv4 and IPv6 sockets with their byte counters, and the kernel's notices of sockets
// destroyed since the last look, with their final counters. A socket is owned by the
// application of the process that holds it, found through the process's descriptor table; only
// the user's own processes are looked at, and a socket's owner is looked up until it is found
// (for a few looks at the most). A look reuses the last dump while the kernel's TCP statistics
// show that no segment moved since.

#include <cstdint>
#include <memory>
#include <string>

#include "core/ports/socket_usage.h"

namespace kestro::linux_backend {

class LinuxSocketUsage final : public SocketUsageSource {
  public:
    LinuxSocketUsage();
    ~LinuxSocketUsage() override;
    LinuxSocketUsage(const LinuxSocketUsage&) = delete;
    LinuxSocketUsage& operator=(const LinuxSocketUsage&) = delete;

    bool sample(SocketSample& sample) override;

    // Why the connections cannot be read, or why the closing notices are not heard (the last
    // bytes of a connection that closes between two looks are then lost); empty when all works.
    const std::string& failure() const;
    // The dumps of the kernel's socket tables made so far: a look reuses the last one while the
    // kernel's TCP statistics have not changed since (for at most a minute of looks).
    std::uint64_t dumps() const;

  private:
    class Kernel;
    std::unique_ptr<Kernel> kernel_;
};

}  // namespace kestro::linux_backend
