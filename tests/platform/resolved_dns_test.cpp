// The caching resolver's name servers over a private bus: the client against a mock resolver
// (its manager object with the "DNS" property), and the network information asking it where
// resolv.conf names only the resolver's stub.

#include <gtest/gtest.h>
#include <net/if.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <atomic>
#include <memory>

#include "core/net/ip_helper.h"
#include "network_info_fixture.h"
#include "platform/linux/resolved/resolved_dns_servers.h"
#include "ras_nm_mock.h"

namespace kestro::test {
namespace {

// Interface of python-dbusmock's control methods, as distinct from the resolver interface the mock
// imitates.
const QString kMockIface = QStringLiteral("org.freedesktop.DBus.Mock");

// The mock resolver on the private bus, started with its servers and stopped by its own id.
class ResolvedMock {
  public:
    // Qt hands back an existing connection when a name is reused, so the counter gives each mock
    // its own driver connection, which its destructor then closes.
    ResolvedMock(const PrivateBus& bus, const QStringList& servers)
        : name_(QStringLiteral("kestro-resolved-driver-%1").arg(++counter_)),
          driver_(QDBusConnection::connectToBus(bus.address(), name_)) {
        // Without a bus or a connection, no process is started and running_ stays false;
        // startResolver reports that as a test failure.
        if (!bus.running() || !driver_.isConnected()) {
            return;
        }
        // The servers are passed to the mock's template as its "DNS" parameter, encoded as compact
        // JSON on the command line.
        const QJsonObject parameters{{"DNS", QJsonArray::fromStringList(servers)}};
        // The mock's standard error goes straight to the test's output, so its complaints show up
        // in the log.
        mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mock_.start("/usr/bin/python3",
                    {"-m", "dbusmock", "--template", KESTRO_RESOLVED_MOCK, "-p",
                     QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
        // Waiting also stops if the mock exits, rather than waiting on a name that will never be
        // registered.
        const bool owned = processEventsUntil([&] {
            return driver_.interface()->isServiceRegistered(resolved::kService).value() ||
                   mock_.state() == QProcess::NotRunning;
        });
        // The registered name alone is not enough; the process must still be running, since the
        // wait also ends when it has exited.
        running_ = owned && mock_.state() == QProcess::Running;
    }
    // The process is stopped before the driver connection to the bus is closed.
    ~ResolvedMock() {
        stop();
        QDBusConnection::disconnectFromBus(name_);
    }
    ResolvedMock(const ResolvedMock&) = delete;
    ResolvedMock& operator=(const ResolvedMock&) = delete;

    bool running() const { return running_; }

    // SetServers takes the whole new list as its only argument, replacing the earlier one.
    void setServers(const QStringList& servers) { call(kMockIface, "SetServers", {servers}); }
    // The property replaced by one of another type, as a resolver of another make might have.
    void setDnsPropertyTo(const QVariant& value) {
        // Replaces the manager's DNS property value through dbusmock's UpdateProperties; the
        // client then has to give up on answering.
        call(kMockIface, "UpdateProperties",
             {resolved::kManagerIface, QVariantMap{{"DNS", value}}});
    }
    // A second call, such as the destructor's after a test's own stop, finds the process not
    // running and does nothing.
    void stop() {
        if (mock_.state() != QProcess::NotRunning) {
            mock_.terminate();
            // Three seconds to end on terminate, then a kill and another three-second wait.
            if (!mock_.waitForFinished(3000)) {
                mock_.kill();
                mock_.waitForFinished(3000);
            }
        }
    }

  private:
    // A blocking call with a five-second timeout; any answer other than a reply fails the current
    // test without stopping it.
    void call(const QString& iface, const QString& method, const QVariantList& args) {
        QDBusMessage msg = QDBusMessage::createMethodCall(resolved::kService,
                                                          resolved::kManagerPath, iface, method);
        msg.setArguments(args);
        const QDBusMessage reply = driver_.call(msg, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }

    // Shared by all instances, so names stay distinct even if mocks are made from several threads.
    static inline std::atomic<int> counter_{0};
    QString name_;
    QDBusConnection driver_;
    QProcess mock_;
    bool running_ = false;
};

class ResolvedBus : public ::testing::Test {
  protected:
    // Tests are skipped when the tools are missing, and each test gets a fresh private bus.
    void SetUp() override {
        if (const std::string missing = missingTools(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        bus_ = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus_->running());
    }

    // The mock is returned even if it did not start, so the test goes on with the failure already
    // recorded.
    std::unique_ptr<ResolvedMock> startResolver(const QStringList& servers) {
        auto mock = std::make_unique<ResolvedMock>(*bus_, servers);
        EXPECT_TRUE(mock->running());
        return mock;
    }

    std::unique_ptr<PrivateBus> bus_;
};

using Servers = std::optional<std::vector<std::string>>;

TEST_F(ResolvedBus, AnswersTheResolversServersInItsOrderAndFollowsTheirChanges) {
    // The mock receives the numeric index of the loopback interface as its scope.
    const std::string loopback = "%" + std::to_string(::if_nametoindex("lo"));
    auto resolver = startResolver(
        {"10.0.0.53", "2001:db8::53", "fe80::1" + QString::fromStdString(loopback), "10.1.0.53%1"});
    resolved::ResolvedDnsServers client;
    // Order is kept. The numeric scope of the link-local address comes back as the interface name
    // "lo", and the scope on the IPv4 address is dropped.
    EXPECT_EQ(client.currentServers(),
              (Servers{{"10.0.0.53", "2001:db8::53", "fe80::1%lo", "10.1.0.53"}}));

    // Each query reflects the resolver as it is now; an earlier list is not served again.
    resolver->setServers({"2001:db8:1::53"});
    EXPECT_EQ(client.currentServers(), (Servers{{"2001:db8:1::53"}}));
    resolver->setServers({});
    // An empty list, not nullopt: a resolver that answers with no servers differs from no answer
    // at all.
    EXPECT_EQ(client.currentServers(), (Servers{std::vector<std::string>{}}))
        << "a resolver without servers says so";
}

TEST_F(ResolvedBus, NoAnswerWhereNoResolverRunsOrItAnswersAnotherType) {
    resolved::ResolvedDnsServers client;
    // Before any mock starts, nothing owns the resolver's name on the bus.
    EXPECT_EQ(client.currentServers(), std::nullopt) << "nobody owns the resolver's name";

    auto resolver = startResolver({"10.0.0.53"});
    EXPECT_EQ(client.currentServers(), (Servers{{"10.0.0.53"}}));
    // A DNS property of another type gets nullopt, not a misread list.
    resolver->setDnsPropertyTo(QStringList{"10.0.0.53"});
    EXPECT_EQ(client.currentServers(), std::nullopt);

    resolver->stop();
    EXPECT_EQ(client.currentServers(), std::nullopt) << "the resolver went away";
}

TEST_F(ResolvedBus, NoAnswerWithoutABus) {
    // The private bus is dropped and the system bus address points to a socket that does not
    // exist, so the client has no bus to reach.
    bus_.reset();
    const QByteArray saved = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kestro-bus-socket");
    {
        resolved::ResolvedDnsServers client;
        EXPECT_EQ(client.currentServers(), std::nullopt);
        EXPECT_EQ(client.currentServers(), std::nullopt) << "asked again, still no hang";
    }
    // qgetenv gives an empty array both for an unset variable and for an empty one; both are
    // restored as unset.
    if (saved.isEmpty()) {
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    } else {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", saved);
    }
}

// The network information behind the stub: the resolver's servers while it answers, its
// upstream file when it does not; the probe counts an adapter online by them.
struct StubBehindBus {
    const char* what;
    bool resolverRuns;
    QStringList resolverServers;
    std::optional<std::string> upstreamFile;
    std::vector<std::string> servers;
};

// gtest prints the case's description rather than a dump of the struct's bytes.
void PrintTo(const StubBehindBus& c, std::ostream* out) {
    *out << c.what;
}

class StubAsksTheResolver : public ResolvedBus,
                            public ::testing::WithParamInterface<StubBehindBus> {};

TEST_P(StubAsksTheResolver, TheServersCountWhereTheSystemHasThem) {
    const StubBehindBus& c = GetParam();
    std::unique_ptr<ResolvedMock> resolver;
    if (c.resolverRuns) {
        // With no resolver running, nothing owns its name, so the network information falls back
        // to the upstream file.
        resolver = startResolver(c.resolverServers);
    }
    LinuxNetworkFixture disk;
    disk.listInterface("eth0", 2, LinuxNetworkFixture::kUpFlags, {}, {{"2001:db8:5::2", "64"}});
    writeFile(disk.paths().resolvConf, "nameserver 127.0.0.53\noptions edns0 trust-ad\n");
    if (c.upstreamFile) {
        writeFile(disk.paths().resolvedConf, *c.upstreamFile);
    }
    // client is declared before net, so it outlives the object that was handed its address.
    resolved::ResolvedDnsServers client;
    auto net = disk.make();
    net.askStubResolver(&client);

    NetworkParameters params;
    ASSERT_EQ(net.readNetworkParameters(params), NetStatus::Ok);
    EXPECT_EQ(params.dnsServers, c.servers);
    const ProbeResult probe = probeAdapters(net, {"eth0"}, nullptr);
    // The probe counts the adapter online exactly when some DNS server is known.
    EXPECT_EQ(probe.online, !c.servers.empty());
    // The address and prefix come from the interface listed on disk, whatever the DNS source.
    EXPECT_EQ(probe.ipText, "2001:db8:5::2/64");
}

// The second case shows a running resolver with no servers wins over the upstream file, giving no
// servers and offline. The third keeps the file's order across IPv6 and IPv4. With neither source
// there are no servers.
INSTANTIATE_TEST_SUITE_P(
    Cases, StubAsksTheResolver,
    ::testing::Values(
        StubBehindBus{"IPv6 servers from the resolver",
                      true,
                      {"2001:db8::53", "2001:db8::54"},
                      "nameserver 10.9.9.9\n",
                      {"2001:db8::53", "2001:db8::54"}},
        StubBehindBus{"the resolver without servers", true, {}, "nameserver 10.9.9.9\n", {}},
        StubBehindBus{"no resolver: its upstream file",
                      false,
                      {},
                      "nameserver 2001:db8::99\nnameserver 10.9.9.9\n",
                      {"2001:db8::99", "10.9.9.9"}},
        StubBehindBus{"no resolver and no upstream file", false, {}, std::nullopt, {}}));

}  // namespace
}  // namespace kestro::test
