/*
 * Checks the helpers that turn raw network information into text and numbers: formatting hardware
 * addresses, trimming fixed-size name and address fields, and copying DNS parameters, adapter rows
 * and interface counters out of a FakeNetworkInfo. Each test sets the fake's values and status and
 * calls one helper. A failing status must leave no data from an earlier read, and failure codes
 * become text from the platform or a fallback.
 */
#include "core/net/ip_helper.h"

#include <gtest/gtest.h>

#include "fake_network_info.h"

namespace kestro {
namespace {

using test::FakeNetworkInfo;

// Byte counts above 32 bits, for checking that counter sums do not wrap.
constexpr std::uint64_t kGiB = 1024ULL * 1024 * 1024;

TEST(macText, WritesUpToEightBytesAsUpperCaseHex) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // Empty input prints six zero bytes, a single byte prints alone, and anything past eight bytes
    // is dropped; hex is upper case with dashes.
    const Case cases[] = {
        {{}, "00-00-00-00-00-00"},
        {{0x0A}, "0A"},
        {{0x00, 0x1a, 0x2B, 0xff, 0x40, 0x05}, "00-1A-2B-FF-40-05"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "01-02-03-04-05-06-07-08"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(macText(c.bytes), c.text);
    }
}

TEST(FieldText, TrimsControlsAndCutsAddressesAtTheirEnd) {
    // Leading and trailing blanks, control characters and NULs are removed, so a field of only
    // blanks and controls becomes empty.
    EXPECT_EQ(trimControls(std::string("  eth0\0\0\0", 10)), "eth0");
    EXPECT_EQ(trimControls("\t Wired LAN \r\n"), "Wired LAN");
    EXPECT_EQ(trimControls(" \x01 "), "");
    // Addresses end at the first NUL. In these cases text without colons is cut to 16 characters
    // ("255.255.255.255.") and text with colons to 64, zone suffix included.
    EXPECT_EQ(dottedText(std::string("10.0.0.1\0junk", 13)), "10.0.0.1");
    EXPECT_EQ(dottedText("255.255.255.255.255"), "255.255.255.255.");
    EXPECT_EQ(dottedText("2001:db8:0:1:230:48ff:fe12:3456"), "2001:db8:0:1:230:48ff:fe12:3456");
    EXPECT_EQ(dottedText(std::string("fe80::1%wlp0s20f3\0junk", 22)), "fe80::1%wlp0s20f3");
    EXPECT_EQ(
        dottedText("ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255%eth0" + std::string(30, 'x'))
            .size(),
        64u);
}

// Twelve servers are given and the first ten are kept; host and domain names lose their padding
// and NULs.
TEST(readNetworkParams, KeepsTheFirstTenDnsServersAndTrimsNames) {
    FakeNetworkInfo net;
    net.params.hostName = " box\0";
    net.params.domainName = "home.lan ";
    for (int i = 1; i <= 12; ++i) {
        net.params.dnsServers.push_back("10.0.0." + std::to_string(i));
    }
    NetworkParameters params;
    ASSERT_EQ(readNetworkParams(net, params), NetStatus::Ok);
    EXPECT_EQ(params.hostName, "box");
    EXPECT_EQ(params.domainName, "home.lan");
    EXPECT_EQ(params.dnsServers.size(), 10u);
    EXPECT_EQ(params.dnsServers[9], "10.0.0.10");

    net.params.dnsServers = {"2001:4860:4860::8888", "fe80::1%eth0"};
    ASSERT_EQ(readNetworkParams(net, params), NetStatus::Ok);
    EXPECT_EQ(params.dnsServers,
              (std::vector<std::string>{"2001:4860:4860::8888", "fe80::1%eth0"}));
}

// An empty first server is dropped and the next one moves up; a lone empty one leaves no servers.
TEST(readNetworkParams, AnEmptyFirstServerIsReplacedByTheNext) {
    FakeNetworkInfo net;
    net.params.dnsServers = {"", "9.9.9.9"};
    NetworkParameters params;
    ASSERT_EQ(readNetworkParams(net, params), NetStatus::Ok);
    EXPECT_EQ(params.dnsServers.size(), 1u);
    EXPECT_EQ(params.dnsServers[0], "9.9.9.9");

    net.params.dnsServers = {""};
    ASSERT_EQ(readNetworkParams(net, params), NetStatus::Ok);
    EXPECT_EQ(params.dnsServers.size(), 0u);
}

// The failing call clears the servers a previous successful call filled in.
TEST(readNetworkParams, AFailureLeavesNoServersFromAnEarlierRead) {
    FakeNetworkInfo net;
    net.params.dnsServers = {"1.1.1.1"};
    NetworkParameters params;
    ASSERT_EQ(readNetworkParams(net, params), NetStatus::Ok);
    net.parametersStatus = NetStatus::BufferOverflow;
    EXPECT_EQ(readNetworkParams(net, params), NetStatus::BufferOverflow);
    EXPECT_EQ(params.dnsServers.size(), 0u);
}

TEST(readAdapterRows, CopiesTheAdapterTableInOrder) {
    FakeNetworkInfo net;
    net.adapters.push_back({" {A1} ",
                            "eth0 \0",
                            {0xDE, 0xAD, 0xBE, 0xEF, 0, 1},
                            7,
                            {{"10.0.0.2", "255.0.0.0"}, {"0.0.0.0", "0.0.0.0"}}});
    net.adapters.push_back({"{B2}", "wlan0", {}, 3, {}});
    std::vector<AdapterInfo> rows;
    ASSERT_EQ(readAdapterRows(net, rows), NetStatus::Ok);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].name, "{A1}");
    EXPECT_EQ(rows[0].description, "eth0");
    EXPECT_EQ(macText(rows[0].hardwareAddress), "DE-AD-BE-EF-00-01");
    EXPECT_EQ(rows[0].index, 7U);
    ASSERT_EQ(rows[0].addresses.size(), 2U);
    EXPECT_EQ(rows[0].addresses[1].address, "0.0.0.0");
    EXPECT_EQ(macText(rows[1].hardwareAddress), "00-00-00-00-00-00");
    EXPECT_TRUE(rows[1].addresses.empty());

    // On failure the rows vector is emptied, not left holding the previous read.
    net.adaptersStatus = NetStatus::NotSupported;
    EXPECT_EQ(readAdapterRows(net, rows), NetStatus::NotSupported);
    EXPECT_TRUE(rows.empty());
}

TEST(readAdapterCounters, SumsEveryRowOfTheIndexInSixtyFourBits) {
    FakeNetworkInfo net;
    // Both index-4 rows are summed: 3 GiB + 2 GiB = 5 GiB down, 1 + 2 = 3 up; the index-5 row is
    // ignored.
    net.interfaces = {{4, "eth0", 3 * kGiB, 1}, {5, "lo", 100, 100}, {4, "eth0", 2 * kGiB, 2}};
    auto sums = readAdapterCounters(net, 4);
    ASSERT_TRUE(sums);
    EXPECT_EQ(sums->downloaded, 5 * kGiB);
    EXPECT_EQ(sums->uploaded, 3U);
}

TEST(readAdapterCounters, AnswersNothingWithoutAMatchingReadableRow) {
    struct Case {
        const char* name;
        NetStatus status;
        std::vector<InterfaceInfo> rows;
    };
    // There is no answer unless the status is Ok and some row has index 4; an unknown status code
    // counts as a failure.
    const Case cases[] = {
        {"no row of the index", NetStatus::Ok, {{5, "lo", 1, 1}}},
        {"empty table", NetStatus::Ok, {}},
        {"table too small", NetStatus::InsufficientBuffer, {{4, "eth0", 1, 1}}},
        {"unknown failure", NetStatus{0xDEAD}, {{4, "eth0", 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetworkInfo net;
        net.interfaces = c.rows;
        net.interfacesStatus = c.status;
        EXPECT_FALSE(readAdapterCounters(net, 4));
    }
}

TEST(listInterfaceNames, ListsTrimmedDescriptionsOrOneLineThatSaysWhy) {
    struct Case {
        const char* name;
        NetStatus status;
        std::vector<InterfaceInfo> rows;
        std::vector<std::string> lines;
    };
    // Ok gives the trimmed descriptions in table order, or "no entries." for an empty table; a
    // failure gives one line of failure text, with codes the fake has no text for falling back to
    // its own wording.
    const Case cases[] = {
        {"rows", NetStatus::Ok, {{2, " eth0\0\0", 0, 0}, {1, "lo", 0, 0}}, {"eth0", "lo"}},
        {"empty table", NetStatus::Ok, {}, {"no entries."}},
        {"not supported", NetStatus::NotSupported, {{1, "lo", 0, 0}}, {"not supported here"}},
        {"buffer", NetStatus::InsufficientBuffer, {}, {"fake error 122"}},
        {"unknown code", NetStatus{77777}, {}, {"fake error 77777"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetworkInfo net;
        net.errorTexts[NetStatus::NotSupported] = "not supported here";
        net.interfaces = c.rows;
        net.interfacesStatus = c.status;
        EXPECT_EQ(listInterfaceNames(net), c.lines);
    }
}

// An empty platform text is replaced by "Network error" and the code; a code with no entry uses
// the fake's default text.
TEST(FailureText, NamesTheCodeWhenThePlatformHasNoText) {
    FakeNetworkInfo net;
    net.errorTexts[NetStatus{9}] = "";
    EXPECT_EQ(failureText(net, NetStatus{9}), "Network error 9");
    EXPECT_EQ(failureText(net, NetStatus::BufferOverflow), "fake error 111");
}

}  // namespace
}  // namespace kestro
