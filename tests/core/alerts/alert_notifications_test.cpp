#include "core/alerts/alert_notifications.h"

#include <gtest/gtest.h>

#include "alert_env.h"

namespace kestro::test {
namespace {

constexpr const char* kDown = "1.52 MB";
constexpr const char* kUp = "310 KB";

// Records each notice into the host's list of events, so that the order of windows and
// notices shows.
class RecordingNotifier final : public DesktopNotifier {
  public:
    explicit RecordingNotifier(std::vector<std::string>& events) : events_(events) {}
    void notify(const std::string& summary, const std::string& body) override {
        events_.push_back("notice: " + summary + " | " + body);
    }

  private:
    std::vector<std::string>& events_;
};

// The hourly alert and the sound warnings raised through the notifying host, as the program
// wires them.
struct NoticeEnv {
    explicit NoticeEnv(bool withNotifier)
        : notifying(env.host, env.options, withNotifier ? &notifier : nullptr) {
        env.options.setAlertEveryHour(true);
    }

    // A span reaches its first full hour.
    void reachFirstHour() {
        TrackerState state;
        state.spanMinutes = 60;
        hourly.checkHourlyAlert(state, kDown, kUp);
    }

    AlertEnv env;
    RecordingNotifier notifier{env.host.events};
    NotifyingAlertHost notifying;
    AlertSound sound{env.fs, env.player, env.folder.path().string() + "/", notifying, env.host};
    AlertWindows windows{env.clock, sound};
    HourlyAlert hourly{env.options, sound, windows, notifying};
};

const std::string kHourNotice =
    "notice: Qor Kestro v3.2 Alert | 1 hour\n\nDownloaded Bytes: 1.52 MB\n\nUploaded Bytes: "
    "310 KB";

struct NoticeCase {
    const char* name;
    bool optionTicked;
    bool notifierPresent;
    bool soundFile;
    bool soundPlays;
    std::vector<std::string> events;
};

class AlertNotices : public ::testing::TestWithParam<NoticeCase> {};

// Every window shows whatever the option says; with the option ticked (and a notification
// service) each one is followed by its notice: the alert's texts with plain line breaks, the
// warning's text under the program's caption.
TEST_P(AlertNotices, FollowEachWindowWhileTheOptionIsTicked) {
    const NoticeCase& c = GetParam();
    NoticeEnv e(c.notifierPresent);
    e.env.options.setDesktopNotifications(c.optionTicked);
    if (!c.soundFile) {
        e.env.removeSoundFile();
    }
    e.env.player.failing = !c.soundPlays;

    e.reachFirstHour();

    EXPECT_EQ(e.env.host.events, c.events);
    ASSERT_EQ(e.env.host.alerts.size(), 1u);
    EXPECT_TRUE(e.env.host.alerts[0].alert->visible());
}

INSTANTIATE_TEST_SUITE_P(
    HourlyAlertAndWarnings, AlertNotices,
    ::testing::Values(
        NoticeCase{"OptionOff", false, true, true, true, {"alert"}},
        NoticeCase{"OptionOn", true, true, true, true, {"alert", kHourNotice}},
        NoticeCase{"NoNotificationService", true, false, true, true, {"alert"}},
        NoticeCase{"SoundMissingOptionOff",
                   false,
                   true,
                   false,
                   true,
                   {"restore", "warning: alertB.wav not found. Play no sound.", "alert"}},
        NoticeCase{"SoundMissingOptionOn",
                   true,
                   true,
                   false,
                   true,
                   {"restore", "warning: alertB.wav not found. Play no sound.",
                    "notice: Qor Kestro v3.2 | alertB.wav not found. Play no sound.", "alert",
                    kHourNotice}},
        NoticeCase{"SoundFailsOptionOn", true, true, true, false, {"alert", kHourNotice}}),
    [](const ::testing::TestParamInfo<NoticeCase>& row) { return row.param.name; });

// The option is off until the user ticks it, is stored at once beside the alert options, and
// comes back at the next start.
TEST(DesktopNotificationsOption, OffByDefaultStoredAtOnceAndLoaded) {
    AlertEnv env;
    env.options.load();
    EXPECT_FALSE(env.options.desktopNotifications());

    env.options.setDesktopNotifications(true);
    EXPECT_EQ(env.store.keys[env.settings.keys().settingsKey]["Check Desktop Notifications"], "1");
    env.options.setDesktopNotifications(false);
    EXPECT_EQ(env.store.keys[env.settings.keys().settingsKey]["Check Desktop Notifications"], "0");

    for (const auto& [stored, ticked] :
         std::vector<std::pair<std::string, bool>>{{"1", true}, {"0", false}, {"yes", false}}) {
        AlertEnv next;
        next.storeOption("Check Desktop Notifications", stored);
        next.options.load();
        EXPECT_EQ(next.options.desktopNotifications(), ticked) << stored;
    }
}

// Where the display lets no window choose its place, notifications are on until the user
// chooses; a choice the user stored holds on every display.
TEST(DesktopNotificationsOption, OnByDefaultWhereWindowsCannotChooseTheirPlace) {
    const struct {
        const char* stored;  // "" when the user never chose
        bool noticesByDefault;
        bool ticked;
    } rows[] = {
        {"", true, true},   {"0", true, false}, {"1", true, true},
        {"", false, false}, {"1", false, true},
    };
    for (const auto& row : rows) {
        MemorySettingsStore store;
        Settings settings{store, SettingsKeys::decode()};
        if (*row.stored != '\0') {
            store.keys[settings.keys().settingsKey]["Check Desktop Notifications"] = row.stored;
        }
        AlertOptions options(settings, row.noticesByDefault);
        options.load();
        EXPECT_EQ(options.desktopNotifications(), row.ticked)
            << "stored \"" << row.stored << "\", by default " << row.noticesByDefault;
        EXPECT_EQ(store.keys[settings.keys().settingsKey].count("Check Desktop Notifications"),
                  *row.stored != '\0' ? 1u : 0u)
            << "loading wrote the default as a choice";
    }
}

TEST(NoticeBody, TakesEachLineBreakAsOneNewline) {
    const std::pair<std::string, std::string> rows[] = {
        {"2 hours\r\n\r\nDownloaded Bytes: 1 KB", "2 hours\n\nDownloaded Bytes: 1 KB"},
        {"a\rb", "a\nb"},
        {"a\nb", "a\nb"},
        {"a\r\n", "a\n"},
        {"a\r", "a\n"},
        {"", ""},
    };
    for (const auto& [text, body] : rows) {
        EXPECT_EQ(noticeBody(text), body) << text;
    }
}

}  // namespace
}  // namespace kestro::test
