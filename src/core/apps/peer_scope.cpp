/*
 * Classifies a peer address by its leading bytes. It recognises IPv4 loopback, private and
 * link-local ranges, IPv4-mapped IPv6 addresses, and IPv6 loopback, unique-local and link-local
 * addresses. Any length other than 4 or 16 bytes is Internet.
 */
#include "core/apps/peer_scope.h"

#include <algorithm>

namespace kestro {
namespace {

constexpr std::size_t kIpv4Size = 4;
constexpr std::size_t kIpv6Size = 16;
constexpr std::size_t kMappedPrefixSize = 12;

PeerScope ipv4Scope(std::span<const std::uint8_t> a) {
    if (a[0] == 127) {
        return PeerScope::Loopback;
    }
    const bool privateRange =
        a[0] == 10 || (a[0] == 172 && (a[1] & 0xf0) == 16) || (a[0] == 192 && a[1] == 168);
    const bool linkLocal = a[0] == 169 && a[1] == 254;
    return privateRange || linkLocal ? PeerScope::Local : PeerScope::Internet;
}

// This is the ::ffff:a.b.c.d form: ten zero bytes, then two 0xff bytes, after which the last four
// bytes are classified as IPv4.
bool isMappedIpv4(std::span<const std::uint8_t> a) {
    return std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
           a[10] == 0xff && a[11] == 0xff;
}

bool isIpv6Loopback(std::span<const std::uint8_t> a) {
    return std::all_of(a.begin(), a.end() - 1, [](std::uint8_t b) { return b == 0; }) &&
           a[kIpv6Size - 1] == 1;
}

}  // namespace

PeerScope peerScope(std::span<const std::uint8_t> address) {
    if (address.size() == kIpv4Size) {
        return ipv4Scope(address);
    }
    if (address.size() != kIpv6Size) {
        return PeerScope::Internet;
    }
    if (isMappedIpv4(address)) {
        return ipv4Scope(address.subspan(kMappedPrefixSize));
    }
    if (isIpv6Loopback(address)) {
        return PeerScope::Loopback;
    }
    const bool uniqueLocal = (address[0] & 0xfe) == 0xfc;                      // fc00::/7
    const bool linkLocal = address[0] == 0xfe && (address[1] & 0xc0) == 0x80;  // fe80::/10
    return uniqueLocal || linkLocal ? PeerScope::Local : PeerScope::Internet;
}

}  // namespace kestro
