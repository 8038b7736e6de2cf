// A household read from real folders of hand-made personal files: each machine counted once,
// a file cut mid-record counted by its whole records and said so, a missing folder or file said
// so and never taken for zero; the household's cap warns once per threshold and period; the
// days of the machines line up for the History window.

#include <gtest/gtest.h>

#include "../store/store_env.h"
#include "core/household/household_model.h"
#include "memory_settings_store.h"
#include "settable_locale.h"

namespace kestro::test {
namespace {

constexpr std::uint32_t MiB = 1024 * 1024;

// Builds a store with two household folders, "house" (laptop, desktop, tablet, den) and "office"
// (laptop again), so that one read meets every machine state; the "gone" folder that read() passes
// is never created.
class HouseholdFolders : public ::testing::Test {
  protected:
    HouseholdFolders() {
        // laptop: two spans on two days; its sync tool's conflict copy beside it.
        env.putFile("house/laptop/home.kst", laptopRecords());
        // The conflict copy holds the same records as home.kst, yet the laptop's expected usage
        // below equals one copy's totals, so the copy beside the file adds nothing.
        env.putFile("house/laptop/home.sync-conflict-20240305-101010-ABCDEFG.kst", laptopRecords());
        // desktop: two whole spans, the third cut 40 bytes into its record.
        env.putFile(
            "house/desktop/work.kst",
            {header("2024/03/01", "2024/04/01", 1, 31),
             span("2024/03/03, 08:00:00 am", "2024/03/03, 09:00:00 am", 60, 300 * MiB, 30 * MiB),
             span("2024/03/04, 08:00:00 am", "2024/03/04, 08:30:00 am", 30, 100 * MiB, 10 * MiB)},
            40);
        // tablet: a folder whose file has not arrived yet.
        std::filesystem::create_directories(env.path("house/tablet"));
        // den: this machine's own folder, synced to the others and back.
        env.putFile("house/den/home.kst", laptopRecords());
        // A second household folder holds the laptop again.
        env.putFile("office/laptop/home.kst", laptopRecords());
    }

    // A header for the period 2024/03/01 to 2024/04/01, then a 10-minute and a 2-minute span;
    // together they give the laptop's expected 600 + 120 seconds, 50 + 20 = 70 MiB down and 5 MiB
    // up.
    static std::vector<ProfileRecord> laptopRecords() {
        return {header("2024/03/01", "2024/04/01", 1, 31),
                span("2024/03/02, 10:00:00 am", "2024/03/02, 10:10:00 am", 10, 50 * MiB, 5 * MiB),
                span("2024/03/05, 11:59:00 pm", "2024/03/06, 12:01:00 am", 2, 20 * MiB, 0)};
    }

    // A path as the reading finds it: below a household folder given, in the disk's own form.
    std::string found(const std::string& folder, const std::string& name,
                      const std::string& file = {}) {
        // The separator comes from the filesystem under test, so the expected warning texts match
        // the paths the reading builds on any platform; the file part is added only when one is
        // named.
        const char separator = env.disk.fs.separator();
        return env.path(folder) + separator + name + (file.empty() ? "" : separator + file);
    }

    // Passes "office/" with a trailing separator, a folder that does not exist, and "den" as this
    // machine's name, whose folder must then be reported rather than counted.
    Household read() {
        return readHousehold(env.disk.fs,
                             {env.path("house"), env.path("office/"), env.path("gone")}, "den");
    }

    StoreEnv<PosixRoot> env;
};

TEST_F(HouseholdFolders, EachMachineOnceAndEveryGapSaid) {
    const Household household = read();
    struct Expected {
        std::string name;
        MachineState state;
        std::optional<Usage> use;
    };
    // The desktop's two whole spans: 60 + 30 minutes, 300 + 100 MiB down, 30 + 10 MiB up; its
    // third, cut span adds nothing.
    const Usage laptop{600 + 120, 70 * MiB, 5 * MiB};
    const Usage desktop{3600 + 1800, 400 * MiB, 40 * MiB};
    // Folders come in the order given, and within "house" the machines are in alphabetical order;
    // the office's laptop and the missing folder follow.
    const std::vector<Expected> expected{
        {"den", MachineState::SeenBefore, std::nullopt},
        {"desktop", MachineState::HalfSynced, desktop},
        {"laptop", MachineState::Counted, laptop},
        {"tablet", MachineState::Missing, std::nullopt},
        {"laptop", MachineState::SeenBefore, std::nullopt},
        {"gone", MachineState::Missing, std::nullopt},
    };
    // Asserted first so that the indexing in the loop cannot run past the machines read.
    ASSERT_EQ(household.machines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const HouseholdMachine& machine = household.machines[i];
        EXPECT_EQ(machine.name, expected[i].name) << i;
        EXPECT_EQ(machine.state, expected[i].state) << machine.name;
        // SeenBefore, Missing and the like give no usage at all rather than zero, so a gap cannot
        // pass for an idle machine.
        EXPECT_EQ(machine.use(), expected[i].use) << machine.name;
    }
    // Only the desktop and the first laptop are summed: den is this machine, and the office laptop
    // is counted once.
    Usage total = laptop;
    total.add(desktop);
    EXPECT_EQ(household.total(), total);
    EXPECT_FALSE(household.complete());
    // Each machine that is not plainly Counted gives exactly one warning, in the same order as the
    // machines.
    EXPECT_EQ(household.warnings(),
              (std::vector<std::string>{
                  "den: this machine, counted from its own file",
                  "desktop: " + found("house", "desktop", "work.kst") +
                      " ends 40 bytes into a record (a sync still under way?); its 2 whole span "
                      "records are counted",
                  "tablet: no personal file in " + found("house", "tablet") + " (not synced yet?)",
                  "laptop: also in " + found("office", "laptop") + "; counted once",
                  "gone: the folder " + env.path("gone") + " is missing",
              }));
}

// A folder that itself holds a personal file is one machine, named by the folder's last component,
// not a household of subfolders.
TEST_F(HouseholdFolders, AFolderThatIsAMachinesOwnFolderIsThatMachine) {
    const Household household = readHousehold(env.disk.fs, {env.path("house/laptop")});
    ASSERT_EQ(household.machines.size(), 1u);
    EXPECT_EQ(household.machines[0].name, "laptop");
    EXPECT_TRUE(household.complete());
}

TEST_F(HouseholdFolders, AnEmptyFolderIsAMachineWithoutItsFileYet) {
    const Household household = readHousehold(env.disk.fs, {env.path("house/tablet")});
    ASSERT_EQ(household.machines.size(), 1u);
    EXPECT_EQ(household.machines[0].name, "tablet");
    EXPECT_EQ(household.machines[0].state, MachineState::Missing);
    EXPECT_FALSE(household.complete());
}

// The file holds no whole header, so it is Unreadable with no usage, and the household is
// incomplete.
TEST_F(HouseholdFolders, AFileWithoutAWholeHeaderIsNotCountedAsZero) {
    env.putFile("solo/phone/home.kst", {}, 60);
    const Household household = readHousehold(env.disk.fs, {env.path("solo")});
    ASSERT_EQ(household.machines.size(), 1u);
    EXPECT_EQ(household.machines[0].state, MachineState::Unreadable);
    EXPECT_EQ(household.machines[0].use(), std::nullopt);
    EXPECT_FALSE(household.complete());
}

TEST_F(HouseholdFolders, DaysOfTheMachinesLineUp) {
    const Household household = read();
    // Indexes 2 and 1 rely on the machine order checked in EachMachineOnceAndEveryGapSaid.
    const UsageHistory& laptop = household.machines[2].history->usage;
    const UsageHistory& desktop = household.machines[1].history->usage;
    // Machines keep the order passed, laptop then desktop; days.use is indexed first by day, then
    // by machine in that order.
    const HouseholdDays days = householdDays({{"laptop", &laptop}, {"desktop", &desktop}});
    EXPECT_EQ(days.machines, (std::vector<std::string>{"laptop", "desktop"}));
    std::vector<std::string> dates;
    for (const std::int64_t day : days.days) {
        dates.push_back(dayText(day));
    }
    EXPECT_EQ(dates, (std::vector<std::string>{"2024/03/02", "2024/03/03", "2024/03/04",
                                               "2024/03/05", "2024/03/06"}));
    EXPECT_EQ(days.use[0], (std::vector<Usage>{{600, 50 * MiB, 5 * MiB}, {}}));
    EXPECT_EQ(days.use[1], (std::vector<Usage>{{}, {3600, 300 * MiB, 30 * MiB}}));
    // The span across midnight is split in half between the 5th and the 6th.
    EXPECT_EQ(days.use[3], (std::vector<Usage>{{60, 10 * MiB, 0}, {}}));
    EXPECT_EQ(days.dayTotal(4), (Usage{60, 10 * MiB, 0}));
}

// The cap is set to 1 GB in the store before loadSettings, so it is in force for every check;
// alert texts land in warned.
class HouseholdCapWarnings : public ::testing::Test {
  protected:
    HouseholdCapWarnings() {
        store.keys[key]["Cap Household"] = "1 GB";
        cap.loadSettings();
    }
    void check(std::uint64_t used, const char* period = "2024/03/01", bool complete = true) {
        cap.check("home.kst", period, used, complete, {80, 100});
    }

    const std::string key = "Software\\Qor\\Kestro v3.2";
    MemorySettingsStore store;
    Settings settings{store, SettingsKeys::under(key)};
    SettableLocale locale;
    std::vector<std::string> warned;
    // Declared after settings, locale and warned, so member initialisation has built everything
    // this constructor and its callback use.
    HouseholdCap cap{settings, locale, [this](const std::string& text) { warned.push_back(text); }};
};

TEST_F(HouseholdCapWarnings, EachThresholdOncePerPeriodAlsoAfterARestart) {
    // 800 of 1024 MiB is about 78 %, below 80; 820 MiB is just over 80 % and shows as 80%; 900 MiB
    // is about 88 % and reaches no new threshold.
    check(800 * MiB);
    EXPECT_TRUE(warned.empty()) << "78 % is below the first threshold";
    check(820 * MiB);
    ASSERT_EQ(warned,
              std::vector<std::string>{"Household cap warning\r\n\r\nHousehold: 80% of 1.00 GB"});
    check(900 * MiB);
    EXPECT_EQ(warned.size(), 1u) << "not again in the period";
    EXPECT_EQ(store.keys[key]["Household Cap Warnings home.kst 2024/03/01"], "household80");

    // A second cap over the same settings store stands for a restart; the "household80" value
    // written above keeps it from warning again.
    HouseholdCap restarted{settings, locale,
                           [this](const std::string& text) { warned.push_back(text); }};
    restarted.loadSettings();
    restarted.check("home.kst", "2024/03/01", 900 * MiB, true, {80, 100});
    EXPECT_EQ(warned.size(), 1u) << "a restart does not repeat it";
    // 1024 MiB is exactly 100 %; because complete is false, the warning adds a line saying not
    // every machine was counted.
    restarted.check("home.kst", "2024/03/01", 1024 * MiB, false, {80, 100});
    ASSERT_EQ(warned.size(), 2u);
    EXPECT_EQ(warned[1],
              "Household cap warning\r\n\r\nHousehold: 100% of 1.00 GB\r\n\r\nNot every machine "
              "could be counted in full.");

    // A new period starts with no stored thresholds; at 2048 MiB (200 %) both are crossed, one
    // warning is given, and both are stored.
    check(2048 * MiB, "2024/04/01");
    ASSERT_EQ(warned.size(), 3u) << "both thresholds at once in the next period: one warning";
    EXPECT_EQ(store.keys[key]["Household Cap Warnings home.kst 2024/04/01"],
              "household100 household80");
}

// With "," as the decimal sign, "1,5 TB" is stored in the locale-free form "1.5 TB", while
// typedCap keeps the user's text; 1.5 TB is 3 << 39 bytes, so a TB counts as 2^40 bytes here.
TEST_F(HouseholdCapWarnings, ATypedCapIsStoredInOneFormAndARefusedOneKeepsTheCap) {
    locale.decimal = ",";
    cap.setCap("1,5 TB");
    EXPECT_EQ(store.keys[key]["Cap Household"], "1.5 TB");
    EXPECT_EQ(cap.typedCap(), "1,5 TB");
    cap.setCap("lots");
    EXPECT_NE(cap.status(), "");
    EXPECT_EQ(cap.cap(), std::optional<std::uint64_t>(3ULL << 39));
    // Empty text clears the cap instead of being refused.
    cap.setCap("");
    EXPECT_EQ(cap.cap(), std::nullopt);
}

}  // namespace
}  // namespace kestro::test
