#pragma once
// The main window: the tabs, the " Current Status " fields, the options, the menus and the
// tray icon. It shows what the program's models decide and hands every event to them; after
// each event and each timer tick refresh() copies the models' state into the widgets.

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <array>

#include "core/program/program_model.h"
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
class QTimer;

namespace kestro::ui {

class CapsGroup;
class CapSettingsGroup;

// Where the minute pointer starts and how far it moves per minute on the drawn scale; the
// program file is the running executable, which the run-at-logon entry starts.
ProgramSetup designedSetup(std::string programFolder, std::string programFile = {});

class MainWindow final : public QMainWindow {
    Q_OBJECT

  public:
    // `trayAvailable`: the desktop has a notification area. Without one the window stays
    // shown whatever the model decides, has a close box, and Close ends the program, so the
    // program is never out of reach and can always be ended.
    MainWindow(ProgramModel& program, bool trayAvailable);

    // After program.start(): shows the state, starts the timers, shows or hides, and follows
    // the desktop session: its request to save saves, the application's end ends.
    void start();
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
    void smAboutClick();
    void openHelp();
    void openHomePage();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildMainTab();
    QWidget* buildStatusGroup();
    QWidget* buildOthersGroup();
    QWidget* buildTestControls();
    QWidget* buildSettingsTab();
    QWidget* buildAlertGroup();
    QWidget* buildAdapterGroup();
    QWidget* buildAlertTab();
    QWidget* buildSettings2Tab();
    void buildMenus();
    void buildTimers();
    void connectSettings();
    void connectAdapters();
    void btnCreateModifyClick();

    // Runs an event's handler, then shows its outcome.
    template <class Handler>
    void handle(Handler&& handler);
    void refreshStatus();
    void refreshOptions();
    void refreshAdapters();
    void refreshTray();
    void refreshCaps();
    void refreshWindow();
    void storePosition();
    void endIfRequested();

    // ---- controls, menus, tray and timers; each carries its name as objectName ----
    // ---- "Main" ----
    QPushButton* btnCreateModify;
    QLabel* lblDayPeriod;
    QPushButton* btnDisabled;
    QPushButton* btnResetData;
    QLabel* lblOnlineStatus;
    QLineEdit* edAdapter;
    QLineEdit* edStartTime;
    QLineEdit* edEndTime;
    QLabel* lblSpendingHour;
    QLabel* imgScale;
    QLabel* imgPointer;
    QLineEdit* edIP;
    QLineEdit* edElapsed;
    QLineEdit* edReceived;
    QLineEdit* edSent;
    QLabel* lblStatusBar;
    QLabel* lblTest_CurMin;
    QLabel* lblTest_UsedTimeNPrevMin;
    QLabel* lblTest_FilePointer;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    CapsGroup* gbCaps;  // the caps of the period, shown while a cap is set

    // ---- "Settings" ----
    QCheckBox* chkRunMe;
    QCheckBox* chkInTray;
    QCheckBox* chkSixtyMinsToAlert;
    QCheckBox* chkAutoClose_60MinsForm;
    QCheckBox* chkAlertNoSound;
    QCheckBox* chkAfterDisconnection;
    QComboBox* cbAlertPos;
    QCheckBox* chkDesktopNotifications;  // the alerts also go to the desktop's notifications
    QListWidget* lstAdapters;
    QRadioButton* rbRAS;
    QRadioButton* rbAll;
    QRadioButton* rbFromList;
    QPushButton* btnAdaptersApply;
    QPushButton* btnAdaptersRefresh;
    CapSettingsGroup* gbCapSettings;

    // ---- "Alert" and "Settings 2", hidden ----
    QSpinBox* seAlertMin;
    QCheckBox* chkKeepAlertSet;
    QLabel* lblAlertStatus;
    QCheckBox* chkAlwaysRecord;
    QLineEdit* edBasicFee;
    QLineEdit* edAMinFee;

    // ---- menus and tray ----
    QMenu* PopupMenu1;
    QAction* mnuDisabled;
    QAction* mnuDisconnect;  // "Disconnect " + entry, in the popup while a connection is up
    QSystemTrayIcon* TrayIcon;
    std::array<QPixmap, 15> ilOnlineMin;

    // ---- timers ----
    QTimer* MainTimer;
    QTimer* tmAutoPlusTime;

    ProgramModel& program_;
    bool trayAvailable_;
    bool openOnTrayActivation_ = false;
    bool ended_ = false;
    int shownPicture_ = -1;
};

}  // namespace kestro::ui
