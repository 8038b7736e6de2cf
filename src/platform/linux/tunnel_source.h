#pragma once
// Online through a tunnel interface that is up: a tun or tap device, whichever program made it
// and holds it open, with a usable address. Its address alone makes it online; its counters
// are those of the interface.

#include <string>
#include <vector>

#include "core/net/probed_source.h"

namespace kestro::linux_backend {

class TunnelSource final : public ProbedSource {
  public:
    // `interfaceFolder` lists the interfaces as the kernel's class folder does, one folder per
    // interface; a tun or tap device's holds the file "tun_flags".
    explicit TunnelSource(NetworkInfo& net, std::string interfaceFolder = "/sys/class/net")
        : ProbedSource(net), interfaceFolder_(std::move(interfaceFolder)) {}

    std::string displayName() const override { return "Tunnel interface"; }
    bool isUp() const override { return reading().adapterOnline; }

  private:
    std::vector<std::string> watchedNames() override;
    const std::vector<std::string>* onlineByAddressAlone() const override { return &tunnels_; }

    std::string interfaceFolder_;
    std::vector<std::string> tunnels_;
};

}  // namespace kestro::linux_backend
