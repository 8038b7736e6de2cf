#pragma once
// The whole program without its windows: every model of the main window, the dial-up window,
// the adapter selection, the alerts and the tracking, wired to one another the way the
// program's windows share them. A windowed front end creates one, calls start, drives
// its timers and copies what the models decide into widgets.

#include <functional>
#include <string>

#include "core/alerts/alert_host.h"
#include "core/alerts/alert_notifications.h"
#include "core/alerts/alert_sound.h"
#include "core/alerts/alert_windows.h"
#include "core/alerts/hourly_alert.h"
#include "core/apps/app_history.h"
#include "core/apps/app_usage_model.h"
#include "core/caps/cap_alert.h"
#include "core/caps/cap_hang_up.h"
#include "core/caps/caps_model.h"
#include "core/caps/metered_mark.h"
#include "core/dialup/dial_model.h"
#include "core/dialup/dialup_source.h"
#include "core/dialup/tray_menu.h"
#include "core/export/export_model.h"
#include "core/household/household_model.h"
#include "core/net/adapter_selection.h"
#include "core/net/online_sources.h"
#include "core/net/platform_sources.h"
#include "core/net/ticked_adapters_source.h"
#include "core/ports/desktop_notifier.h"
#include "core/ports/instance_lock.h"
#include "core/ports/network_info.h"
#include "core/ports/ras_service.h"
#include "core/ports/settings_store.h"
#include "core/ports/sound_player.h"
#include "core/profile/profile_dialog_model.h"
#include "core/reports/folder_history.h"
#include "core/reports/history_model.h"
#include "core/reports/summary_tab_model.h"
#include "core/settings/run_at_logon.h"
#include "core/settings/settings_access.h"
#include "core/tracking/tick_engine.h"
#include "core/windows/main_window_model.h"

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
    // The desktop's notification service for the alerts, or none.
    DesktopNotifier* notifier = nullptr;
    // The recorder of the usage per application, where the platform can tell it, or none.
    AppUsageRecorder* appUsage = nullptr;
    // The kinds of online the platform adds (a tunnel interface that is up, …), or none.
    std::vector<PlatformSource> addedSources = {};
    // Opens a kept usage per application to be read, where the platform keeps it; else empty.
    AppHistory::StoreReader readAppUsage = {};
    // The machine's time zone, for the exported period's bounds, or none.
    const TimeZone* timeZone = nullptr;
    // Whether a connection is metered, and marking it so, where the platform can; else none.
    MeteredConnections* metered = nullptr;
};

struct ProgramSetup {
    std::string programFolder;  // with its trailing separator
    char separator = '/';
    int designedTop = 0;
    int designedLeft = 0;
    int pointerHome = 0;     // the minute pointer's left edge at minute 0
    float scaleStep = 1.0f;  // the minute scale's width / 60
    bool legacyWindows = false;
    // The display lets no window choose its place (a Wayland compositor puts it where it
    // likes): the desktop's notifications are then on until the user chooses.
    bool noticesByDefault = false;
    std::string programFile = {};  // the running executable, which the run-at-logon entry starts
    std::string machineName = {};  // the name the exported figures carry
};

class ProgramModel final : private TickSources,
                           private TrackingObserver,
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
    // start() in its two steps, for a composition that puts things in place between them. The
    // first takes the single-instance lock (false, as above, when another copy runs); nothing
    // alerts before the second, which loads the state and may warn at once.
    bool takeInstanceLock();
    void startTracking();

    // The main timer's tick, with the options of the windows as they are now. The connection
    // watch also runs it when a connection ends while the timer is off.
    void tick() override;
    // Seconds until the tick next has something to do (see secondsUntilNextTick).
    int secondsUntilNextTick() const;
    // "&Reset" of the " Current Status " group.
    void resetSpan();
    // The program is about to end: the running span's record gets its last moment.
    void saveBeforeEnd();
    // The desktop session may be about to end (it can still be cancelled): the running span's
    // record gets its moment now and tracking goes on. While Disabled nothing is saved.
    void saveRunningSpanNow();

    // The hidden test controls of the main tab.
    void toggleTestOnline() { engine_.toggleTestOnline(); }
    void advanceLastMinute() { engine_.advanceLastMinute(); }
    void toggleAutoMinute() { engine_.toggleAutoMinute(); }
    void autoMinuteTick() { engine_.autoMinuteTick(); }
    // Called when the summary tab's file list must be built again for a folder.
    void setFileListRefresher(std::function<void(const std::string& folder)> refresher) {
        fileListRefresher_ = std::move(refresher);
    }

    // The minute clock of the tray: 1..12 by the span's minutes.
    int minuteClockPicture() const override;
    // The tray picture when tracking resumes: the minute clock while a dial-up connection is
    // up on a valid personal file, else the offline picture.
    int trackingPicture() const override;

    // The models the windows show and hand their events to.
    MainWindowModel& mainWindow() { return main_; }
    const MainWindowModel& mainWindow() const { return main_; }
    DialModel& dialup() { return dial_; }
    const DialModel& dialup() const { return dial_; }
    AdapterSelection& adapters() { return selection_; }
    const AdapterSelection& adapters() const { return selection_; }
    ProfileDialogModel& profileDialog() { return profileDialog_; }
    FolderHistory& folderHistory() { return folderHistory_; }
    Settings& settings() { return settings_; }
    const TickEngine& tracking() const { return engine_; }
    CapsModel& caps() { return caps_; }
    const CapsModel& caps() const { return caps_; }
    ExportModel& figuresExport() { return export_; }
    HouseholdModel& household() { return household_; }
    MeteredMark& metered() { return metered_; }
    const MeteredMark& metered() const { return metered_; }
    CapHangUp& capHangUp() { return capHangUp_; }
    AppUsageModel& appUsage() { return appUsage_; }
    const TrayMenu& trayMenu() const { return trayMenu_; }
    SummaryTabModel& summaryTab() { return summaryTab_; }
    HistoryModel& history() { return history_; }
    // The history window's usage per application, where the platform keeps it; else none.
    AppHistory* appHistory() { return ports_.readAppUsage ? &appHistory_ : nullptr; }
    bool anotherCopyRuns() const { return anotherCopyRuns_; }

  private:
    void syncTrackingOptions();
    void registerOnlineSources();
    void updateCaps();

    // TickSources
    NetworkReading pollNetwork() override { return sources_.poll(); }
    bool anySourceUp() override { return sources_.anyUp(); }
    bool spanIsRecorded() override { return sources_.spanIsRecorded(); }
    void checkHourlyAlert(TrackerState& state, const std::string& downloadedText,
                          const std::string& uploadedText) override;

    // TrackingObserver
    void fileListChanged(const std::string& folder) override;
    void trayPictureChanged(int picture) override { main_.setTrayPicture(picture); }
    void recordClosed(const ProfileRecord& record) override;

    // MainWindowPeers
    bool isConnected() const override { return dial_.isConnected(); }
    void addDisconnectItem() override;
    bool dialWindowShowing() const override { return dial_.controls().showing; }
    void dialWindowLoadParams() override { dial_.loadParams(); }
    void showDialWindow() override { dial_.show(); }

    // DialupHost and ApplicationWindow
    bool trayInUse() const override { return main_.trayInUse(); }
    bool mainWindowShowing() const override { return main_.window().visible; }
    void showTaskbarButton(bool show) override { main_.showTaskbarButton(show); }
    void setTrayPicture(int index) override { main_.setTrayPicture(index); }
    bool trackingDisabled() const override { return main_.disabled(); }
    void rebuildAdapterList() override { selection_.rebuildAdapterList(); }
    std::vector<PhoneBookCheck> phoneBookChecks() const override;
    void restore() override { main_.windowMinimized(false); }
    void hideTaskBarButton() override { main_.showTaskbarButton(false); }
    bool mainOrDialWindowShowing() const override {
        return main_.window().visible || dial_.controls().showing;
    }

    ProgramPorts ports_;
    ProgramSetup setup_;
    SettingsKeys keys_;
    Settings settings_;
    RunAtLogon runAtLogon_;
    AdapterSelection selection_;
    TrayMenu trayMenu_;
    MainWindowModel main_;
    DialModel dial_;
    DialupSource dialupSource_;
    TickedAdaptersSource tickedSource_;
    OnlineSources sources_;
    NotifyingAlertHost alertHost_;  // the alert windows, and the notices beside them
    AlertSound alertSound_;
    AlertWindows alertWindows_;
    HourlyAlert hourlyAlert_;
    TickEngine engine_;
    CapAlert capAlert_;  // shown through the hourly alert's host
    CapsModel caps_;
    ExportModel export_;  // the figures for Prometheus
    HouseholdModel household_;
    MeteredMark metered_;
    CapHangUp capHangUp_;
    std::string capWarning_;  // given by the caps in this update, shown after it
    FolderHistory folderHistory_;
    SummaryTabModel summaryTab_;
    HistoryModel history_;              // the history window's
    AppHistory appHistory_;             // the history window's Applications page
    ProfileDialogModel profileDialog_;  // the "Create / Modify" dialog
    AppUsageModel appUsage_;
    std::function<void(const std::string& folder)> fileListRefresher_;
    bool anotherCopyRuns_ = false;
};

}  // namespace kestro
