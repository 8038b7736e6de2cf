#pragma once
// Online through a dial-up connection: the connection watch saw one up. Its adapters are the
// phone-book entries' interfaces, online by their address alone.

#include <string>
#include <vector>

#include "core/dialup/dial_model.h"
#include "core/net/probed_source.h"

namespace kestro {

class DialupSource final : public ProbedSource {
  public:
    DialupSource(NetworkInfo& net, const DialModel& dial) : ProbedSource(net), dial_(dial) {}

    std::string displayName() const override { return "RAS"; }
    bool isUp() const override { return dial_.isConnected(); }
    bool spanRecordedByItself() const override { return dial_.connectedEntryIsRecorded(); }

  private:
    std::vector<std::string> watchedNames() override { return phoneBook(); }
    const std::vector<std::string>* onlineByAddressAlone() const override { return &phoneBook(); }
    const std::vector<std::string>& phoneBook() const { return dial_.controls().entries.items; }

    const DialModel& dial_;
};

}  // namespace kestro
