#pragma once
// The scope of a peer address: this machine, the local network, or beyond.

#include <array>
#include <cstdint>
#include <span>

#include "core/ports/socket_usage.h"

namespace kestro {

// `address` is 4 bytes (IPv4) or 16 bytes (IPv6) in network order; an IPv4-mapped IPv6 address
// counts as its IPv4 address. Any other length is Internet.
PeerScope peerScope(std::span<const std::uint8_t> address);

}  // namespace kestro
