#pragma once
// The whole program without its windows: every model of the main window, the dial-up window,
// the adapter selection, the alerts and the tracking, wired to one another the way the
// program's windows share them. A windowed front end creates one, calls start, drives
// its timers and copies what the models decide into widgets.

#include <string>

#include "core/alerts/alert_host.h"
#include "core/alerts/alert_sound.h"
#include "core/alerts/alert_windows.h"
#include "core/alerts/hourly_alert.h"
#include "core/dialup/dial_model.h"
#include "core/dialup/tray_menu.h"
#include "core/net/adapter_selection.h"
#include "core/net/network_poll.h"
#include "core/ports/instance_lock.h"
#include "core/ports/network_info.h"
#include "core/ports/ras_service.h"
#include "core/ports/settings_store.h"
#include "core/ports/sound_player.h"
#include "core/profile/profile_dialog_model.h"
#include "core/reports/folder_history.h"
#include "core/settings/main_window_model.h"
#include "core/settings/run_at_logon.h"
#include "core/settings/settings_access.h"
#include "core/tracking/tick_engine.h"

namespace kestro {

struct ProgramPorts {
    FileSystem& fs;
    Clock& clock;
    Dialogs& dialogs;
    const LocaleFormat& locale;
    SettingsStore& settings;
    NetworkInfo& net;
    RasService& ras;
    SoundPlayer& sound;
    InstanceLock& instanceLock;
    AlertWindowHost& alertWindows;
};

struct ProgramSetup {
    std::string programFolder;  // with its trailing separator
    char separator = '/';
    int designedTop = 0;
    int designedLeft = 0;
    int pointerHome = 0;     // the minute pointer's left edge at minute 0
    float scaleStep = 1.0f;  // the minute scale's width / 60
    bool legacyWindows = false;
};

class ProgramModel final : private TickSources,
                           private MainWindowPeers,
                           private DialupHost,
                           private ApplicationWindow {
  public:
    ProgramModel(ProgramPorts ports, ProgramSetup setup);
    ProgramModel(const ProgramModel&) = delete;
    ProgramModel& operator=(const ProgramModel&) = delete;

    // Start-up of the main and dial-up windows. False when another copy runs: the message was
    // shown and the program ends without having touched anything.
    bool start();

    // The main timer's tick, with the options of the windows as they are now. The connection
    // watch also runs it when a connection ends while the timer is off.
    void tick() override;
    // "&Reset" of the " Current Status " group.
    void resetSpan();
    // The program is about to end: the running span's record gets its last moment.
    void saveBeforeEnd();

    // The minute clock of the tray: 1..12 by the span's minutes.
    int minuteClockPicture() const override;
    // The tray picture when tracking resumes: the minute clock while a dial-up connection is
    // up on a valid personal file, else the offline picture.
    int trackingPicture() const override;

    ProgramPorts ports;
    ProgramSetup setup;
    SettingsKeys keys;
    Settings settings;
    RunAtLogon runAtLogon;
    AdapterSelection selection;
    NetworkPoll poll;
    TrayMenu trayMenu;
    MainWindowModel main;
    DialModel dial;
    AlertSound alertSound;
    AlertWindows alertWindows;
    HourlyAlert hourlyAlert;
    TickEngine engine;
    FolderHistory folderHistory;
    ProfileDialogModel profileDialog;  // the "Create / Modify" dialog
    bool anotherCopyRuns = false;

  private:
    void syncTrackingOptions();

    // TickSources
    NetworkReading pollNetwork() override;
    bool isConnected() override { return dial.isConnected(); }
    bool connectedEntryIsRecorded() override { return dial.connectedEntryIsRecorded(); }
    void checkHourlyAlert(TrackerState& state, const std::string& downloadedText,
                          const std::string& uploadedText) override;

    // MainWindowPeers
    bool isConnected() const override { return dial.isConnected(); }
    void addDisconnectItem() override;
    bool dialWindowShowing() const override { return dial.controls().showing; }
    void dialWindowLoadParams() override { dial.loadParams(); }
    void showDialWindow() override { dial.show(); }

    // DialupHost
    bool trayInUse() const override { return main.trayInUse; }
    bool mainWindowShowing() const override { return main.window.visible; }
    void showTaskbarButton(bool show) override { main.showTaskbarButton(show); }
    void setTrayPicture(int index) override { main.setTrayPicture(index); }
    bool trackingDisabled() const override { return main.disabled; }
    void rebuildAdapterList() override { selection.rebuildAdapterList(); }
    std::vector<PhoneBookCheck> phoneBookChecks() const override;

    // ApplicationWindow
    void restore() override { main.window.minimized = false; }
    void hideTaskBarButton() override { main.showTaskbarButton(false); }
    bool trayInUse() const override { return main.trayInUse; }
    bool mainOrDialWindowShowing() const override {
        return main.window.visible || dial.controls().showing;
    }
};

}  // namespace kestro
