// The notices that tell the program "online" may have changed, from real kernel interfaces and
// real files: each test moves into a network namespace of its own (needs root), where it adds
// and changes links and addresses with `ip`, and writes and replaces resolver files in a
// temporary folder. A notice comes for each change, none while nothing changes, and the
// reader of the kernel's tables then reads them afresh.

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/network_notices.h"
#include "temp_folder.h"
#include "veth_namespaces.h"

namespace kestro::test {
namespace {

using linux_backend::InterfaceAddressEntry;
using linux_backend::KernelInterfaceReader;
using linux_backend::KernelListing;
using linux_backend::NetworkNotices;

// Processes events for `limit`, or until `done` holds; answers done().
bool waitFor(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

bool hasLink(KernelInterfaceReader& reader, const std::string& name) {
    std::vector<InterfaceAddressEntry> entries;
    reader.list(entries, KernelListing::LinksAndAddresses);
    return std::any_of(entries.begin(), entries.end(), [&](const InterfaceAddressEntry& e) {
        return e.kind == InterfaceAddressEntry::Kind::Link && e.name == name;
    });
}

class NetworkNoticesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "a network namespace of its own needs root";
        }
        ASSERT_EQ(::unshare(CLONE_NEWNET), 0) << "no network namespace of its own";
        reader_ = std::make_unique<KernelInterfaceReader>();  // its sockets in the namespace
        app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        std::ofstream(resolvConf()) << "nameserver 192.0.2.53\n";
    }

    std::string resolvConf() const { return folder_.file("resolv.conf"); }

    // Runs `change` and answers how many notices came within a second of it.
    int noticesAfter(NetworkNotices&, const std::function<void()>& change) {
        notices_ = 0;
        change();
        waitFor([this] { return notices_ > 0; }, 1000);
        return notices_;
    }

    int argc_ = 1;
    char name_[26] = "test_platform_net_notices";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;  // the notices come as its events
    TempFolder folder_;
    std::unique_ptr<KernelInterfaceReader> reader_;
    int notices_ = 0;
};

void ip(const std::string& args) {
    const CommandResult r = runCommand("ip " + args + " 2>&1");
    ASSERT_EQ(r.exitCode, 0) << "ip " << args << "\n" << r.output;
}

TEST_F(NetworkNoticesTest, EachLinkAndAddressChangeIsToldAndTheTablesAreReadAfresh) {
    NetworkNotices notices(reader_.get(), {resolvConf()}, [this] { ++notices_; });
    ASSERT_FALSE(hasLink(*reader_, "kn0"));

    struct Row {
        const char* what;
        const char* command;
    };
    const Row rows[] = {
        {"a new link", "link add kn0 type veth peer name kn1"},
        {"a link that comes up", "link set kn0 up"},
        {"an IPv4 address", "address add 10.88.0.2/24 dev kn0"},
        {"an IPv6 address", "address add fd00:88::2/64 dev kn0 nodad"},
        {"an address taken away", "address delete 10.88.0.2/24 dev kn0"},
        {"a link that goes down", "link set kn0 down"},
    };
    for (const Row& row : rows) {
        EXPECT_GT(noticesAfter(notices, [&] { ip(row.command); }), 0) << row.what;
    }
    EXPECT_TRUE(hasLink(*reader_, "kn0")) << "the tables are read afresh after the notices";

    notices_ = 0;
    waitFor([] { return false; }, 300);
    EXPECT_EQ(notices_, 0) << "nothing changed, nothing told";

    EXPECT_GT(noticesAfter(notices, [&] { ip("link delete kn0"); }), 0) << "a link removed";
    EXPECT_FALSE(hasLink(*reader_, "kn0"));
}

TEST_F(NetworkNoticesTest, AResolverFileWrittenOrReplacedIsToldEveryTime) {
    NetworkNotices notices(reader_.get(), {resolvConf()}, [this] { ++notices_; });
    const auto writeInPlace = [&] {
        std::ofstream(resolvConf(), std::ios::app) << "nameserver 192.0.2.54\n";
    };
    const auto replace = [&] {
        const std::string fresh = folder_.file("resolv.conf.new");
        std::ofstream(fresh) << "nameserver 192.0.2.55\n";
        std::filesystem::rename(fresh, resolvConf());
    };
    EXPECT_GT(noticesAfter(notices, writeInPlace), 0) << "written in place";
    EXPECT_GT(noticesAfter(notices, replace), 0) << "replaced by a rename";
    EXPECT_GT(noticesAfter(notices, writeInPlace), 0) << "the new file is watched as well";
    EXPECT_GT(noticesAfter(notices, [&] { std::filesystem::remove(resolvConf()); }), 0)
        << "removed";
    EXPECT_GT(
        noticesAfter(notices, [&] { std::ofstream(resolvConf()) << "nameserver 192.0.2.53\n"; }), 0)
        << "made again";
}

}  // namespace
}  // namespace kestro::test
