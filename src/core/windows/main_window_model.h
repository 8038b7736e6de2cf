#pragma once
// The main window's decisions, without drawing: its options as they are loaded and changed,
// the tray icon, the Disabled state that stops the tick engine, and opening, hiding and ending.
// The window class copies these fields into its widgets and calls these entry points.

#include <string>
#include <utility>

#include "core/ports/dialogs.h"
#include "core/settings/check_box.h"
#include "core/settings/run_at_logon.h"
#include "core/settings/settings_access.h"
#include "core/store/profile_location.h"
#include "core/windows/alert_options.h"
#include "core/windows/tray_pictures.h"

namespace kestro {

// What the main window asks of the dial-up window, the connection watch and the tick engine.
class MainWindowPeers {
  public:
    virtual ~MainWindowPeers() = default;
    // A dial-up connection is up (false while the dial-up window does not exist yet).
    virtual bool isConnected() const = 0;
    // Appends "Disconnect " and the connected entry's name to the tray menu.
    virtual void addDisconnectItem() = 0;
    virtual bool dialWindowShowing() const = 0;
    // The dial-up window loads the parameters of its chosen entry.
    virtual void dialWindowLoadParams() = 0;
    // Puts the dial-up window into its normal state and shows it.
    virtual void showDialWindow() = 0;
    // The clock picture of the running span's minute count.
    virtual int minuteClockPicture() const = 0;
    // The picture shown when tracking resumes: the clock while connected with a valid header.
    virtual int trackingPicture() const = 0;
};

struct MainWindowSetup {
    std::string programFolder;  // with its trailing separator
    char separator = '/';
    int designedTop = 0;
    int designedLeft = 0;
    std::string programFile = {};   // the running program, which the run-at-logon entry starts
    bool noticesByDefault = false;  // desktop notifications on until the user chooses
};

struct TrayIcon {
    bool active = false;
    int picture = TrayPicture::Offline;
    std::string hint;
};

struct WindowState {
    bool visible = false;  // created hidden; the settings load decides
    bool minimized = false;
    bool taskbarButton = false;
    bool focusRequested = false;  // the window is to take the keyboard focus; the window clears it
    int top = 0;
    int left = 0;
};

struct ProgramEnd {
    bool requested = false;
    // Tracking was running: the open span gets its last save before the program ends, so the
    // seconds since the last quarter-minute save are not lost. While Disabled nothing is saved.
    bool saveRunningSpanFirst = false;
};

class MainWindowModel {
  public:
    MainWindowModel(Settings& settings, RunAtLogon& runAtLogon, Dialogs& dialogs,
                    MainWindowPeers& peers, MainWindowSetup setup);
    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    // Options ("Settings" tab and the hidden ones).
    bool runsAtStartup() const {
        return runAtStartup_.checked();
    }  // "Run at system startup ( in tray )"
    bool showsInTray() const { return showInTray_.checked(); }       // "Show icon in tray"
    void setRunAtStartup(bool on) { runAtStartup_.setChecked(on); }  // the way a user ticks it
    void setShowInTray(bool on) { showInTray_.setChecked(on); }
    AlertOptions& alerts() { return alerts_; }
    const AlertOptions& alerts() const { return alerts_; }
    const std::string& basicFee() const { return basicFee_; }
    const std::string& minuteFee() const { return minuteFee_; }
    void editBasicFee(std::string text) { basicFee_ = std::move(text); }
    void editMinuteFee(std::string text) { minuteFee_ = std::move(text); }
    // The personal file's place, which the tick engine and the profile dialog move on.
    ProfileLocation& profile() { return profile_; }
    const ProfileLocation& profile() const { return profile_; }

    // Tray, window and tracking state.
    const TrayIcon& tray() const { return tray_; }
    bool trayInUse() const { return trayInUse_; }
    const WindowState& window() const { return window_; }
    bool disabled() const { return disabled_; }
    bool disabledMenuChecked() const { return disabledMenuChecked_; }
    bool tickEnabled() const {
        return tickEnabled_;
    }  // start-up enables it once the header is read
    const ProgramEnd& end() const { return end_; }

    void enableTick() { tickEnabled_ = true; }
    // The window was moved, minimized or restored by the user, or has taken the keyboard focus.
    void windowMoved(int top, int left);
    void windowMinimized(bool minimized) { window_.minimized = minimized; }
    void focusTaken() { window_.focusRequested = false; }

    // Turns the stored settings into the controls' state and decides the start visibility.
    // The watch mode and "Always record data for all" belong to the adapter group, which
    // loads them itself.
    void loadSettings();
    // Whether the desktop has a notification area to hold the tray icon (it has, until told).
    void setTrayHostAvailable(bool available) { trayHostAvailable_ = available; }

    void toggleDisabled();              // the Stop button, by click or accelerator
    void toggleDisabledFromMenu();      // "Disabled" in the popup; it checks itself
    void openFromTray();                // "Open"
    void dialFromMenu();                // "Dial" of the main menu
    void dialFromTray();                // "Dial Up" of the popup
    void closeFromMenu();               // "Close" of the main menu
    void removeFromTray();              // "Remove" of the popup
    void closeRequested();              // the window closed from outside: granted, the program ends
    void sessionEnding(bool ending);    // log-off or shut-down notice
    void showTaskbarButton(bool show);  // shows or hides the task-bar button
    // The tick engine's and the dial-up window's picture changes; ignored unless the tray is
    // in use.
    void setTrayPicture(int picture);
    // A key typed into a fee box: true when it is taken, otherwise it is dropped with a beep.
    bool acceptFeeKey(char key);

  private:
    CheckBox runAtStartup_;
    CheckBox showInTray_;
    AlertOptions alerts_;
    std::string basicFee_ = "0";
    std::string minuteFee_ = "0";
    ProfileLocation profile_;
    TrayIcon tray_;
    bool trayInUse_ = true;
    WindowState window_;
    bool disabled_ = false;
    bool disabledMenuChecked_ = false;
    bool tickEnabled_ = false;
    ProgramEnd end_;

    void runAtStartupChanged();
    void showInTrayChanged();
    void decideStartVisibility();
    void setDisabled(bool on);
    void showMainWindow();
    void endProgram();

    Settings& settings_;
    RunAtLogon& runAtLogon_;
    Dialogs& dialogs_;
    MainWindowPeers& peers_;
    MainWindowSetup setup_;
    int runMeDepth_ = 0;
    bool trayHostAvailable_ = true;
};

}  // namespace kestro
