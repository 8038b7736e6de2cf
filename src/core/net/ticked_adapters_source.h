#pragma once
// Online through the adapters the user ticked in the Settings tab: one of them has a usable
// address, and either it is a phone-book entry or the machine has a DNS server.

#include <string>
#include <vector>

#include "core/net/probed_source.h"
#include "core/net/watch_mode.h"

namespace kestro {

class TickedAdaptersSource final : public ProbedSource {
  public:
    // `ticked` is the applied list of ticked names; `phoneBook` the dial-up window's entries.
    TickedAdaptersSource(NetworkInfo& net, const std::vector<std::string>& ticked,
                         PhoneBookNames phoneBook)
        : ProbedSource(net), ticked_(ticked), phoneBook_(phoneBook) {}

    std::string displayName() const override { return "From list"; }
    bool isUp() const override { return reading().adapterOnline; }

  private:
    std::vector<std::string> watchedNames() override { return ticked_; }
    PhoneBookNames onlineByAddressAlone() const override { return phoneBook_; }

    const std::vector<std::string>& ticked_;
    PhoneBookNames phoneBook_;
};

}  // namespace kestro
