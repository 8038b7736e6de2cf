#pragma once
// The dial-up service where none is available: every call fails at once with "service
// unavailable", so the dial-up window shows its failure texts and nothing waits.

#include "core/ports/ras_service.h"

namespace kestro::ui {

inline constexpr RasCode kRasServiceUnavailable = 711;

class NoRasService final : public RasService {
  public:
    RasResult<std::vector<std::string>> enumEntries() override {
        return {kRasServiceUnavailable, {}};
    }
    RasResult<StoredDialParams> getEntryDialParams(const std::string&) override {
        return {kRasServiceUnavailable, {}};
    }
    RasCode setEntryDialParams(const RasDialParams&, bool) override {
        return kRasServiceUnavailable;
    }
    RasResult<RasHandle> dial(const RasDialParams&, RasDialNotifier) override {
        return {kRasServiceUnavailable, {}};
    }
    RasCode hangUp(RasHandle) override { return kRasServiceUnavailable; }
    RasResult<std::vector<RasConnection>> enumConnections() override {
        return {kRasServiceUnavailable, {}};
    }
    RasResult<RasConnectStatus> getConnectStatus(RasHandle) override {
        return {kRasServiceUnavailable, {}};
    }
    RasResult<std::string> errorText(RasCode code) override {
        if (code == kRasServiceUnavailable) {
            return {ras::Success, "The dial-up service is not available."};
        }
        return {kRasServiceUnavailable, {}};
    }
};

}  // namespace kestro::ui
