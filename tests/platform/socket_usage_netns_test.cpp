// The connections' counters from the kernel, with real processes moving real TCP traffic: each
// test makes two network namespaces joined by a veth pair, runs again inside the first (the
// binary re-runs itself there with a marker in its environment), and talks to a server in the
// second over an address beyond the local network and over a private one.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "core/apps/application_name.h"
#include "platform/linux/socket_usage_linux.h"
#include "veth_namespaces.h"

namespace kestro::test {
namespace {

constexpr const char* kInnerMarker = "KESTRO_SOCKETS_INNER";
constexpr const char* kFarMarker = "KESTRO_SOCKETS_FAR";
constexpr const char* kNear = "ksa";
constexpr const char* kFar = "ksb";
constexpr const char* kFarInternet = "198.51.100.2";  // a documentation address: the Internet
constexpr const char* kFarLocal = "10.79.0.2";        // a private address: the local network
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kPort = "4711";
constexpr std::size_t kUp = 3000;
constexpr std::size_t kDown = 50000;

// Serves each connection in a thread of its own: reads UP bytes, answers DOWN bytes, waits for
// the client to close.
constexpr const char* kServer = R"(
import socket, sys, threading
port, up, down = map(int, sys.argv[1:4])
def serve(c):
    got = 0
    while got < up:
        got += len(c.recv(65536))
    c.sendall(b"d" * down)
    while c.recv(65536):
        pass
    c.close()
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", port))
s.listen()
print("ready", flush=True)
while True:
    threading.Thread(target=serve, args=(s.accept()[0],), daemon=True).start()
)";

// Sends UP bytes, reads DOWN bytes, says "done", and closes when its input ends. With
// "hand-over" it hands the connection to a Unix socket and closes its own descriptor first:
// then no process holds the connection, which lives on in flight.
constexpr const char* kClient = R"(
import socket, sys
host, port, up, down = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
c = socket.create_connection((host, port))
c.sendall(b"u" * up)
got = 0
while got < down:
    got += len(c.recv(65536))
if sys.argv[5:] == ["hand-over"]:
    a, b = socket.socketpair()
    socket.send_fds(a, [b"x"], [c.fileno()])
    c.close()
print("done", flush=True)
sys.stdin.read()
c.close()
)";

std::vector<std::string> clientArgs(const std::string& host) {
    return {kPython, "-c", kClient, host, kPort, std::to_string(kUp), std::to_string(kDown)};
}

std::string pythonName() {
    return executableName(std::filesystem::canonical(kPython).string());
}

std::vector<SocketCounters> ofApplication(const std::vector<SocketCounters>& sockets,
                                          const std::string& application) {
    std::vector<SocketCounters> found;
    for (const SocketCounters& socket : sockets) {
        if (socket.application == application) {
            found.push_back(socket);
        }
    }
    return found;
}

// The kernel counts the connection's SYN as acknowledged bytes and its FIN as received ones.
void expectCounters(const SocketCounters& socket, std::size_t down, std::size_t up) {
    EXPECT_GE(socket.received, down);
    EXPECT_LE(socket.received, down + 1);
    EXPECT_GE(socket.sent, up);
    EXPECT_LE(socket.sent, up + 2);
}

// Looks until the kernel told of the closing of `cookie` (or of any connection with `down`
// bytes received, when `cookie` is 0); the closed socket's counters.
std::optional<SocketCounters> closingOf(linux_backend::LinuxSocketUsage& usage,
                                        std::uint64_t cookie, std::size_t down) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    SocketSample sample;
    while (std::chrono::steady_clock::now() < deadline) {
        EXPECT_TRUE(usage.sample(sample));
        for (const SocketCounters& socket : sample.closed) {
            if (cookie != 0 ? socket.cookie == cookie
                            : socket.received >= down && socket.received <= down + 1) {
                return socket;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// Whether the kernel sends notices of destroyed sockets at all, asked of a listener of the
// test's own (a bound netlink socket in python) while a connection over the loopback is made
// and closed. Some kernels send none (`ss --events` hears nothing there either).
constexpr const char* kClosingsListener = R"(
import socket, time
s = socket.socket(socket.AF_NETLINK, socket.SOCK_DGRAM | socket.SOCK_NONBLOCK, 4)
s.bind((0, 0))
for group in (1, 2):
    s.setsockopt(270, 1, group)
l = socket.create_server(("127.0.0.1", 0))
c = socket.create_connection(l.getsockname())
a = l.accept()[0]
c.close(); a.close(); l.close()
end = time.time() + 3
while time.time() < end:
    try:
        s.recv(65536)
        print("heard", flush=True)
        break
    except BlockingIOError:
        time.sleep(0.02)
else:
    print("silent", flush=True)
)";

bool kernelTellsOfClosings() {
    Child listener({kPython, "-c", kClosingsListener});
    return listener.line() == "heard";
}

// Whether `usage` hears the notice of a connection over the loopback made and closed now.
bool hearsAClosing(linux_backend::LinuxSocketUsage& usage) {
    Child pair({kPython, "-c",
                "import socket\n"
                "s = socket.create_server(('127.0.0.1', 0))\n"
                "c = socket.create_connection(s.getsockname())\n"
                "a = s.accept()[0]\n"
                "c.close(); a.close(); s.close()\n"
                "print('closed', flush=True)\n"});
    if (pair.line() != "closed") {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    SocketSample sample;
    while (std::chrono::steady_clock::now() < deadline) {
        if (usage.sample(sample) && !sample.closed.empty()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The test's own connections in a look of `usage`.
std::vector<SocketCounters> myConnections(linux_backend::LinuxSocketUsage& usage) {
    SocketSample sample;
    EXPECT_TRUE(usage.sample(sample));
    return ofApplication(sample.open, pythonName());
}

class KernelConnections : public ::testing::Test {
  protected:
    void SetUp() override {
        if (inner()) {
            return;
        }
        pair_ = std::make_unique<VethNamespaces>("kestro-sock", kNear, kFar,
                                                 std::string(kFarInternet) + "/24");
        if (!pair_->skipReason().empty()) {
            GTEST_SKIP() << pair_->skipReason();
        }
        ASSERT_EQ(pair_->setupError(), "");
        const CommandResult local = runCommand("ip -n " + pair_->farNamespace() + " address add " +
                                               kFarLocal + "/24 dev " + kFar);
        ASSERT_EQ(local.exitCode, 0) << local.output;
    }

    static bool inner() { return std::getenv(kInnerMarker) != nullptr; }
    static void skipAsInside(const std::string& output) { GTEST_SKIP() << output; }

    // Outside: runs this test again inside the near namespace and checks that it passed, and
    // answers true. Inside: brings the near end up with its addresses and answers false.
    bool ranInsideNamespace() {
        if (inner()) {
            const CommandResult up =
                runCommand(std::string("ip link set lo up && ip link set ") + kNear +
                           " up && ip address add 198.51.100.1/24 dev " + kNear +
                           " && ip address add 10.79.0.1/24 dev " + kNear);
            EXPECT_EQ(up.exitCode, 0) << up.output;
            server_ = std::make_unique<Child>(std::vector<std::string>{
                "ip", "netns", "exec", std::getenv(kFarMarker), kPython, "-c", kServer, kPort,
                std::to_string(kUp), std::to_string(kDown)});
            EXPECT_EQ(server_->line(), "ready");
            return false;
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->test_suite_name()) + "." + info->name();
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        const CommandResult r = runCommand(std::string("env ") + kInnerMarker + "=1 " + kFarMarker +
                                           "=" + pair_->farNamespace() + " " +
                                           pair_->inNear(self + " --gtest_filter='" + name + "'"));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        if (r.output.find("[  SKIPPED ] " + name) != std::string::npos) {
            skipAsInside(r.output);
            return true;
        }
        EXPECT_NE(r.output.find("[       OK ] " + name), std::string::npos) << r.output;
        return true;
    }

    // Inside, with the kernel's notices of closings heard by `usage`: true. Otherwise the test
    // ran inside already, or skips.
    bool insideHearingClosings(linux_backend::LinuxSocketUsage& usage) {
        if (ranInsideNamespace()) {
            return false;
        }
        EXPECT_EQ(usage.failure(), "");
        if (!kernelTellsOfClosings()) {
            skipAsInside("this kernel sends no notices of destroyed sockets");
            return false;
        }
        EXPECT_TRUE(hearsAClosing(usage)) << "the kernel sends notices the backend does not hear";
        return true;
    }

    // Inside, with the kernel's notices of closings heard by `usage`: a client that has moved
    // its bytes over a connection it keeps open. Otherwise none.
    std::unique_ptr<Child> clientHearingClosings(linux_backend::LinuxSocketUsage& usage) {
        if (!insideHearingClosings(usage)) {
            return nullptr;
        }
        auto client = std::make_unique<Child>(clientArgs(kFarInternet));
        EXPECT_EQ(client->line(), "done");
        return client;
    }

    std::unique_ptr<VethNamespaces> pair_;
    std::unique_ptr<Child> server_;
};

TEST_F(KernelConnections, OpenConnectionsCountTheirBytesUnderTheirExecutableAndScope) {
    if (ranInsideNamespace()) {
        return;
    }
    linux_backend::LinuxSocketUsage usage;
    ASSERT_EQ(usage.failure(), "");
    Child internet(clientArgs(kFarInternet));
    ASSERT_EQ(internet.line(), "done");
    Child local(clientArgs(kFarLocal));
    ASSERT_EQ(local.line(), "done");

    SocketSample sample;
    ASSERT_TRUE(usage.sample(sample));
    const std::vector<SocketCounters> mine = ofApplication(sample.open, pythonName());
    ASSERT_EQ(mine.size(), 2u) << "the clients' sockets; the server runs in another namespace";
    for (const SocketCounters& socket : mine) {
        expectCounters(socket, kDown, kUp);
        EXPECT_NE(socket.cookie, 0u);
    }
    EXPECT_NE(mine[0].scope, mine[1].scope);
    for (const SocketCounters& socket : mine) {
        EXPECT_TRUE(socket.scope == PeerScope::Internet || socket.scope == PeerScope::Local);
    }
}

TEST_F(KernelConnections, ClosingNoticeGivesTheFinalCountersOfAConnectionSeenOpen) {
    linux_backend::LinuxSocketUsage usage;
    const std::unique_ptr<Child> client = clientHearingClosings(usage);
    if (!client) {
        return;
    }
    const std::vector<SocketCounters> mine = myConnections(usage);
    ASSERT_EQ(mine.size(), 1u);

    client->closeInput();
    EXPECT_EQ(client->wait(), 0);
    const std::optional<SocketCounters> closed = closingOf(usage, mine[0].cookie, kDown);
    ASSERT_TRUE(closed.has_value()) << "no closing notice came";
    expectCounters(*closed, kDown, kUp + 1);  // the FIN is acknowledged too
    EXPECT_EQ(closed->scope, PeerScope::Internet);
}

TEST_F(KernelConnections, ConnectionThatClosedBetweenLooksIsToldOnlyByItsNotice) {
    linux_backend::LinuxSocketUsage usage;
    if (!insideHearingClosings(usage)) {
        return;
    }
    SocketSample before;
    ASSERT_TRUE(usage.sample(before));
    Child client(clientArgs(kFarLocal));
    client.closeInput();
    ASSERT_EQ(client.line(), "done");
    EXPECT_EQ(client.wait(), 0);

    const std::optional<SocketCounters> closed = closingOf(usage, 0, kDown);
    ASSERT_TRUE(closed.has_value()) << "no closing notice came";
    EXPECT_EQ(closed->scope, PeerScope::Local);
    EXPECT_EQ(closed->application, "") << "its process no longer holds it";
}

// A dump walks the kernel's whole table of connections, however few there are: while the
// kernel's TCP statistics stay the same, a look reuses the last one, up to a minute of looks.
TEST_F(KernelConnections, IdleLooksReuseTheLastDumpUntilSegmentsMoveOrAMinuteOfLooksPassed) {
    linux_backend::LinuxSocketUsage usage;
    const std::unique_ptr<Child> client = clientHearingClosings(usage);
    if (!client) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last acks have come
    const std::vector<SocketCounters> seen = myConnections(usage);
    const std::uint64_t dumped = usage.dumps();
    ASSERT_EQ(seen.size(), 1u);
    for (int look = 2; look <= 6; ++look) {
        const std::vector<SocketCounters> again = myConnections(usage);
        EXPECT_EQ(usage.dumps(), dumped) << "look " << look;
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].received, seen[0].received);
        EXPECT_EQ(again[0].cookie, seen[0].cookie);
    }
    myConnections(usage);
    EXPECT_EQ(usage.dumps(), dumped + 1) << "a minute of looks has passed";

    client->closeInput();
    EXPECT_EQ(client->wait(), 0);
    ASSERT_TRUE(closingOf(usage, seen[0].cookie, kDown).has_value());
    EXPECT_GT(usage.dumps(), dumped + 1);
    EXPECT_TRUE(myConnections(usage).empty());
}

TEST_F(KernelConnections, AnotherUsersConnectionHasNoOwner) {
    if (ranInsideNamespace()) {
        return;
    }
    linux_backend::LinuxSocketUsage usage;
    std::vector<std::string> args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const std::string& arg : clientArgs(kFarInternet)) {
        args.push_back(arg);
    }
    Child client(args);
    ASSERT_EQ(client.line(), "done");
    SocketSample sample;
    ASSERT_TRUE(usage.sample(sample));
    EXPECT_TRUE(ofApplication(sample.open, pythonName()).empty());
    std::size_t unowned = 0;
    for (const SocketCounters& socket : sample.open) {
        unowned += socket.application.empty() && socket.received >= kDown ? 1 : 0;
    }
    EXPECT_EQ(unowned, 1u);
}

// The owner of a connection is looked for at a few looks, the connection left out of them
// meanwhile (when it closes, its notice counts it whole); then it is taken as owned by none.
TEST_F(KernelConnections, ConnectionNoProcessHoldsIsLeftOutUntilItsOwnerIsGivenUp) {
    if (ranInsideNamespace()) {
        return;
    }
    linux_backend::LinuxSocketUsage usage;
    std::vector<std::string> args = clientArgs(kFarInternet);
    args.push_back("hand-over");
    Child client(args);
    ASSERT_EQ(client.line(), "done");
    const auto handedOver = [](const SocketSample& sample) {
        std::vector<SocketCounters> found;
        for (const SocketCounters& socket : sample.open) {
            if (socket.received >= kDown && socket.received <= kDown + 1) {
                found.push_back(socket);
            }
        }
        return found;
    };
    SocketSample sample;
    for (int look = 1; look < 3; ++look) {
        ASSERT_TRUE(usage.sample(sample));
        EXPECT_TRUE(handedOver(sample).empty()) << "look " << look;
    }
    ASSERT_TRUE(usage.sample(sample));
    const std::vector<SocketCounters> given = handedOver(sample);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].application, "");
}

// The unified control group hierarchy's mount point, or empty. `ip netns exec` gives the inner
// run a fresh /sys without it; it is mounted again in that run's own mount namespace.
std::string unifiedCgroupMount() {
    std::ifstream mounts("/proc/self/mounts");
    for (std::string device, point, type, rest; mounts >> device >> point >> type;) {
        std::getline(mounts, rest);
        if (type == "cgroup2") {
            return point;
        }
    }
    const std::string point = "/sys/fs/cgroup";
    return runCommand("mount -t cgroup2 cgroup2 " + point).exitCode == 0 ? point : std::string();
}

TEST_F(KernelConnections, ApplicationInADesktopScopeIsNamedByItsId) {
    if (ranInsideNamespace()) {
        return;
    }
    const std::string mount = unifiedCgroupMount();
    if (mount.empty()) {
        GTEST_SKIP() << "no unified control group hierarchy is mounted";
    }
    const std::string scope =
        mount + "/app-kestro-org.example.Probe-" + std::to_string(::getpid()) + ".scope";
    if (::mkdir(scope.c_str(), 0755) != 0) {
        GTEST_SKIP() << "no control group can be made here: " << std::strerror(errno);
    }
    {
        std::vector<std::string> args = {"sh", "-c", "echo $$ > \"$0\"/cgroup.procs && exec \"$@\"",
                                         scope};
        for (const std::string& arg : clientArgs(kFarInternet)) {
            args.push_back(arg);
        }
        linux_backend::LinuxSocketUsage usage;
        Child client(args);
        EXPECT_EQ(client.line(), "done");
        SocketSample sample;
        EXPECT_TRUE(usage.sample(sample));
        const std::vector<SocketCounters> probe = ofApplication(sample.open, "org.example.Probe");
        ASSERT_EQ(probe.size(), 1u);
        expectCounters(probe[0], kDown, kUp);
    }
    ::rmdir(scope.c_str());
}

}  // namespace
}  // namespace kestro::test
