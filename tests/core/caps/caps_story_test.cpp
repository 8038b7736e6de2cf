// The caps over the whole program, the real store and a scripted adapter: the period's use
// agrees with the summary of the file as it is saved, at every save of a running span, and
// each threshold warns once per period, a restart included.

#include <gtest/gtest.h>

#include "../program/program_rig.h"
#include "core/reports/period_summary.h"
#include "print_usage.h"

namespace kestro::test {
namespace {

constexpr std::uint64_t MiB = 1024ULL * 1024;
constexpr std::uint64_t GiB = MiB * 1024;

// A program watching eth0, whose address and counters the story sets.
class CapsStory : public ::testing::Test {
  protected:
    using RigStep = ProgramRig::Step;

    explicit CapsStory(const std::string& start = "2024/03/20 09:59:00") : rig(start) {
        rig.setting("Personal Account", "home.kst");
        rig.setting("Check Options Adapters", "2");
        rig.setting("0", "eth0", "Adapters");
        rig.net.params.dnsServers = {"192.0.2.53"};  // an address is usable with one
        rig.net.addAdapter("eth0", 2, {{"0.0.0.0", "0.0.0.0"}}, 0, 0);
    }

    // The period of March, created on the 1st, with two spans: 30:15 and 1:16:15 online.
    void periodWithTwoSpans() {
        rig.store.putFile(
            "home.kst",
            {header("2024/03/01", "2024/04/01", 1, 31),
             span("2024/03/02, 10:00:30 am", "2024/03/02, 10:30:45 am", 30, 3 * GiB, 100 * MiB),
             span("2024/03/05, 09:59:30 pm", "2024/03/05, 11:15:45 pm", 76, 512, 2048)});
    }
    // The period with two spans under a total cap of 5 GB (61.95 %), started with these
    // settings besides.
    void startUnderAFiveGigabyteCap(
        const std::vector<std::pair<std::string, std::string>>& settings) {
        periodWithTwoSpans();
        rig.setting("Cap Total", "5 GB");
        for (const auto& [name, value] : settings) {
            rig.setting(name, value);
        }
        ASSERT_TRUE(rig.start());
    }
    static constexpr Usage kTwoSpans{1815 + 4575, 3 * GiB + 512, 100 * MiB + 2048};

    RigStep online() {
        return [this] { rig.net.adapters[0].addresses = {{"192.0.2.10", "255.255.255.0"}}; };
    }
    RigStep offline() {
        return [this] { rig.net.adapters[0].addresses = {{"0.0.0.0", "0.0.0.0"}}; };
    }
    RigStep counters(std::uint64_t in, std::uint64_t out) {
        return [this, in, out] {
            rig.net.interfaces[0].inOctets = in;
            rig.net.interfaces[0].outOctets = out;
        };
    }

    // What the report finds in the file as it is now.
    Usage summed() {
        const SummaryResult result =
            PeriodSummarizer(rig.store.disk.fs, rig.locale).summarize(rig.store.path("home.kst"));
        EXPECT_TRUE(result.completed()) << result.message;
        return result.figures.total;
    }
    Usage use() {
        const std::optional<Usage> use = rig.program->caps().use();
        EXPECT_TRUE(use) << "the use of the period is known";
        return use.value_or(Usage{});
    }
    // The program ends and starts again under a locale with these separators.
    void restartUnder(const std::string& decimal, const std::string& thousands) {
        rig.program.reset();
        rig.lockHeld = false;
        rig.locale.decimal = decimal;
        rig.locale.thousands = thousands;
        ASSERT_TRUE(rig.start());
    }
    std::string stored(const std::string& name) {
        return rig.settings.keys[rig.key].count(name) ? rig.settings.keys[rig.key][name] : "";
    }
    std::vector<std::string> alertTexts() const { return rig.alertTexts(); }

    ProgramRig rig;
};

TEST_F(CapsStory, UseAgreesWithTheSummaryAfterEverySave) {
    periodWithTwoSpans();
    rig.setting("Cap Total", "50 GB");
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(use(), kTwoSpans);
    EXPECT_EQ(summed(), kTwoSpans);

    // Two spans, the first going on into a second record when its bytes pass a record's 4 GiB,
    // and a reset that starts the second one again in its own record. After every save second
    // and after every span end the in-memory use is what the report reads in the file.
    const std::vector<std::pair<std::string, RigStep>> script{
        {"2024/03/20 10:00:07", online()},
        {"2024/03/20 10:01:20", counters(700 * MiB, 30 * MiB)},
        {"2024/03/20 10:02:50", counters(5 * GiB, 31 * MiB)},  // passes 4 GiB in one record
        {"2024/03/20 10:04:03", counters(5 * GiB + 4096, 40 * MiB)},
        {"2024/03/20 10:05:11", offline()},
        {"2024/03/20 10:07:40", online()},
        {"2024/03/20 10:08:00", counters(6 * GiB, 41 * MiB)},
        {"2024/03/20 10:09:21", [this] { rig.program->resetSpan(); }},
        {"2024/03/20 10:10:05", counters(6 * GiB + 333, 42 * MiB)},
        {"2024/03/20 10:11:52", offline()},
    };
    std::size_t next = 0;
    int compared = 0;
    bool spanOpenBefore = false;
    while (before(rig.store.clock.now(), at("2024/03/20 10:13:00"))) {
        rig.store.clock.advanceSeconds(1);
        while (next < script.size() && !before(rig.store.clock.now(), at(script[next].first))) {
            script[next++].second();
        }
        rig.tick();
        const bool spanOpen = rig.program->tracking().state().spanOpen;
        const bool saved =
            (spanOpen && rig.store.clock.now().second % 15 == 0) || (!spanOpen && spanOpenBefore);
        if (saved) {
            ASSERT_EQ(use(), summed()) << "at " << formatStamp(rig.store.clock.now());
            ++compared;
        }
        spanOpenBefore = spanOpen;
    }
    EXPECT_EQ(next, script.size());
    // 20 save seconds of the first span, 17 of the second, and the two span ends.
    EXPECT_EQ(compared, 20 + 17 + 2);
    // The records as the report reads them: the two earlier spans, the first span in two
    // records, and the second span as its reset left it.
    EXPECT_EQ(rig.records().size(), 3u + 2u + 1u);
    const Usage end = use();
    EXPECT_EQ(end, summed());
    EXPECT_GT(end.downloaded, kTwoSpans.downloaded + 5 * GiB) << "no byte of the 4 GiB lost";

    // A restart sums the file once more and finds the same.
    rig.program.reset();
    rig.lockHeld = false;
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(use(), end);
}

TEST_F(CapsStory, ThresholdsCrossedWhileASpanRunsWarnOncePerPeriodAlsoAfterARestart) {
    startUnderAFiveGigabyteCap({{"CheckAlertNoSound", "1"}, {"Check Desktop Notifications", "1"}});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(rig.alertHost.alerts.empty());
    // 1,948 MB less 2,560 bytes left over the 12 days from the 20th to the 31st.
    EXPECT_EQ(rig.program->caps().view().trayLine, "Total cap: 61%, left today: 162.33 MB");

    rig.play({{"2024/03/20 10:00:00", online()},
              {"2024/03/20 10:01:10", counters(GiB, 0)}},  // 4.1 GB: 81.95 %
             "2024/03/20 10:03:00");
    ASSERT_TRUE(rig.program->tracking().state().spanOpen);
    ASSERT_EQ(alertTexts(),
              std::vector<std::string>{"Cap warning\r\n\r\nTotal: 81% of 5.00 GB\r\n\r\n12 days "
                                       "left in the period (last day 2024/03/31)"});
    EXPECT_EQ(stored("Cap Warnings home.kst 2024/03/01"), "total80");
    // 924 MB less 2,560 bytes over 12 days: 77 MB less 213 bytes.
    EXPECT_EQ(rig.program->caps().trayHint("Qor Kestro v3.2"),
              "Qor Kestro v3.2\nTotal cap: 81%, left today: 77.00 MB");
    EXPECT_EQ(rig.notifier.notices,
              std::vector<std::string>{"Qor Kestro v3.2 Alert | Cap warning\n\nTotal: 81% of "
                                       "5.00 GB\n\n12 days left in the period (last day "
                                       "2024/03/31)"})
        << "the desktop notice follows the window";

    // The program ends with the span open and starts again: the span's last save is in the
    // file, the use is 81 % again, and the warning already given is not given again.
    rig.program->mainWindow().closeRequested();
    ASSERT_TRUE(rig.program->mainWindow().end().saveRunningSpanFirst) << "tracking was running";
    rig.program->saveBeforeEnd();
    rig.program.reset();
    rig.lockHeld = false;
    ASSERT_TRUE(rig.start());
    rig.play({}, "2024/03/20 10:05:00");
    EXPECT_EQ(rig.alertHost.alerts.size(), 1u) << "no repeat after the restart";

    // The next threshold warns once, in the span that runs after the restart.
    rig.play({{"2024/03/20 10:05:30", counters(GiB + GiB, 0)}}, "2024/03/20 10:08:00");
    ASSERT_EQ(rig.alertHost.alerts.size(), 2u);
    EXPECT_EQ(rig.alertHost.alerts[1]->message().rfind(
                  "Cap warning\r\n\r\nTotal: 101% of 5.00 GB\r\n\r\n", 0),
              0u);
    EXPECT_EQ(stored("Cap Warnings home.kst 2024/03/01"), "total100 total80");
    EXPECT_TRUE(!rig.alertHost.alerts[1]->reminderControlsVisible());
    EXPECT_EQ(rig.notifier.notices.size(), 2u);
    EXPECT_TRUE(rig.sound.requested.empty()) << "the alert options' silence holds";
}

TEST_F(CapsStory, TheCountedAdapterIsMarkedMeteredOnceATotalCapReachesTheShare) {
    startUnderAFiveGigabyteCap({{"Check Cap Mark Metered", "1"}, {"Cap Mark Metered At", "70"}});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(rig.metered.asked.empty()) << "nothing counted while offline";

    rig.play({{"2024/03/20 10:00:00", online()}}, "2024/03/20 10:00:30");
    ASSERT_EQ(rig.metered.asked, std::vector<std::string>{"eth0"});
    rig.metered.answer(Metered::GuessNo);
    rig.play({}, "2024/03/20 10:00:40");
    EXPECT_EQ(rig.program->metered().stateLine(), "eth0: not metered (guessed)");
    EXPECT_TRUE(rig.metered.marked.empty()) << "61 % is below 70 %";

    // 512 MB more: 71 %.
    rig.play({{"2024/03/20 10:01:00", counters(512 * MiB, 0)}}, "2024/03/20 10:01:30");
    ASSERT_EQ(rig.metered.marked, std::vector<std::string>{"eth0"});
    rig.metered.finishMark("");
    EXPECT_EQ(rig.program->metered().markNote(),
              "Marked the connection on eth0 metered at 70 % of the Total cap, until the network "
              "manager forgets it; its stored profile is unchanged.");
    rig.play({}, "2024/03/20 10:02:00");
    EXPECT_EQ(rig.metered.marked.size(), 1u);
}

TEST_F(CapsStory, APeriodWithNoSpans) {
    rig.store.putFile("home.kst", {header("2024/03/20", "2024/04/01", 1, 31)});
    rig.setting("Cap Downloaded", "1 GB");
    rig.setting("Cap Online Hours", "10 h");
    ASSERT_TRUE(rig.start());
    EXPECT_EQ(use(), Usage{});
    const CapsView& view = rig.program->caps().view();
    EXPECT_TRUE(view.visible);
    const CapRow& down = view.rows[capIndex(CapKind::Downloaded)];
    EXPECT_TRUE(down.shown);
    EXPECT_EQ(down.figures, "0.00 B / 1.00 GB / 0%");
    EXPECT_EQ(down.pace, "at this pace: 0.00 B by 2024/03/31");
    EXPECT_EQ(down.allowance, "left today: 85.33 MB (data left \u00f7 days left, today counted)")
        << "1 GB over 12 days";
    EXPECT_FALSE(view.rows[capIndex(CapKind::Uploaded)].shown);
    EXPECT_FALSE(view.rows[capIndex(CapKind::Total)].shown);
    EXPECT_EQ(view.rows[capIndex(CapKind::OnlineTime)].figures, "00:00:00 / 10:00:00 / 0%");
    EXPECT_EQ(view.daysLeft, "12 days left in the period (last day 2024/03/31)");
    EXPECT_EQ(view.trayLine, "Downloaded cap: 0%, left today: 85.33 MB");
    EXPECT_EQ(view.rows[capIndex(CapKind::OnlineTime)].allowance, "") << "bytes only";
    rig.play({}, "2024/03/20 09:59:30");
    EXPECT_TRUE(rig.alertHost.alerts.empty());
}

TEST_F(CapsStory, HoursAndPaceFollowTheRunningSpanEverySecond) {
    // Created on the 18th: the 20th is day 3 of a 14-day period.
    rig.store.putFile("home.kst", {header("2024/03/18", "2024/04/01", 1, 31)});
    rig.setting("Cap Online Hours", "1");
    ASSERT_TRUE(rig.start());
    rig.play({{"2024/03/20 09:59:10", online()}}, "2024/03/20 10:29:10");
    // Half an hour of the span, counted up to this second, not to the last save.
    const CapRow& hours = rig.program->caps().view().rows[capIndex(CapKind::OnlineTime)];
    EXPECT_EQ(hours.figures, "00:30:00 / 01:00:00 / 50%");
    EXPECT_EQ(hours.percent, 50);
    // 30 minutes in 3 days of 14: 140 minutes by the last day.
    EXPECT_EQ(hours.pace, "at this pace: 02:20:00 by 2024/03/31");
    EXPECT_EQ(rig.alertHost.alerts.size(), 0u);
}

TEST_F(CapsStory, ARolloverStartsTheNewPeriodWithoutUseOrWarnings) {
    rig.store.clock.set(at("2024/03/31 23:58:00"));
    periodWithTwoSpans();
    rig.setting("Cap Total", "3 GB");  // already above 100 %
    rig.setting("CheckAlertNoSound", "1");
    ASSERT_TRUE(rig.start());
    ASSERT_EQ(rig.alertHost.alerts.size(), 1u) << "both thresholds passed before the start";
    EXPECT_EQ(stored("Cap Warnings home.kst 2024/03/01"), "total100 total80");

    rig.play({{"2024/03/31 23:58:30", online()}}, "2024/04/01 00:00:30");
    ASSERT_EQ(rig.records().size(), 2u) << "the new period's file: its header and a span";
    EXPECT_EQ(rig.records()[0].creationDate, "2024/04/01");
    EXPECT_EQ(use(), summed());
    EXPECT_LT(use().bytes(), MiB);
    EXPECT_EQ(rig.program->caps().view().daysLeft,
              "30 days left in the period (last day 2024/04/30)");
    EXPECT_EQ(rig.alertHost.alerts.size(), 1u);
    EXPECT_EQ(stored("Cap Warnings home.kst 2024/04/01"), "");
}

TEST_F(CapsStory, AFileThatCannotBeSummedShowsNoUseAndWarnsNothing) {
    rig.store.putFile("home.kst",
                      {header("2024/03/01", "2024/04/01", 1, 31),
                       span("2024/03/02, 10:00:30 am", "2024/03/02, 10:30:45 am", 30, 3 * GiB),
                       span("2024/03/05, 09:59:30 pm", "2024/03/05, 11:15:45 pm", -2, 512)});
    rig.setting("Cap Total", "1 GB");
    ASSERT_TRUE(rig.start());
    EXPECT_FALSE(rig.program->caps().use());
    const CapsView& view = rig.program->caps().view();
    EXPECT_EQ(view.rows[capIndex(CapKind::Total)].figures, "- / 1.00 GB");
    EXPECT_EQ(view.rows[capIndex(CapKind::Total)].pace, "");
    EXPECT_EQ(view.daysLeft, "");
    EXPECT_EQ(view.trayLine, "");
    rig.play({{"2024/03/20 09:59:20", online()}}, "2024/03/20 10:01:00");
    EXPECT_FALSE(rig.program->caps().use());
    EXPECT_TRUE(rig.alertHost.alerts.empty()) << "half the file is no use to warn on";
}

TEST_F(CapsStory, SettingsRefuseWhatIsNoCapAndKeepTheStoredOne) {
    periodWithTwoSpans();
    rig.setting("Cap Downloaded", "50 GB");
    rig.setting("Cap Warning First", "1000");  // out of range: the designed 80
    rig.setting("Cap Warning Second", "95");
    ASSERT_TRUE(rig.start());
    CapsModel& caps = rig.program->caps();
    EXPECT_EQ(caps.threshold(0), 80);
    EXPECT_EQ(caps.threshold(1), 95);

    caps.setCap(CapKind::Downloaded, "50 XB");
    EXPECT_EQ(caps.settingsStatus(),
              "Downloaded: Not a cap: type a number and a unit, e.g. 50 GB or 800 MB.");
    EXPECT_EQ(caps.typedCap(CapKind::Downloaded), "50 GB");
    EXPECT_EQ(stored("Cap Downloaded"), "50 GB");

    caps.setCap(CapKind::Downloaded, " 4 GB ");
    EXPECT_EQ(caps.settingsStatus(), "");
    EXPECT_EQ(stored("Cap Downloaded"), "4 GB");
    EXPECT_EQ(caps.view().rows[0].figures, "3.00 GB / 4.00 GB / 75%") << "shown at once";

    caps.setCap(CapKind::Downloaded, "");
    EXPECT_EQ(stored("Cap Downloaded"), "");
    EXPECT_FALSE(caps.view().visible);
    EXPECT_EQ(caps.trayHint("Qor Kestro v3.2"), "Qor Kestro v3.2");

    caps.setThreshold(0, 5000);
    EXPECT_EQ(caps.threshold(0), 999);
    EXPECT_EQ(stored("Cap Warning First"), "999");
}

// A cap typed under one locale means the same under every other: it is stored with a decimal
// point, shown in the user's form, and read after a restart under another locale.
TEST_F(CapsStory, ACapTypedWithADecimalCommaHoldsUnderEveryLocale) {
    periodWithTwoSpans();
    rig.locale.useDecimalComma();
    ASSERT_TRUE(rig.start());
    rig.program->caps().setCap(CapKind::Total, "1,5 GB");
    EXPECT_EQ(stored("Cap Total"), "1.5 GB");
    EXPECT_EQ(rig.program->caps().typedCap(CapKind::Total), "1,5 GB");

    restartUnder(".", ",");
    CapsModel& caps = rig.program->caps();
    EXPECT_EQ(caps.cap(CapKind::Total), GiB + GiB / 2);
    EXPECT_EQ(caps.typedCap(CapKind::Total), "1.5 GB");
    EXPECT_EQ(caps.settingsStatus(), "");
    EXPECT_TRUE(caps.view().visible);
}

// Caps stored by an earlier version as typed, in the user's form, are read under that form and
// stored again in the one form; a stored text that reads under neither is no cap, and the
// settings say so.
TEST_F(CapsStory, CapsStoredInTheUsersFormAreReadAndStoredAgainInTheOneForm) {
    periodWithTwoSpans();
    rig.locale.useDecimalComma();
    rig.setting("Cap Downloaded", "2,5 GB");
    rig.setting("Cap Online Hours", " 12,5 h");
    rig.setting("Cap Total", "50 GB");
    rig.setting("Cap Uploaded", "1.000,5 GB");
    ASSERT_TRUE(rig.start());
    CapsModel& caps = rig.program->caps();
    EXPECT_EQ(caps.cap(CapKind::Downloaded), 2 * GiB + GiB / 2);
    EXPECT_EQ(caps.cap(CapKind::OnlineTime), 45'000u);
    EXPECT_EQ(caps.cap(CapKind::Total), 50 * GiB);
    EXPECT_EQ(stored("Cap Downloaded"), "2.5 GB");
    EXPECT_EQ(stored("Cap Online Hours"), "12.5 h");
    EXPECT_EQ(stored("Cap Total"), "50 GB");
    EXPECT_FALSE(caps.cap(CapKind::Uploaded));
    EXPECT_EQ(stored("Cap Uploaded"), "1.000,5 GB") << "what cannot be read is kept";
    EXPECT_EQ(caps.typedCap(CapKind::Uploaded), "1.000,5 GB");
    EXPECT_EQ(caps.settingsStatus(),
              "Uploaded: the stored cap \"1.000,5 GB\" cannot be read, so it is not in force. "
              "Not a cap: type a number and a unit, e.g. 50 GB or 800 MB.");

    caps.setCap(CapKind::Uploaded, "1000,5 GB");
    EXPECT_EQ(caps.settingsStatus(), "") << "a cap typed again clears its line";
    EXPECT_EQ(stored("Cap Uploaded"), "1000.5 GB");
}

TEST_F(CapsStory, AThousandsGroupThatCouldBeADecimalIsRefusedWithItsReason) {
    rig.locale.useDecimalComma();
    rig.setting("Cap Total", "5 GB");
    ASSERT_TRUE(rig.start());
    CapsModel& caps = rig.program->caps();
    caps.setCap(CapKind::Total, "1.000 GB");
    EXPECT_EQ(caps.settingsStatus(),
              "Total: \"1.000\" could be a decimal or a thousands group; type the number without "
              "thousands separators, and with decimals only where they are meant.");
    EXPECT_EQ(caps.cap(CapKind::Total), 5 * GiB) << "the stored cap stays";
    EXPECT_EQ(stored("Cap Total"), "5 GB");
}

// A cap changed in the period gives again the warnings of the thresholds its use is now below,
// and keeps those it still reaches.
TEST_F(CapsStory, AChangedCapRearmsTheThresholdsItsUseIsNowBelow) {
    periodWithTwoSpans();  // 3.1 GB used
    rig.setting("Cap Total", "3 GB");
    rig.setting("CheckAlertNoSound", "1");
    ASSERT_TRUE(rig.start());
    rig.play({}, "2024/03/20 09:59:02");
    ASSERT_EQ(rig.alertHost.alerts.size(), 1u);
    ASSERT_EQ(stored("Cap Warnings home.kst 2024/03/01"), "total100 total80");

    CapsModel& caps = rig.program->caps();
    caps.setCap(CapKind::Total, "3.5 GB");  // 88 %: 80 still reached, 100 not
    EXPECT_EQ(stored("Cap Warnings home.kst 2024/03/01"), "total80");
    caps.setCap(CapKind::Total, "10 GB");  // 31 %
    EXPECT_EQ(stored("Cap Warnings home.kst 2024/03/01"), "");

    caps.setCap(CapKind::Total, "3.5 GB");
    rig.play({}, "2024/03/20 09:59:04");
    ASSERT_EQ(rig.alertHost.alerts.size(), 2u) << "the lowered cap warns again";
    EXPECT_EQ(
        rig.alertHost.alerts[1]->message().rfind("Cap warning\r\n\r\nTotal: 88% of 3.50 GB", 0),
        0u);
}

}  // namespace
}  // namespace kestro::test
