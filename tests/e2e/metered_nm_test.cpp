// The metered state against the real network manager of the rig (nm_rig.sh): the carrier's
// connection as the manager guesses it, then marked metered through the backend while it is
// up. The manager and nmcli see it metered at once, and the profile's file on disk is the same
// byte for byte: the mark lives in the manager's memory only.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "nm_rig.h"
#include "platform/linux/nm/nm_metered.h"

namespace kestro::test {
namespace {

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Processes events until done() holds, for at most ten seconds; answers done().
template <class Done>
bool processUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

class MeteredAgainstNetworkManager : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!NmRig::get().skipReason().empty()) {
            GTEST_SKIP() << NmRig::get().skipReason();
        }
        carrier = NmRig::get().value("RIG_CARRIER");
        profileFile =
            std::filesystem::path(NmRig::get().dir()) / "conn" / "Rig Carrier.nmconnection";
    }

    std::optional<Metered> ask() {
        std::optional<Metered> answer;
        connections.askMetered(carrier, [&](Metered metered) { answer = metered; });
        EXPECT_TRUE(processUntil([&] { return answer.has_value(); }));
        return answer;
    }

    std::string carrier;
    std::filesystem::path profileFile;
    nm::NmMeteredConnections connections;
};

TEST_F(MeteredAgainstNetworkManager, MarksTheActiveConnectionMeteredInMemoryOnly) {
    ASSERT_TRUE(std::filesystem::exists(profileFile)) << profileFile;
    const std::string before = fileBytes(profileFile);
    // A wired connection without a metered setting: the manager guesses it is not metered.
    EXPECT_EQ(trimmed(runCommand("nmcli -g GENERAL.METERED device show " + carrier).output),
              "no (guessed)");
    EXPECT_EQ(ask(), Metered::GuessNo);

    std::optional<std::string> why;
    connections.markMetered(carrier, [&](const std::string& text) { why = text; });
    ASSERT_TRUE(processUntil([&] { return why.has_value(); }));
    EXPECT_EQ(*why, "");

    EXPECT_EQ(ask(), Metered::Yes);
    EXPECT_EQ(trimmed(runCommand("nmcli -g GENERAL.METERED device show " + carrier).output), "yes");
    EXPECT_EQ(
        trimmed(runCommand("nmcli -g connection.metered connection show 'Rig Carrier'").output),
        "yes")
        << "the profile in the manager's memory";
    EXPECT_EQ(fileBytes(profileFile), before) << "the stored profile was written";
    EXPECT_EQ(
        trimmed(runCommand("nmcli -t -f STATE connection show --active").output).find("activated"),
        0u)
        << "the connection stayed up";
}

TEST_F(MeteredAgainstNetworkManager, AnInterfaceTheManagerDoesNotKnowIsRefused) {
    const std::optional<Metered> carrierBefore = ask();
    std::optional<std::string> why;
    connections.markMetered("knone0", [&](const std::string& text) { why = text; });
    ASSERT_TRUE(processUntil([&] { return why.has_value(); }));
    EXPECT_EQ(why->rfind("no device of the network manager has this interface", 0), 0u) << *why;
    EXPECT_EQ(ask(), carrierBefore) << "the carrier is left as it was";
}

}  // namespace
}  // namespace kestro::test

int main(int argc, char** argv) {
    if (const std::optional<int> code = kestro::test::runInsideNmRig(argc, argv)) {
        return *code;
    }
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
