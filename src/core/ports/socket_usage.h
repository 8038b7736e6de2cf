#pragma once
// The machine's TCP connections with their byte counters, as the kernel keeps them per socket,
// and the owner of each: what the usage per application is counted from.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestro {

// Where the far end of a connection is.
enum class PeerScope : std::uint8_t {
    Internet,  // beyond the local network
    Local,     // a private, link-local or unique-local address: the home or office network
    Loopback,  // this machine: the traffic never reaches an adapter
};

struct SocketCounters {
    std::uint64_t cookie = 0;    // the kernel's identity of the socket, never reused while up
    std::uint64_t received = 0;  // bytes received since the socket was made
    std::uint64_t sent = 0;      // bytes sent and acknowledged by the peer
    PeerScope scope = PeerScope::Internet;
    // The application that owns the socket; empty when the owner is not one of the user's
    // processes (another user's, the kernel's) or had gone before it was looked up.
    std::string application;
};

// One look at the connections: those open now, and those that closed since the last look with
// their final counters (as far as the kernel told of them).
struct SocketSample {
    std::vector<SocketCounters> open;
    std::vector<SocketCounters> closed;
};

class SocketUsageSource {
  public:
    virtual ~SocketUsageSource() = default;
    // Fills `sample` (emptied first); false when the connections could not be read at all.
    virtual bool sample(SocketSample& sample) = 0;
};

}  // namespace kestro
