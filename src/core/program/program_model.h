#pragma once
// The whole program without its windows: every model of the main window, the dial-up window,
// the adapter selection, the alerts and the tracking, wired to one another the way the
// program's windows share them. A windowed front end creates one, calls FormCreate, drives
// its timers and copies what the models decide into widgets.

#include <string>

#include "core/alerts/alert_host.h"
#include "core/alerts/alert_sound.h"
#include "core/alerts/alert_windows.h"
#include "core/alerts/hourly_alert.h"
#include "core/dialup/dial_window.h"
#include "core/dialup/tray_menu.h"
#include "core/net/adapter_selection.h"
#include "core/net/network_poll.h"
#include "core/ports/instance_lock.h"
#include "core/ports/network_info.h"
#include "core/ports/ras_service.h"
#include "core/ports/settings_store.h"
#include "core/ports/sound_player.h"
#include "core/profile/tprofile_model.h"
#include "core/reports/folder_history.h"
#include "core/settings/main_window.h"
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
    bool FormCreate();

    // The main timer's tick, with the options of the windows as they are now. The connection
    // watch also runs it when a connection ends while the timer is off.
    void MainTimerTimer() override;
    // "&Reset" of the " Current Status " group.
    void btnResetDataClick();
    // The program is about to end: the running span's record gets its last moment.
    void SaveBeforeEnd();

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
    TDial dial;
    AlertSound alertSound;
    AlertWindows alertWindows;
    HourlyAlert hourlyAlert;
    TickEngine engine;
    FolderHistory folderHistory;
    TProfileModel profileDialog;  // the "Create / Modify" dialog
    bool anotherCopyRuns = false;

  private:
    void syncTrackingOptions();

    // TickSources
    NetworkReading PollNetworkStatus() override;
    bool IsConnected() override { return dial.IsConnected(); }
    bool Checked_PhoneBook_IsOn() override { return dial.Checked_PhoneBook_IsOn(); }
    void CheckHourlyAlert(TrackerState& state, const std::string& downloadedText,
                          const std::string& uploadedText) override;

    // MainWindowPeers
    bool IsConnected() const override { return dial.IsConnected(); }
    void Create_Dynamical_DisconnectMenu() override;
    bool dialWindowShowing() const override { return dial.controls().Showing; }
    void dialWindowGetParams() override { dial.GetParams(); }
    void showDialWindow() override { dial.Show(); }

    // DialupHost
    bool TrayInUse() const override { return main.TrayInUse; }
    bool MainWindowShowing() const override { return main.window.visible; }
    void Taskbar_Icon(bool show) override { main.Taskbar_Icon(show); }
    void SetTrayPicture(int index) override { main.setTrayPicture(index); }
    bool StopButtonDown() const override { return main.btnDisabledDown; }
    void Get_Adapters_To_List() override { selection.Get_Adapters_To_List(); }
    std::vector<PhoneBookCheck> PhoneBookChecks() const override;

    // ApplicationWindow
    void restore() override { main.window.minimized = false; }
    void hideTaskBarButton() override { main.Taskbar_Icon(false); }
    bool trayInUse() const override { return main.TrayInUse; }
    bool mainOrDialWindowShowing() const override {
        return main.window.visible || dial.controls().Showing;
    }
};

}  // namespace kestro
