// The export over the whole program and the real store: with a folder chosen, the file there
// holds what the report reads in the personal file, is written at most once a minute while a
// span runs, and at once when the span ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../program/program_rig.h"
#include "core/reports/period_summary.h"

namespace kestro::test {
namespace {

constexpr std::uint64_t MiB = 1024ULL * 1024;
constexpr std::uint64_t GiB = MiB * 1024;

// The value of the series `name` with the label `cap` (or no such label) in an exposition text;
// nothing when the text holds no such series.
std::optional<std::string> sampleOf(const std::string& text, const std::string& name,
                                    const std::string& cap = "") {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const bool named = line.rfind(name + "{", 0) == 0;
        const bool labelled = cap.empty() ? line.find(",cap=") == std::string::npos
                                          : line.find("cap=\"" + cap + "\"") != std::string::npos;
        if (named && labelled) {
            return line.substr(line.rfind(' ') + 1);
        }
    }
    return std::nullopt;
}

class ExportStory : public ::testing::Test {
  protected:
    ExportStory() {
        folder = rig.store.disk.root + "textfile";
        std::filesystem::create_directory(folder);
        rig.setting("Personal Account", "home.kst");
        rig.setting("Check Options Adapters", "2");
        rig.setting("0", "eth0", "Adapters");
        rig.setting("Prometheus Folder", folder);
        rig.setting("Cap Downloaded", "4 GB");
        rig.net.params.dnsServers = {"192.0.2.53"};
        rig.net.addAdapter("eth0", 2, {{"0.0.0.0", "0.0.0.0"}}, 0, 0);
        rig.store.putFile("home.kst", {header("2024/03/01", "2024/04/01", 1, 31),
                                       span("2024/03/02, 10:00:30 am", "2024/03/02, 10:30:45 am",
                                            30, GiB, 100 * MiB)});
    }

    std::string exported() const {
        std::ifstream in(folder + "/qor_kestro.prom", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The report's figures of the file as it is now, as the export writes them.
    std::vector<std::string> summed() {
        const SummaryResult result =
            PeriodSummarizer(rig.store.disk.fs, rig.locale).summarize(rig.store.path("home.kst"));
        EXPECT_TRUE(result.completed()) << result.message;
        const PeriodFigures& f = result.figures;
        return {std::to_string(f.total.downloaded), std::to_string(f.total.uploaded),
                std::to_string(f.total.seconds)};
    }
    std::vector<std::string> exportedFigures() const { return figuresIn(exported()); }
    static std::vector<std::string> figuresIn(const std::string& text) {
        return {sampleOf(text, "qor_kestro_period_downloaded_bytes").value_or("none"),
                sampleOf(text, "qor_kestro_period_uploaded_bytes").value_or("none"),
                sampleOf(text, "qor_kestro_period_online_seconds").value_or("none")};
    }

    ProgramRig rig;
    std::string folder;
};

TEST_F(ExportStory, TheFileFollowsThePeriodOncePerMinuteAndAtTheSpansEnd) {
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(exportedFigures(), summed()) << "written at start";
    EXPECT_EQ(sampleOf(exported(), "qor_kestro_span_open"), "0");
    EXPECT_EQ(sampleOf(exported(), "qor_kestro_cap_limit_bytes", "downloaded"),
              std::to_string(4 * GiB));
    EXPECT_EQ(sampleOf(exported(), "qor_kestro_cap_used_ratio", "downloaded"), "0.25");

    // A span from 10:00:05 to 10:03:10. The file is looked at every second and taken away once
    // read, so that every write shows, also one of the same figures.
    std::filesystem::remove(folder + "/qor_kestro.prom");
    std::vector<std::pair<std::string, std::string>> writes;  // when, and what
    const std::vector<std::pair<std::string, ProgramRig::Step>> script{
        {"2024/03/20 10:00:05",
         [this] {
             rig.net.adapters[0].addresses = {{"192.0.2.10", "255.255.255.0"}};
         }},
        {"2024/03/20 10:00:40", [this] { rig.net.interfaces[0].inOctets = GiB; }},
        {"2024/03/20 10:02:20", [this] { rig.net.interfaces[0].inOctets = 2 * GiB; }},
        {"2024/03/20 10:03:10",
         [this] {
             rig.net.adapters[0].addresses = {{"0.0.0.0", "0.0.0.0"}};
         }},
    };
    std::size_t next = 0;
    std::string last;
    while (before(rig.store.clock.now(), at("2024/03/20 10:04:00"))) {
        rig.store.clock.advanceSeconds(1);
        while (next < script.size() && !before(rig.store.clock.now(), at(script[next].first))) {
            script[next++].second();
        }
        rig.tick();
        if (std::filesystem::exists(folder + "/qor_kestro.prom")) {
            last = exported();
            writes.emplace_back(formatStamp(rig.store.clock.now()), last);
            std::filesystem::remove(folder + "/qor_kestro.prom");
        }
    }
    // The start wrote at 09:59:00; then once a minute, and at the span's end.
    std::vector<std::string> when;
    for (const auto& write : writes) {
        when.push_back(write.first);
    }
    EXPECT_EQ(when, (std::vector<std::string>{"2024/03/20, 10:00:00 am", "2024/03/20, 10:01:00 am",
                                              "2024/03/20, 10:02:00 am", "2024/03/20, 10:03:00 am",
                                              "2024/03/20, 10:03:10 am"}));
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(sampleOf(writes[1].second, "qor_kestro_span_open"), "1");
    EXPECT_EQ(sampleOf(writes.back().second, "qor_kestro_span_open"), "0");
    EXPECT_EQ(figuresIn(last), summed()) << "the span's end is in the file at once";
    EXPECT_EQ(sampleOf(last, "qor_kestro_cap_used_ratio", "downloaded"), "0.75");
    EXPECT_FALSE(std::filesystem::exists(folder + "/.qor_kestro.prom.part"));
}

TEST_F(ExportStory, NoFolderChosenWritesNothingAndAMissingFolderIsNotMade) {
    rig.setting("Prometheus Folder", "");
    ASSERT_TRUE(rig.start());
    rig.play({}, "2024/03/20 10:01:30");
    EXPECT_FALSE(std::filesystem::exists(folder + "/qor_kestro.prom"));

    std::filesystem::remove(folder);
    rig.program->figuresExport().setFolder(folder);
    EXPECT_EQ(rig.settings.keys[rig.key]["Prometheus Folder"], folder);
    rig.second();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_NE(rig.program->figuresExport().failure(), "");

    std::filesystem::create_directory(folder);
    rig.play({}, "2024/03/20 10:02:40");
    EXPECT_EQ(exportedFigures(), summed()) << "tried again a minute later";
    EXPECT_EQ(rig.program->figuresExport().failure(), "");
}

}  // namespace
}  // namespace kestro::test
