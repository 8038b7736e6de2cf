#pragma once
// Scripted network tables: rows are plain members the test edits between polls, each read can
// be made to fail with any code, and every read is counted.

#include <map>
#include <string>
#include <vector>

#include "core/ports/network_info.h"

namespace kestro::test {

class FakeNetworkInfo final : public NetworkInfo {
  public:
    NetStatus readAdapters(std::vector<AdapterInfo>& rows) override {
        ++adapterReads;
        return answer(adaptersStatus, adapters, rows);
    }
    NetStatus readInterfaces(std::vector<InterfaceInfo>& rows) override {
        ++interfaceReads;
        return answer(interfacesStatus, interfaces, rows);
    }
    NetStatus readNetworkParameters(NetworkParameters& out) override {
        ++parameterReads;
        return answer(parametersStatus, params, out);
    }
    std::string errorText(NetStatus status) const override {
        auto known = errorTexts.find(status);
        if (known != errorTexts.end()) {
            return known->second;
        }
        return "fake error " + std::to_string(static_cast<std::uint32_t>(status));
    }

    // Every read answers `status`.
    void failAll(NetStatus status) {
        adaptersStatus = status;
        interfacesStatus = status;
        parametersStatus = status;
    }

    // An adapter with one address, and its interface row with the given counters.
    void addAdapter(const std::string& description, std::uint32_t index,
                    std::vector<NetAddress> addresses, std::uint64_t in = 0,
                    std::uint64_t out = 0) {
        adapters.push_back({"{" + description + "}", description, {}, index, addresses});
        interfaces.push_back({index, description, in, out});
    }

    std::vector<AdapterInfo> adapters;
    std::vector<InterfaceInfo> interfaces;
    NetworkParameters params;
    NetStatus adaptersStatus = NetStatus::Ok;
    NetStatus interfacesStatus = NetStatus::Ok;
    NetStatus parametersStatus = NetStatus::Ok;
    std::map<NetStatus, std::string> errorTexts;
    int adapterReads = 0;
    int interfaceReads = 0;
    int parameterReads = 0;

  private:
    template <class T>
    static NetStatus answer(NetStatus status, const T& table, T& out) {
        out = status == NetStatus::Ok ? table : T{};
        return status;
    }
};

}  // namespace kestro::test
