#include "core/settings/main_window_model.h"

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
    window.top = setup_.designedTop;
    window.left = setup_.designedLeft;
    runAtStartup.onChange([this] { runAtStartupChanged(); });
    showInTray.onChange([this] { showInTrayChanged(); });
}

void MainWindowModel::runAtStartupChanged() {
    ++runMeDepth_;
    const bool wanted = runAtStartup.checked();
    const std::string name(kProgramCaption);
    const bool done = wanted ? runAtLogon_.addEntry(name, runAtLogonCommand(setup_.programFolder,
                                                                            setup_.programFile))
                             : runAtLogon_.removeEntry(name);
    // A failure flips the box back, which runs this once more for the new state. That inner
    // run never flips again: when both directions fail the box stays as the inner run left it,
    // instead of going back and forth for ever.
    if (runMeDepth_ == 1) {
        runAtStartup.setChecked(wanted ? done : !done);
    }
    settings_.writeFlag(Setting::CheckRunWhenWinStarts, runAtStartup.checked());
    --runMeDepth_;
}

void MainWindowModel::showInTrayChanged() {
    const bool on = showInTray.checked();
    settings_.writeFlag(Setting::CheckInTray, on);
    if (!tray.active && on) {
        tray.active = true;
        tray.picture = disabled ? TrayPicture::Disabled : TrayPicture::Offline;
        if (peers_.isConnected()) {
            peers_.addDisconnectItem();
            tray.picture = peers_.minuteClockPicture();
        }
    } else if (tray.active && !on) {
        tray.active = false;
        showMainWindow();
        window.focusRequested = true;
    }
    trayInUse = on;
}

void MainWindowModel::setDisabled(bool on) {
    disabled = on;
    // The popup's check follows the button also while the icon is hidden, so that it never
    // contradicts the state once the icon shows again.
    disabledMenuChecked = on;
    tickEnabled = !on;
    if (tray.active) {
        tray.picture = disabled ? TrayPicture::Disabled : peers_.trackingPicture();
    }
}

void MainWindowModel::toggleDisabled() {
    setDisabled(!disabled);
}

void MainWindowModel::toggleDisabledFromMenu() {
    setDisabled(!disabledMenuChecked);
}

void MainWindowModel::showMainWindow() {
    window.visible = true;
    window.taskbarButton = true;
}

void MainWindowModel::openFromTray() {
    window.minimized = false;
    showMainWindow();
}

void MainWindowModel::dialFromMenu() {
    if (!peers_.dialWindowShowing()) {
        peers_.dialWindowLoadParams();
    }
    window.taskbarButton = true;  // the application is restored first
    peers_.showDialWindow();
}

void MainWindowModel::dialFromTray() {
    if (!peers_.dialWindowShowing()) {
        peers_.dialWindowLoadParams();
    }
    peers_.showDialWindow();
}

void MainWindowModel::closeFromMenu() {
    settings_.writeNumber(Setting::MainTop, window.top);
    settings_.writeNumber(Setting::MainLeft, window.left);
    // Hiding into a tray that no notification area shows would leave the program running with
    // no way back to it: without a tray host Close ends the program as it does without the tray.
    if (!trayInUse || !trayHostAvailable_) {
        endProgram();
        return;
    }
    window.visible = false;
    if (!peers_.dialWindowShowing()) {
        window.taskbarButton = false;
    }
}

void MainWindowModel::removeFromTray() {
    endProgram();
}

void MainWindowModel::closeRequested() {
    endProgram();
}

void MainWindowModel::sessionEnding(bool ending) {
    if (ending) {
        endProgram();
    }
}

void MainWindowModel::endProgram() {
    end.requested = true;
    end.saveRunningSpanFirst = tickEnabled;
}

void MainWindowModel::showTaskbarButton(bool show) {
    window.taskbarButton = show;
}

void MainWindowModel::setTrayPicture(int picture) {
    if (trayInUse && picture >= 0 && picture < TrayPicture::Count) {
        tray.picture = picture;
    }
}

bool MainWindowModel::acceptFeeKey(char key) {
    const bool taken = (key >= '0' && key <= '9') || key == '.' || key == '\b';
    if (!taken) {
        dialogs_.beep();
    }
    return taken;
}

void MainWindowModel::loadSettings() {
    if (const auto top = settings_.number(Setting::MainTop)) {
        window.top = *top;
    }
    if (const auto left = settings_.number(Setting::MainLeft)) {
        window.left = *left;
    }
    if (settings_.flag(Setting::CheckRunWhenWinStarts)) {
        runAtStartup.setChecked(true);
    }
    alerts.load();
    basicFee = settings_.text(Setting::EdBasicFee);
    minuteFee = settings_.text(Setting::EdAMinFee);
    profile = ProfileLocation::forPersonalFile(setup_.programFolder, setup_.separator,
                                               settings_.stored(Setting::PersonalAccount));
    if (settings_.flag(Setting::CheckInTray)) {
        showInTray.setChecked(true);
    }
    tray.hint = std::string(kProgramCaption);
    decideStartVisibility();
}

void MainWindowModel::decideStartVisibility() {
    if (runAtStartup.checked()) {
        trayInUse = true;
        tray.active = true;
        window.visible = false;
        window.taskbarButton = false;
        return;
    }
    trayInUse = showInTray.checked();
    tray.active = trayInUse;
    showMainWindow();
}

}  // namespace kestro
