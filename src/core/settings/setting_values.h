#pragma once
// Every value stored directly under the settings key, in one table: its name, what an empty or
// missing value reads as, and the rule that turns its text into a control's state.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

enum class Setting : std::size_t {
    MainTop,
    MainLeft,
    CheckRunWhenWinStarts,
    CheckInTray,
    CheckSixtyMinsToAlert,
    CheckAutoClose60MinsForm,
    CheckAfterDisconnection,
    ComboBoxAlertPos,
    CheckAlertNoSound,
    CheckDesktopNotifications,
    CheckOptionsAdapters,
    CheckKeepAlertSet,
    SpinEdAlertMin,
    CheckAlwaysRecord,
    EdBasicFee,
    EdAMinFee,
    PersonalAccount,
    MsgOutTop,
    MsgOutLeft,
    LastDirectory,
    DirWidthOfShellTree,
    CapDownloaded,
    CapUploaded,
    CapTotal,
    CapOnlineHours,
    CapWarningFirst,
    CapWarningSecond,
    CheckRecordAppUsage,
    CheckTunnelInterfaces,
    PrometheusFolder,
    CapHousehold,
    CheckCapMarkMetered,
    CapMarkMeteredAt,
    CheckCapHangUp,
};

enum class ValueRule {
    Flag,            // on only when the text is exactly "1"
    FlagUnlessZero,  // off only when the text is exactly "0"
    Decimal,         // decimal integer with an optional minus sign; anything else is ignored
    AlertMinutes,    // decimal, kept within 0..1440
    TreeWidth,       // decimal, taken only within 11..349
    WatchMode,       // decimal, taken only when it is one of the watch-mode tags
    AlertPosition,   // one of the Position box's items, matched without regard to case
    CapPercent,      // decimal, taken only within 0..999 (a cap's warning threshold)
    Text,            // free text
};

struct SettingValue {
    Setting id;
    std::string_view name;
    std::string_view defaultText;  // what a missing or empty value reads as; "" = designed state
    ValueRule rule;
};

// clang-format off
inline constexpr std::array kSettingValues{
    SettingValue{Setting::MainTop,                  "MainTop",                   "",            ValueRule::Decimal},
    SettingValue{Setting::MainLeft,                 "MainLeft",                  "",            ValueRule::Decimal},
    SettingValue{Setting::CheckRunWhenWinStarts,    "CheckRunWhenWinStarts",     "0",           ValueRule::Flag},
    SettingValue{Setting::CheckInTray,              "Check In Tray",             "0",           ValueRule::Flag},
    SettingValue{Setting::CheckSixtyMinsToAlert,    "CheckSixtyMinsToAlert",     "0",           ValueRule::Flag},
    SettingValue{Setting::CheckAutoClose60MinsForm, "CheckAutoClose_60MinsForm", "0",           ValueRule::Flag},
    SettingValue{Setting::CheckAfterDisconnection,  "CheckAfterDisconnection",   "0",           ValueRule::Flag},
    SettingValue{Setting::ComboBoxAlertPos,         "ComboBoxAlertPos",          "Lower Right", ValueRule::AlertPosition},
    SettingValue{Setting::CheckAlertNoSound,        "CheckAlertNoSound",         "0",           ValueRule::Flag},
    SettingValue{Setting::CheckDesktopNotifications, "Check Desktop Notifications", "0",        ValueRule::Flag},
    SettingValue{Setting::CheckOptionsAdapters,     "Check Options Adapters",    "0",           ValueRule::WatchMode},
    SettingValue{Setting::CheckKeepAlertSet,        "Check Keep Alert Set",      "0",           ValueRule::Flag},
    SettingValue{Setting::SpinEdAlertMin,           "SpinEd AlertMin",           "0",           ValueRule::AlertMinutes},
    SettingValue{Setting::CheckAlwaysRecord,        "Check Always Record",       "1",           ValueRule::FlagUnlessZero},
    SettingValue{Setting::EdBasicFee,               "edBasicFee",                "0",           ValueRule::Text},
    SettingValue{Setting::EdAMinFee,                "edAMinFee",                 "0",           ValueRule::Text},
    SettingValue{Setting::PersonalAccount,          "Personal Account",          "",            ValueRule::Text},
    SettingValue{Setting::MsgOutTop,                "MsgOutTop",                 "",            ValueRule::Decimal},
    SettingValue{Setting::MsgOutLeft,               "MsgOutLeft",                "",            ValueRule::Decimal},
    SettingValue{Setting::LastDirectory,            "Last Directory",            "",            ValueRule::Text},
    SettingValue{Setting::DirWidthOfShellTree,      "DirWidthOfShellTree",       "",            ValueRule::TreeWidth},
    SettingValue{Setting::CapDownloaded,            "Cap Downloaded",            "",            ValueRule::Text},
    SettingValue{Setting::CapUploaded,              "Cap Uploaded",              "",            ValueRule::Text},
    SettingValue{Setting::CapTotal,                 "Cap Total",                 "",            ValueRule::Text},
    SettingValue{Setting::CapOnlineHours,           "Cap Online Hours",          "",            ValueRule::Text},
    SettingValue{Setting::CapWarningFirst,          "Cap Warning First",         "80",          ValueRule::CapPercent},
    SettingValue{Setting::CapWarningSecond,         "Cap Warning Second",        "100",         ValueRule::CapPercent},
    SettingValue{Setting::CheckRecordAppUsage,      "Check Record App Usage",    "1",           ValueRule::FlagUnlessZero},
    SettingValue{Setting::CheckTunnelInterfaces,    "Check Tunnel Interfaces",   "0",           ValueRule::Flag},
    SettingValue{Setting::PrometheusFolder,         "Prometheus Folder",         "",            ValueRule::Text},
    SettingValue{Setting::CapHousehold,             "Cap Household",             "",            ValueRule::Text},
    SettingValue{Setting::CheckCapMarkMetered,      "Check Cap Mark Metered",    "0",           ValueRule::Flag},
    SettingValue{Setting::CapMarkMeteredAt,         "Cap Mark Metered At",       "80",          ValueRule::CapPercent},
    SettingValue{Setting::CheckCapHangUp,           "Check Cap Hang Up",         "0",           ValueRule::Flag},
};
// clang-format on

constexpr bool settingTableFollowsTheEnum() {
    for (std::size_t i = 0; i < kSettingValues.size(); ++i) {
        if (static_cast<std::size_t>(kSettingValues[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(settingTableFollowsTheEnum(), "one row per Setting, in the enum's order");

constexpr const SettingValue& settingValue(Setting s) {
    return kSettingValues[static_cast<std::size_t>(s)];
}

// The items of the alert's Position box, in their order; "Lower Right" is chosen by design.
inline constexpr std::array<std::string_view, 4> kAlertPositions{"Upper Left", "Upper Right",
                                                                 "Lower Left", "Lower Right"};
inline constexpr int kDesignedAlertPosition = 3;

// Tags of the watch-mode radio buttons, as stored in "Check Options Adapters".
inline constexpr int kWatchModeRas = 0;
inline constexpr int kWatchModeAll = 1;
inline constexpr int kWatchModeFromList = 2;

inline constexpr int kAlertMinutesMin = 0;
inline constexpr int kAlertMinutesMax = 1440;
inline constexpr int kCapPercentMax = 999;
inline constexpr int kTreeWidthAbove = 10;   // a stored width is taken only above this...
inline constexpr int kTreeWidthBelow = 350;  // ...and below this

// A decimal integer with an optional minus sign and nothing else; nullopt when it is not one
// or does not fit.
std::optional<int> parseDecimal(std::string_view text);

// The text a value stands for: its own, or the table's default when it is empty.
std::string_view effectiveText(const SettingValue& value, std::string_view stored);

// The state of a flag value (rules Flag and FlagUnlessZero).
bool flagOf(const SettingValue& value, std::string_view stored);

// The number of a numeric value after its rule; nullopt leaves the designed state.
std::optional<int> numberOf(const SettingValue& value, std::string_view stored);

// The index in kAlertPositions of the item named by the text, compared without regard to case.
std::optional<int> alertPositionItem(std::string_view text);

// The text of a flag as it is stored.
inline std::string_view flagText(bool on) {
    return on ? "1" : "0";
}

}  // namespace kestro
