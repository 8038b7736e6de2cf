#pragma once
// A source whose adapters are found by name among the machine's adapters: the probe over the
// network information gives their addresses and counters.

#include <string>
#include <vector>

#include "core/net/online_source.h"
#include "core/ports/network_info.h"

namespace kestro {

class ProbedSource : public OnlineSource {
  public:
    explicit ProbedSource(NetworkInfo& net) : net_(net) {}

    const SourceReading& poll() final;
    const SourceReading& reading() const { return reading_; }

  protected:
    // The adapter names the source watches now; asked first at each poll.
    virtual std::vector<std::string> watchedNames() = 0;
    // The names that are online by an address alone, without a DNS server; null: none.
    virtual const std::vector<std::string>* onlineByAddressAlone() const = 0;

  private:
    NetworkInfo& net_;
    SourceReading reading_;
};

}  // namespace kestro
