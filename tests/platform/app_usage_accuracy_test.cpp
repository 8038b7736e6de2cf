// The usage per application as the program records it, against what real processes moved: the
// recorder over the kernel's connections and a real SQLite file, looking as the program's tick
// has it look (every ten seconds of a clock the test moves on), while three programs of
// different names move known amounts over TCP to a server in a peer network namespace: long
// connections, a burst of 200 short ones, and one that outlives a restart of the recorder.
// Beside them the test sends UDP, which no application accounts for. The figures are printed
// (moved against counted).

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "core/apps/app_report.h"
#include "core/apps/app_usage_file.h"
#include "core/apps/app_usage_recorder.h"
#include "fake_clock.h"
#include "platform/linux/socket_usage_linux.h"
#include "platform/sqlite/sqlite_app_usage_store.h"
#include "temp_folder.h"
#include "veth_namespaces.h"

namespace kestro::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kPort = "4712";
constexpr const char* kNearInternet = "198.51.100.1/24";
constexpr const char* kFarInternet = "198.51.100.2";  // a documentation address: the Internet
constexpr const char* kNearLocal = "10.79.1.1/24";
constexpr const char* kFarLocal = "10.79.1.2";  // a private address on the link: local
constexpr std::int64_t kDay = 20532;            // 2026/03/20

// Each connection: a header of two counts (up, down), then that many bytes up, then the
// answer of that many bytes down, as often as the client asks; it closes when the client does.
// UDP datagrams to the same port are taken and dropped.
constexpr const char* kServer = R"(
import socket, struct, sys, threading
port = int(sys.argv[1])
def exactly(c, n):
    got = 0
    while got < n:
        part = c.recv(min(n - got, 1 << 20))
        if not part:
            return False
        got += len(part)
    return True
def serve(c):
    while True:
        header = b""
        while len(header) < 16:
            part = c.recv(16 - len(header))
            if not part:
                c.close()
                return
            header += part
        up, down = struct.unpack("!QQ", header)
        if not exactly(c, up):
            c.close()
            return
        c.sendall(b"d" * down)
def sink():
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    u.bind(("0.0.0.0", port))
    while True:
        u.recv(65536)
threading.Thread(target=sink, daemon=True).start()
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("0.0.0.0", port))
s.listen(256)
print("ready", flush=True)
while True:
    threading.Thread(target=serve, args=(s.accept()[0],), daemon=True).start()
)";

// `hold K`: opens K connections, then per input line `move UP DOWN` moves that on each of them
// ("moved"), and `close` closes them after the server has closed its side ("closed").
// `burst N UP DOWN`: N connections one after the other, each moving that and closing; prints
// the longest one's seconds. `udp N SIZE`: N datagrams of SIZE bytes ("sent").
constexpr const char* kClient = R"(
import socket, struct, sys, time
host, port, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def move(c, up, down):
    c.sendall(struct.pack("!QQ", up, down) + b"u" * up)
    got = 0
    while got < down:
        got += len(c.recv(1 << 20))
def close(c):
    c.shutdown(socket.SHUT_WR)
    while c.recv(65536):
        pass
    c.close()
if mode == "hold":
    held = [socket.create_connection((host, port)) for _ in range(int(sys.argv[4]))]
    print("open", flush=True)
    for line in sys.stdin:
        word = line.split()
        if word[0] == "move":
            for c in held:
                move(c, int(word[1]), int(word[2]))
            print("moved", flush=True)
        elif word[0] == "close":
            for c in held:
                close(c)
            print("closed", flush=True)
elif mode == "burst":
    n, up, down = map(int, sys.argv[4:7])
    longest = 0.0
    for _ in range(n):
        start = time.monotonic()
        c = socket.create_connection((host, port))
        move(c, up, down)
        close(c)
        longest = max(longest, time.monotonic() - start)
    print(f"{longest:.3f}", flush=True)
elif mode == "udp":
    n, size = int(sys.argv[4]), int(sys.argv[5])
    u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    for _ in range(n):
        u.sendto(b"q" * size, (host, port))
        time.sleep(0.0005)
    print("sent", flush=True)
)";

// The two counts a client sends before each amount it moves up.
constexpr std::uint64_t kHeader = 16;
// What a program moved over TCP, in payload bytes, its headers included.
struct Moved {
    std::uint64_t up = 0;
    std::uint64_t down = 0;
};

// The recorder as the program makes it: over the kernel's connections, into the SQLite file
// beside the personal file, with the program's clock.
struct RecordingProgram {
    explicit RecordingProgram(const Clock& clock)
        : recorder(sockets, clock, [](const std::string& path) -> std::unique_ptr<AppUsageStore> {
              auto store =
                  std::make_unique<sqlite::SqliteAppUsageStore>(path, sqlite::OpenMode::ReadWrite);
              return store->isOpen() ? std::move(store) : nullptr;
          }) {}
    linux_backend::LinuxSocketUsage sockets;
    AppUsageRecorder recorder;
};

class AppUsageAccuracy : public ::testing::Test {
  protected:
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);
        pair_ = std::make_unique<VethNamespaces>("kestro-acc", "kaa", "kab",
                                                 std::string(kFarInternet) + "/24");
        if (!pair_->skipReason().empty()) {
            GTEST_SKIP() << pair_->skipReason();
        }
        ASSERT_EQ(pair_->setupError(), "");
        const std::string near = "ip -n " + pair_->nearNamespace() + " ";
        const CommandResult up = runCommand(
            "ip -n " + pair_->farNamespace() + " address add " + kFarLocal + "/24 dev kab && " +
            near + "link set lo up && " + near + "link set kaa up && " + near + "address add " +
            kNearInternet + " dev kaa && " + near + "address add " + kNearLocal + " dev kaa");
        ASSERT_EQ(up.exitCode, 0) << up.output;
        server_ = std::make_unique<Child>(std::vector<std::string>{
            "ip", "netns", "exec", pair_->farNamespace(), kPython, "-c", kServer, kPort});
        ASSERT_EQ(server_->line(), "ready");
        for (const char* name : {"kestro-long", "kestro-burst", "kestro-restart", "kestro-udp"}) {
            std::filesystem::copy_file(kPython, programs_.file(name));
            std::filesystem::permissions(programs_.file(name), std::filesystem::perms::owner_all);
        }
        ASSERT_TRUE(enterNamespace(pair_->nearNamespace()));
        program_ = std::make_unique<RecordingProgram>(clock_);
    }
    void TearDown() override {
        program_.reset();
        leaveNamespace();  // back home before the namespaces go
        server_.reset();
        pair_.reset();
    }

    // The test thread makes its connections and looks at them inside the near namespace.
    bool enterNamespace(const std::string& name) {
        homeNamespace_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        const int near = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        const bool entered = near >= 0 && ::setns(near, CLONE_NEWNET) == 0;
        if (near >= 0) {
            ::close(near);
        }
        return entered;
    }
    void leaveNamespace() {
        if (homeNamespace_ >= 0) {
            ::setns(homeNamespace_, CLONE_NEWNET);
            ::close(homeNamespace_);
            homeNamespace_ = -1;
        }
    }

    // A client run as the program `name` (a copy of python under that name).
    std::unique_ptr<Child> client(const std::string& name, const char* host,
                                  const std::vector<std::string>& mode) {
        std::vector<std::string> args = {programs_.file(name), "-c", kClient, host, kPort};
        args.insert(args.end(), mode.begin(), mode.end());
        return std::make_unique<Child>(args);
    }

    // The program's tick, ten times: one second of the clock each, so one look is due.
    void tenSeconds() {
        for (int second = 0; second < 10; ++second) {
            clock_.advanceSeconds(1);
            program_->recorder.lookWhenDue(personalFile_);
        }
    }

    // The program ends (what was counted is written) and starts again on the same files.
    void restartProgram() {
        program_->recorder.write(personalFile_);
        ASSERT_EQ(program_->recorder.failure(), "");
        program_ = std::make_unique<RecordingProgram>(clock_);
    }

    std::vector<AppDayUsage> recorded() {
        program_->recorder.write(personalFile_);
        EXPECT_EQ(program_->recorder.failure(), "");
        sqlite::SqliteAppUsageStore reader(appUsageFileOf(personalFile_),
                                           sqlite::OpenMode::ReadOnly);
        EXPECT_TRUE(reader.isOpen());
        return reader.read();
    }

    // The near end's byte counters as the program reads them (received, sent); whole frames.
    static Moved vethCounters() {
        const CommandResult dev = runCommand("cat /proc/net/dev");
        const std::size_t at = dev.output.find("kaa:");
        Moved counted;
        if (at != std::string::npos) {
            std::istringstream fields(dev.output.substr(at + 4));
            std::uint64_t skipped = 0;
            fields >> counted.down;  // received bytes, then 7 more received figures
            for (int field = 0; field < 7; ++field) {
                fields >> skipped;
            }
            fields >> counted.up;
        }
        return counted;
    }

    std::unique_ptr<VethNamespaces> pair_;
    std::unique_ptr<Child> server_;
    int homeNamespace_ = -1;
    TempFolder programs_;
    TempFolder files_;
    std::string personalFile_ = files_.file("home.kst");
    FakeClock clock_{{2026, 3, 20, 10, 0, 5}};
    std::unique_ptr<RecordingProgram> program_;  // made inside the namespace
};

// Within 1 % of what was moved, or 4 KiB for small amounts (the kernel counts the opening and
// closing of each connection as a byte).
void expectNear(std::uint64_t counted, std::uint64_t moved, const std::string& what) {
    const double allowed = std::max(0.01 * static_cast<double>(moved), 4096.0);
    EXPECT_LE(std::abs(static_cast<double>(counted) - static_cast<double>(moved)), allowed)
        << what << ": counted " << counted << " of " << moved << " moved";
}

AppTraffic trafficOf(const std::vector<AppDayUsage>& rows, const std::string& application) {
    AppTraffic sum;
    for (const AppDayUsage& row : rows) {
        if (row.key.application == application) {
            sum.add(row.traffic);
        }
    }
    return sum;
}

// One line of figures: what they are, then the bytes under their names.
void printFigures(const std::string& what,
                  std::initializer_list<std::pair<const char*, std::uint64_t>> figures) {
    std::printf("  %-22s", what.c_str());
    for (const auto& [name, bytes] : figures) {
        std::printf(" %s %llu", name, static_cast<unsigned long long>(bytes));
    }
    std::printf("\n");
}

void printApplication(const std::string& application, const Moved& moved,
                      const AppTraffic& counted) {
    printFigures(application, {{"moved: down", moved.down},
                               {"up", moved.up},
                               {"  counted: down", counted.downloaded},
                               {"up", counted.uploaded},
                               {"  of them local: down", counted.localDownloaded},
                               {"up", counted.localUploaded}});
}

TEST_F(AppUsageAccuracy, EachApplicationCountsWhatItMovedOnceAndUdpIsOtherTraffic) {
    constexpr int kLongConnections = 3;
    constexpr int kRounds = 6;
    constexpr std::uint64_t kRoundUp = 200'000;
    constexpr std::uint64_t kRoundDown = 1'000'000;
    constexpr int kBurst = 200;
    constexpr std::uint64_t kBurstUp = 20'000;
    constexpr std::uint64_t kBurstDown = 100'000;
    constexpr std::uint64_t kRestartUp = 300'000;
    constexpr std::uint64_t kRestartDown = 1'500'000;
    constexpr int kDatagrams = 2000;
    constexpr std::uint64_t kDatagramSize = 1200;

    auto longs = client("kestro-long", kFarInternet, {"hold", std::to_string(kLongConnections)});
    auto outliving = client("kestro-restart", kFarInternet, {"hold", "1"});
    ASSERT_EQ(longs->line(), "open");
    ASSERT_EQ(outliving->line(), "open");
    const std::string longRound =
        "move " + std::to_string(kRoundUp) + " " + std::to_string(kRoundDown);
    const std::string restartRound =
        "move " + std::to_string(kRestartUp) + " " + std::to_string(kRestartDown);

    // Long connections moving across many looks, one of them on through a restart.
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(longs->say(longRound));
        ASSERT_EQ(longs->line(), "moved");
        if (round % 2 == 0) {
            ASSERT_TRUE(outliving->say(restartRound));
            ASSERT_EQ(outliving->line(), "moved");
        }
        tenSeconds();
        if (round == 3) {
            restartProgram();
        }
    }
    ASSERT_TRUE(longs->say("close"));
    ASSERT_EQ(longs->line(), "closed");
    tenSeconds();

    // The burst of short connections, with the looks going on meanwhile.
    auto burst = client(
        "kestro-burst", kFarLocal,
        {"burst", std::to_string(kBurst), std::to_string(kBurstUp), std::to_string(kBurstDown)});
    while (!burst->ended()) {
        tenSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    const std::string longestShort = burst->line();
    tenSeconds();

    auto udp = client("kestro-udp", kFarLocal,
                      {"udp", std::to_string(kDatagrams), std::to_string(kDatagramSize)});
    ASSERT_EQ(udp->line(), "sent");
    ASSERT_TRUE(outliving->say("close"));
    ASSERT_EQ(outliving->line(), "closed");
    tenSeconds();

    const std::vector<AppDayUsage> rows = recorded();
    const Moved longMoved{kLongConnections * kRounds * (kHeader + kRoundUp),
                          kLongConnections * kRounds * kRoundDown};
    const Moved burstMoved{kBurst * (kHeader + kBurstUp), kBurst * kBurstDown};
    const Moved restartMoved{3 * (kHeader + kRestartUp), 3 * kRestartDown};
    const std::uint64_t udpSent = kDatagrams * kDatagramSize;
    const AppTraffic longCounted = trafficOf(rows, "kestro-long");
    const AppTraffic burstCounted = trafficOf(rows, "kestro-burst");
    const AppTraffic unseenCounted = trafficOf(rows, kClosedBeforeSeen);
    AppTraffic burstAll = burstCounted;
    burstAll.add(unseenCounted);
    const AppTraffic restartCounted = trafficOf(rows, "kestro-restart");

    std::printf("usage per application, moved against counted (bytes of TCP payload)\n");
    printApplication("kestro-long", longMoved, longCounted);
    printApplication("kestro-restart", restartMoved, restartCounted);
    printApplication("kestro-burst", burstMoved, burstCounted);
    printApplication(kClosedBeforeSeen, {}, unseenCounted);
    printApplication("burst, both rows", burstMoved, burstAll);
    std::printf("  longest short connection: %s s\n", longestShort.c_str());

    expectNear(longCounted.downloaded, longMoved.down, "long, down");
    expectNear(longCounted.uploaded, longMoved.up, "long, up");
    expectNear(restartCounted.downloaded, restartMoved.down, "through the restart, down");
    expectNear(restartCounted.uploaded, restartMoved.up, "through the restart, up");
    // Connections that open and close between two looks are known from the kernel's notices of
    // their closing alone, which name no owner: "(closed before seen)".
    expectNear(burstAll.downloaded, burstMoved.down, "burst, down, from the closing notices");
    expectNear(burstAll.uploaded, burstMoved.up, "burst, up, from the closing notices");
    EXPECT_LT(std::stod(longestShort), 1.0) << "each short connection lasts under a second";

    // The peer on the link is local; the one beyond it is not.
    EXPECT_EQ(burstAll.localDownloaded, burstAll.downloaded);
    EXPECT_EQ(burstAll.localUploaded, burstAll.uploaded);
    EXPECT_EQ(longCounted.localDownloaded + longCounted.localUploaded, 0u);
    EXPECT_EQ(restartCounted.localDownloaded + restartCounted.localUploaded, 0u);
    EXPECT_EQ(trafficOf(rows, "kestro-udp"), AppTraffic{}) << "UDP is no application's";

    // The day's adapter bytes as the payload the test moved over TCP and UDP: Other traffic is
    // the UDP.
    const std::uint64_t tcpDown = longMoved.down + burstMoved.down + restartMoved.down;
    const std::uint64_t tcpUp = longMoved.up + burstMoved.up + restartMoved.up;
    const DayUsage adapters{kDay, {.downloaded = tcpDown, .uploaded = tcpUp + udpSent}};
    const AppReport report = appReport(rows, std::span(&adapters, 1));
    const AppTraffic other = trafficOf(report.totals, kOtherTraffic);
    printFigures(
        kOtherTraffic,
        {{"UDP sent: up", udpSent}, {"  counted: down", other.downloaded}, {"up", other.uploaded}});
    const Moved veth = vethCounters();
    const DayUsage vethDay{kDay, {.downloaded = veth.down, .uploaded = veth.up}};
    const AppTraffic otherOfVeth =
        trafficOf(appReport(rows, std::span(&vethDay, 1)).totals, kOtherTraffic);
    printFigures("veth's counters", {{"(whole frames): down", veth.down},
                                     {"up", veth.up},
                                     {"  Other traffic of them: down", otherOfVeth.downloaded},
                                     {"up", otherOfVeth.uploaded}});
    EXPECT_LE(other.uploaded, udpSent + udpSent / 100);
    EXPECT_GE(other.uploaded, udpSent - udpSent / 100);
    EXPECT_LE(other.downloaded, udpSent / 100);
}

}  // namespace
}  // namespace kestro::test
