#pragma once
// The main window: the tabs, the " Current Status " fields, the options, the menus and the
// tray icon. It shows what the program's models decide and hands every event to them; after
// each event and each timer tick refresh() copies the models' state into the tray icon and,
// while the window is shown, into the widgets (a hidden window catches up as it is shown).

#include <QIcon>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/program/program_model.h"
#include "core/windows/main_menus.h"
#include "ui/profile_dialog.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace kestro::ui {

class AppUsageGroup;
class ExportGroup;
class HouseholdGroup;
class CapsGroup;
class CapSettingsGroup;
class SteadyLabelSlot;

// Where the minute pointer starts and how far it moves per minute on the drawn scale; the
// program file is the running executable, which the run-at-logon entry starts.
ProgramSetup designedSetup(std::string programFolder, std::string programFile = {});

class HistoryWindow;

class MainWindow final : public QMainWindow {
    Q_OBJECT

  public:
    // When the tabs and the menu bar are built: at once, or when the window is first shown
    // (the tray icon, its menu and the timers are always built at once).
    enum class WidgetBuild { Now, WhenFirstShown };

    // `trayAvailable`: the desktop has a notification area. Without one the window stays
    // shown whatever the model decides, has a close box, and Close ends the program, so the
    // program is never out of reach and can always be ended.
    MainWindow(ProgramModel& program, bool trayAvailable, WidgetBuild build = WidgetBuild::Now);

    // After program.start(): shows the state, starts the timers, shows or hides, and follows
    // the desktop session: its request to save saves, the application's end ends.
    void start();
    // Builds the widgets first where they were left for the first show.
    void setVisible(bool visible) override;
    void refresh();
    // The session manager asks to save before the session may end (the user can still cancel
    // the log-off): the running span is saved and tracking goes on.
    void saveForSessionEnd();
    // The desktop session ends (true) or its end was cancelled (false).
    void sessionEnding(bool ending);
    // Where the desktop's panel shows the tray icon as an item of its own that it activates
    // with a click (StatusNotifierItem), activating it opens the window as "Open" does. In a
    // notification area that docks the icon (XEmbed) left clicks do nothing: off by default.
    void openOnTrayActivation(bool on) { openOnTrayActivation_ = on; }
    // The machine tells of network changes: while no window or menu is shown, the tick runs
    // only when the tracking needs it (ProgramModel::secondsUntilNextTick) and when told.
    void tickOnNotices(bool on);
    // What decides "online" may have changed: the tick runs now, unless it runs every second.
    void networkChanged();

    // Answers the file-open dialog of "Create / Modify". A deliberate injection point: the
    // toolkit's dialog by default; tests put their answer here instead of driving the dialog.
    ProfileFileChooser chooseProfileFile = chooseFileWithDialog;

  signals:
    // The program is to end: its last span save has been made.
    void programEnded();
    // The widgets show the models again; the dial-up window follows.
    void refreshed();
    // "Dial" or "Dial Up" asked for the dial-up window.
    void dialWindowRequested();
    // The Help menu's and the tray's "About", "Kestro Help"/"Help", and "Qor's Home Page".
    void aboutRequested();
    void openHelp();
    void openHomePage();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildWidgets();
    QWidget* buildMainTab();
    QWidget* buildStatusGroup();
    QWidget* buildOthersGroup();
    QWidget* buildTestControls();
    QWidget* buildSettingsTab();
    QWidget* buildAlertGroup();
    QWidget* buildAdapterGroup();
    QWidget* buildAlertTab();
    QWidget* buildSettings2Tab();
    void buildMenuBar();
    void buildTrayMenu();
    void wireMenuItem(QAction* action, const MenuItem& item);
    void run(MenuCommand command);
    void buildTimers();
    void connectSettings();
    void connectAdapters();
    void openProfileDialog();
    // "History" of the menu or the tray: the History window, read afresh from the files.
    void showHistory();

    // Runs an event's handler, then shows its outcome.
    template <class Handler>
    void handle(Handler&& handler);
    void refreshWidgets();
    void refreshStatus();
    void refreshOptions();
    void refreshAdapters();
    void refreshTray();
    void refreshCaps();
    void refreshWindow();
    void placeFrame();
    void storePosition();
    void endIfRequested();
    // The fields that change every second while the window is shown paint their own
    // background (see own_background.h); done once the Main page is first on screen, and again
    // after the style or the colours changed.
    void settleLiveFieldsSoon();
    void settleLiveFields();
    // Gives those fields the application's style with their panels drawn once (again after the
    // application's style changed).
    void cacheLiveFieldPanels();

    // ---- controls, menus, tray and timers; each carries its name as objectName ----
    QTabWidget* pageTabs = nullptr;  // none until the widgets are built
    QSize laidOutTabsHint_;          // the tab bar's size at the tab widget's last layout

    // ---- "Main" ----
    QPushButton* btnCreateModify = nullptr;
    QLabel* lblDayPeriod = nullptr;
    QPushButton* btnDisabled = nullptr;
    QPushButton* btnResetData = nullptr;
    QLabel* lblOnlineStatus = nullptr;
    SteadyLabelSlot* onlineStatusSlot_ = nullptr;  // holds lblOnlineStatus
    QLineEdit* edAdapter = nullptr;
    QLineEdit* edStartTime = nullptr;
    QLineEdit* edEndTime = nullptr;
    QLabel* lblSpendingHour = nullptr;
    QLabel* imgScale = nullptr;
    QLabel* imgPointer = nullptr;
    QLineEdit* edIP = nullptr;
    QLineEdit* edElapsed = nullptr;
    QLineEdit* edReceived = nullptr;
    QLineEdit* edSent = nullptr;
    QLabel* lblStatusBar = nullptr;
    QLabel* lblTest_CurMin = nullptr;
    QLabel* lblTest_UsedTimeNPrevMin = nullptr;
    QLabel* lblTest_FilePointer = nullptr;
    QPushButton* testOnlineButton = nullptr;
    QPushButton* advanceMinuteButton = nullptr;
    QPushButton* autoMinuteButton = nullptr;
    CapsGroup* gbCaps = nullptr;  // the caps of the period, shown while a cap is set

    // ---- "Settings" ----
    QCheckBox* chkRunMe = nullptr;
    QCheckBox* chkInTray = nullptr;
    QCheckBox* chkSixtyMinsToAlert = nullptr;
    QCheckBox* chkAutoClose_60MinsForm = nullptr;
    QCheckBox* chkAlertNoSound = nullptr;
    QCheckBox* chkAfterDisconnection = nullptr;
    QComboBox* cbAlertPos = nullptr;
    QCheckBox* chkDesktopNotifications =
        nullptr;  // the alerts also go to the desktop's notifications
    QListWidget* lstAdapters = nullptr;
    QRadioButton* rbRAS = nullptr;
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbFromList = nullptr;
    QCheckBox* chkTunnelInterfaces = nullptr;  // a tunnel interface that is up counts as online
    QPushButton* btnAdaptersApply = nullptr;
    QPushButton* btnAdaptersRefresh = nullptr;
    CapSettingsGroup* gbCapSettings = nullptr;
    AppUsageGroup* gbAppUsage = nullptr;
    ExportGroup* gbExport = nullptr;
    HouseholdGroup* gbHousehold = nullptr;

    // ---- "Alert" and "Settings 2", hidden ----
    QSpinBox* seAlertMin = nullptr;
    QCheckBox* chkKeepAlertSet = nullptr;
    QLabel* lblAlertStatus = nullptr;
    QCheckBox* chkAlwaysRecord = nullptr;
    QLineEdit* edBasicFee = nullptr;
    QLineEdit* edAMinFee = nullptr;

    // ---- menus and tray ----
    QMenu* trayMenu = nullptr;
    QAction* mnuDisabled = nullptr;
    QAction* mnuDisconnect =
        nullptr;  // "Disconnect " + entry, in the popup while a connection is up
    QSystemTrayIcon* TrayIcon = nullptr;
    std::array<QIcon, 15> ilOnlineMin;

    // ---- timers ----
    QTimer* MainTimer = nullptr;
    QTimer* tmAutoPlusTime = nullptr;
    void paceTicks();
    bool ticksEverySecond() const;
    bool tickOnNotices_ = false;
    bool noticeQueued_ = false;  // a burst of notices runs one tick
    bool menuShown_ = false;     // the tray's menu

    HistoryWindow* historyWindow_ = nullptr;  // made when first asked for; a child window

    ProgramModel& program_;
    bool trayAvailable_;
    bool openOnTrayActivation_ = false;
    bool ended_ = false;
    bool widgetsStale_ = false;    // the models changed while the window was hidden
    bool placedOnScreen_ = false;  // placed as the frame, once it was first shown
    bool liveFieldsSettled_ = false;
    QStyle* liveFieldStyle_ = nullptr;  // owned by the window
    // The folder the summary tab is to list once it is built.
    std::optional<std::string> pendingFileListFolder_;
    int shownPicture_ = -1;
};

}  // namespace kestro::ui
