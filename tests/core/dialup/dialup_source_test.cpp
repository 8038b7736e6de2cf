/*
 * Tests DialupSource against the rig's dial-up window and a fake network info holding two
 * adapters: "eth0" with an ordinary mask, and "Office" with a host mask, which shares its name
 * with the one phone-book entry the host reports ticked. The source is polled directly or moved by
 * the rig's seconds. Until the window is opened it reads nothing. Once open, it reads the matching
 * adapter's name, address and counters. The last test shows isUp following the scripted
 * connection's status, not the address.
 */
#include "core/dialup/dialup_source.h"

#include <gtest/gtest.h>

#include "dialup_rig.h"
#include "fake_network_info.h"

namespace kestro::test {
namespace {

class DialupSourceTest : public testing::Test {
  protected:
    DialupSourceTest() {
        net.addAdapter("eth0", 2, {{"192.168.1.5", "255.255.255.0"}}, 1000, 200);
        // Office's 3000 down and 400 up are the counters the watch test expects, so eth0's 1000
        // and 200 must not leak into the reading.
        net.addAdapter("Office", 5, {{"10.64.0.9", "255.255.255.255"}}, 3000, 400);
        rig.addEntry("Office");
        // The entry is listed with its check set, which is what spanRecordedByItself reports once
        // the connection is up.
        rig.host.phoneBook = {{"Office", true}};
    }

    FakeNetworkInfo net;
    DialupRig rig;
    DialupSource source{net, rig.dial};
};

TEST_F(DialupSourceTest, BeforeTheDialUpWindowExistsNothingIsWatched) {
    source.poll();
    EXPECT_EQ(source.reading().adapterText, "");
    EXPECT_FALSE(source.reading().counters.has_value());
    EXPECT_FALSE(source.isUp());
}

TEST_F(DialupSourceTest, WatchesThePhoneBookEntriesByAddressAlone) {
    rig.open();
    source.poll();
    EXPECT_TRUE(source.reading().adapterOnline);  // no DNS server, but a phone-book entry
    EXPECT_EQ(source.reading().adapterText, "Office");
    EXPECT_EQ(source.reading().ipText, "10.64.0.9/255.255.255.255");
    ASSERT_TRUE(source.reading().counters.has_value());
    EXPECT_EQ(source.reading().counters->downloaded, 3000U);
    EXPECT_EQ(source.reading().counters->uploaded, 400U);
}

TEST_F(DialupSourceTest, IsUpWhileTheWatchSeesTheConnection) {
    rig.open();
    rig.second();
    EXPECT_FALSE(source.isUp()) << "an address alone is no connection";
    // The handle returned here is kept so that the connection's status can be changed later in the
    // same test.
    const RasHandle handle = rig.ras.addConnection("Office");
    rig.second();
    EXPECT_TRUE(source.isUp());
    EXPECT_TRUE(source.spanRecordedByItself());  // its entry is ticked
    // Moving the connection back to a device-connecting state makes isUp false after the next
    // second, though the adapter keeps its address.
    rig.ras.setStatus(handle, ras::ConnectDevice);
    rig.second();
    EXPECT_FALSE(source.isUp());
}

}  // namespace
}  // namespace kestro::test
