/*
 * Checks peerScope, which sorts a peer's raw address bytes into Loopback, Local or Internet for
 * four-byte IPv4 and sixteen-byte IPv6 addresses.
 */
#include "core/apps/peer_scope.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestro {
namespace {

struct ScopeCase {
    const char* name;
    std::vector<std::uint8_t> address;
    PeerScope scope;
};

// Builds an IPv4-mapped IPv6 address: ten zero bytes, two 0xff bytes, then the four IPv4 bytes. It
// must be judged as the IPv4 address it carries.
std::vector<std::uint8_t> mapped(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, a, b, c, d};
}

class PeerScopeOf : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(PeerScopeOf, Address) {
    EXPECT_EQ(peerScope(GetParam().address), GetParam().scope);
}

// Local covers 10/8, 172.16/12 (so 172.16 to 172.31 only), 192.168/16, link-local 169.254/16,
// unique local fc00::/7 and link-local fe80::/10. All of 127/8 and ::1 are Loopback. Site-local
// fec0::, the unspecified address and any length other than four or sixteen fall to Internet.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PeerScopeOf,
    ::testing::Values(
        ScopeCase{"Ipv4Loopback", {127, 0, 0, 1}, PeerScope::Loopback},
        ScopeCase{"Ipv4LoopbackNet", {127, 3, 2, 1}, PeerScope::Loopback},
        ScopeCase{"Ten", {10, 1, 2, 3}, PeerScope::Local},
        ScopeCase{"OneSevenTwoSixteen", {172, 16, 0, 1}, PeerScope::Local},
        ScopeCase{"OneSevenTwoThirtyOne", {172, 31, 255, 1}, PeerScope::Local},
        ScopeCase{"OneSevenTwoThirtyTwo", {172, 32, 0, 1}, PeerScope::Internet},
        ScopeCase{"OneSevenTwoFifteen", {172, 15, 0, 1}, PeerScope::Internet},
        ScopeCase{"HomeRouter", {192, 168, 1, 1}, PeerScope::Local},
        ScopeCase{"OneNineTwoOneSixNine", {192, 169, 1, 1}, PeerScope::Internet},
        ScopeCase{"Ipv4LinkLocal", {169, 254, 3, 4}, PeerScope::Local},
        ScopeCase{"PublicIpv4", {93, 184, 216, 34}, PeerScope::Internet},
        ScopeCase{"MappedLocal", mapped(192, 168, 0, 7), PeerScope::Local},
        ScopeCase{"MappedLoopback", mapped(127, 0, 0, 1), PeerScope::Loopback},
        ScopeCase{"MappedPublic", mapped(8, 8, 8, 8), PeerScope::Internet},
        ScopeCase{
            "Ipv6Loopback", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, PeerScope::Loopback},
        ScopeCase{"Ipv6Unspecified", std::vector<std::uint8_t>(16, 0), PeerScope::Internet},
        ScopeCase{"UniqueLocalFd",
                  {0xfd, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                  PeerScope::Local},
        ScopeCase{
            "UniqueLocalFc", {0xfc, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, PeerScope::Local},
        ScopeCase{"Ipv6LinkLocal",
                  {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                  PeerScope::Local},
        ScopeCase{"Ipv6SiteLocalIsNotLinkLocal",
                  {0xfe, 0xc0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                  PeerScope::Internet},
        ScopeCase{"Ipv6Global",
                  {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                  PeerScope::Internet},
        ScopeCase{"OddLength", {10, 0, 0}, PeerScope::Internet}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kestro
