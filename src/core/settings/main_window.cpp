/*
 * Models the main window's state: its position and visibility, the taskbar button, the tray icon,
 * the disabled state and the request to end. The two check boxes run their handlers on every real
 * change, so LoadSettings acts through the same paths as a user's click. LoadSettings reads the
 * position, run-at-logon, alerts, fees, profile and tray in that order, then decides the start
 * visibility. Every way of closing ends in endProgram, which only records the request for the
 * caller to carry out.
 */
#include "core/settings/main_window.h"

#include "core/settings/program_title.h"

namespace kestro {

MainWindowModel::MainWindowModel(Settings& settings, RunAtLogon& runAtLogon, Dialogs& dialogs,
                                 MainWindowPeers& peers, MainWindowSetup setup)
    : alerts(settings),
      settings_(settings),
      runAtLogon_(runAtLogon),
      dialogs_(dialogs),
      peers_(peers),
      setup_(std::move(setup)) {
    // These designed values hold until LoadSettings finds stored ones.
    window.top = setup_.designedTop;
    window.left = setup_.designedLeft;
    // The handlers are bound here, so the setChecked calls in LoadSettings run them too.
    chkRunMe.onChange([this] { chkRunMeChange(); });
    chkInTray.onChange([this] { chkInTrayChange(); });
}

void MainWindowModel::chkRunMeChange() {
    ++runMeDepth_;
    const bool wanted = chkRunMe.checked();
    const std::string name(kProgramCaption);
    const bool done =
        wanted ? runAtLogon_.AddRunAtStartEntry(name, runAtLogonCommand(setup_.programFolder))
               : runAtLogon_.RemoveRunAtStartEntry(name);
    // A failure flips the box back, which runs this once more for the new state. That inner
    // run never flips again: when both directions fail the box stays as the inner run left it,
    // instead of going back and forth for ever.
    if (runMeDepth_ == 1) {
        // For example, if wanted is true and adding fails, the box is set to false. The inner run
        // then tries removing at depth 2 and never flips again. The outer run next stores whatever
        // state the inner run left.
        chkRunMe.setChecked(wanted ? done : !done);
    }
    settings_.writeFlag(Setting::CheckRunWhenWinStarts, chkRunMe.checked());
    --runMeDepth_;
}

void MainWindowModel::chkInTrayChange() {
    const bool on = chkInTray.checked();
    settings_.writeFlag(Setting::CheckInTray, on);
    // Only a change of state acts on the tray. A box that already matches the tray just stores its
    // flag and sets TrayInUse.
    if (!tray.active && on) {
        tray.active = true;
        // This picture holds while disconnected; a connection replaces it with the minute clock.
        tray.picture = btnDisabledDown ? TrayPicture::Disabled : TrayPicture::Offline;
        if (peers_.IsConnected()) {
            peers_.Create_Dynamical_DisconnectMenu();
            tray.picture = peers_.minuteClockPicture();
        }
    } else if (tray.active && !on) {
        tray.active = false;
        // Dropping the icon shows the window and asks for focus, so the program is not left hidden
        // with nothing to reach it by.
        showMainWindow();
        window.focusRequested = true;
    }
    TrayInUse = on;
}

void MainWindowModel::setDisabled(bool disabled) {
    btnDisabledDown = disabled;
    // The popup's check follows the button also while the icon is hidden, so that it never
    // contradicts the state once the icon shows again.
    mnuDisabledChecked = disabled;
    MainTimerEnabled = !disabled;
    if (tray.active) {
        // While the icon is hidden, the picture is left as it was.
        tray.picture = disabled ? TrayPicture::Disabled : peers_.trackingPicture();
    }
}

void MainWindowModel::btnDisabledClick() {
    // The button and the menu each toggle from their own flag; setDisabled keeps both flags equal.
    setDisabled(!btnDisabledDown);
}

void MainWindowModel::mnuDisabledClick() {
    setDisabled(!mnuDisabledChecked);
}

void MainWindowModel::showMainWindow() {
    window.visible = true;
    window.taskbarButton = true;
}

void MainWindowModel::mnuOpenClick() {
    window.minimized = false;
    showMainWindow();
}

void MainWindowModel::mmDialClick() {
    if (!peers_.dialWindowShowing()) {
        peers_.dialWindowGetParams();
    }
    // From the main menu the taskbar button is shown too; the popup's item, mnuDialUpClick, leaves
    // it as it is.
    window.taskbarButton = true;  // the application is restored first
    peers_.showDialWindow();
}

void MainWindowModel::mnuDialUpClick() {
    if (!peers_.dialWindowShowing()) {
        peers_.dialWindowGetParams();
    }
    peers_.showDialWindow();
}

void MainWindowModel::mmCloseClick() {
    settings_.writeNumber(Setting::MainTop, window.top);
    settings_.writeNumber(Setting::MainLeft, window.left);
    // The position is stored in either case. Without the tray, closing ends the program instead of
    // hiding the window.
    if (!TrayInUse) {
        endProgram();
        return;
    }
    window.visible = false;
    if (!peers_.dialWindowShowing()) {
        // The taskbar button stays while the dial window is showing.
        window.taskbarButton = false;
    }
}

void MainWindowModel::mnuRemoveClick() {
    endProgram();
}

void MainWindowModel::FormCloseQuery() {
    endProgram();
}

void MainWindowModel::WMEndSession(bool ending) {
    if (ending) {
        endProgram();
    }
}

void MainWindowModel::endProgram() {
    end.requested = true;
    // The running span is saved first only while the main timer runs, that is, while the program
    // is not disabled.
    end.saveRunningSpanFirst = MainTimerEnabled;
}

void MainWindowModel::Taskbar_Icon(bool show) {
    window.taskbarButton = show;
}

void MainWindowModel::setTrayPicture(int picture) {
    // This is ignored when the tray is not in use or the picture is out of range.
    if (TrayInUse && picture >= 0 && picture < TrayPicture::Count) {
        tray.picture = picture;
    }
}

bool MainWindowModel::FeeKeyPress(char key) {
    // Only digits, the decimal point and backspace are taken; any other key beeps and is refused.
    const bool taken = (key >= '0' && key <= '9') || key == '.' || key == '\b';
    if (!taken) {
        dialogs_.beep();
    }
    return taken;
}

void MainWindowModel::LoadSettings() {
    if (const auto top = settings_.number(Setting::MainTop)) {
        window.top = *top;
    }
    if (const auto left = settings_.number(Setting::MainLeft)) {
        window.left = *left;
    }
    if (settings_.flag(Setting::CheckRunWhenWinStarts)) {
        // Only true is applied, and that runs chkRunMeChange, which registers the logon entry and
        // may flip the box back.
        chkRunMe.setChecked(true);
    }
    alerts.load();
    edBasicFee = settings_.text(Setting::EdBasicFee);
    edAMinFee = settings_.text(Setting::EdAMinFee);
    profile = ProfileLocation::forPersonalFile(setup_.programFolder, setup_.separator,
                                               settings_.stored(Setting::PersonalAccount));
    if (settings_.flag(Setting::CheckInTray)) {
        chkInTray.setChecked(true);
    }
    tray.hint = std::string(kProgramCaption);
    // This runs last, once both boxes are settled.
    decideStartVisibility();
}

void MainWindowModel::decideStartVisibility() {
    // Starting at logon always goes to the tray hidden, whatever chkInTray says.
    if (chkRunMe.checked()) {
        TrayInUse = true;
        tray.active = true;
        window.visible = false;
        window.taskbarButton = false;
        return;
    }
    TrayInUse = chkInTray.checked();
    tray.active = TrayInUse;
    showMainWindow();
}

}  // namespace kestro
