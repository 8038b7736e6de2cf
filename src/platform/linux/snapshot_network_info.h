#pragma once
// Network information read once for a short moment: the tables a poll reads several times
// (the interface table once per watched adapter, the network parameters once per address)
// come from one reading of the kernel's. A moment is far shorter than the time between two
// polls, so every poll still sees fresh values.

#include <chrono>
#include <functional>
#include <optional>

#include "core/ports/network_info.h"

namespace kestro::linux_backend {

class SnapshotNetworkInfo final : public NetworkInfo {
  public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    SnapshotNetworkInfo(NetworkInfo& inner, std::chrono::milliseconds moment,
                        Now now = std::chrono::steady_clock::now)
        : inner_(inner), moment_(moment), now_(std::move(now)) {}

    NetStatus readAdapters(std::vector<AdapterInfo>& rows) override {
        return adapters_.read(*this, rows, [this](auto& out) { return inner_.readAdapters(out); });
    }
    NetStatus readInterfaces(std::vector<InterfaceInfo>& rows) override {
        return interfaces_.read(*this, rows,
                                [this](auto& out) { return inner_.readInterfaces(out); });
    }
    NetStatus readNetworkParameters(NetworkParameters& params) override {
        return parameters_.read(*this, params,
                                [this](auto& out) { return inner_.readNetworkParameters(out); });
    }
    NetStatus readDnsServers(std::vector<std::string>& servers) override {
        return dnsServers_.read(*this, servers,
                                [this](auto& out) { return inner_.readDnsServers(out); });
    }
    std::string errorText(NetStatus status) const override { return inner_.errorText(status); }

    // The machine told of a change: the next read reads afresh, however recent the last one.
    void forget() {
        adapters_.takenAt.reset();
        interfaces_.takenAt.reset();
        parameters_.takenAt.reset();
        dnsServers_.takenAt.reset();
    }

  private:
    template <class T>
    struct Snapshot {
        std::optional<std::chrono::steady_clock::time_point> takenAt;
        NetStatus status = NetStatus::Ok;
        T value{};

        template <class Read>
        NetStatus read(SnapshotNetworkInfo& owner, T& out, Read readInner) {
            const auto now = owner.now_();
            if (!takenAt || now - *takenAt >= owner.moment_ || now < *takenAt) {
                status = readInner(value);
                takenAt = now;
            }
            out = value;
            return status;
        }
    };

    NetworkInfo& inner_;
    std::chrono::milliseconds moment_;
    Now now_;
    Snapshot<std::vector<AdapterInfo>> adapters_;
    Snapshot<std::vector<InterfaceInfo>> interfaces_;
    Snapshot<NetworkParameters> parameters_;
    Snapshot<std::vector<std::string>> dnsServers_;
};

}  // namespace kestro::linux_backend
