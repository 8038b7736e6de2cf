#include "core/windows/main_window_model.h"

#include "core/settings/program_title.h"

namespace kestro {

MainWindowModel::MainWindowModel(Settings& settings, RunAtLogon& runAtLogon, Dialogs& dialogs,
                                 MainWindowPeers& peers, MainWindowSetup setup)
    : alerts_(settings, setup.noticesByDefault),
      settings_(settings),
      runAtLogon_(runAtLogon),
      dialogs_(dialogs),
      peers_(peers),
      setup_(std::move(setup)) {
    window_.top = setup_.designedTop;
    window_.left = setup_.designedLeft;
    runAtStartup_.onChange([this] { runAtStartupChanged(); });
    showInTray_.onChange([this] { showInTrayChanged(); });
}

void MainWindowModel::runAtStartupChanged() {
    ++runMeDepth_;
    const bool wanted = runAtStartup_.checked();
    const std::string name(kProgramCaption);
    const bool done = wanted ? runAtLogon_.addEntry(name, runAtLogonCommand(setup_.programFolder,
                                                                            setup_.programFile))
                             : runAtLogon_.removeEntry(name);
    // A failure flips the box back, which runs this once more for the new state. That inner
    // run never flips again: when both directions fail the box stays as the inner run left it,
    // instead of going back and forth for ever.
    if (runMeDepth_ == 1) {
        runAtStartup_.setChecked(wanted ? done : !done);
    }
    settings_.writeFlag(Setting::CheckRunWhenWinStarts, runAtStartup_.checked());
    --runMeDepth_;
}

void MainWindowModel::showInTrayChanged() {
    const bool on = showInTray_.checked();
    settings_.writeFlag(Setting::CheckInTray, on);
    if (!tray_.active && on) {
        tray_.active = true;
        tray_.picture = disabled_ ? TrayPicture::Disabled : TrayPicture::Offline;
        if (peers_.isConnected()) {
            peers_.addDisconnectItem();
            tray_.picture = peers_.minuteClockPicture();
        }
    } else if (tray_.active && !on) {
        tray_.active = false;
        showMainWindow();
        window_.focusRequested = true;
    }
    trayInUse_ = on;
}

void MainWindowModel::setDisabled(bool on) {
    disabled_ = on;
    // The popup's check follows the button also while the icon is hidden, so that it never
    // contradicts the state once the icon shows again.
    disabledMenuChecked_ = on;
    tickEnabled_ = !on;
    if (tray_.active) {
        tray_.picture = disabled_ ? TrayPicture::Disabled : peers_.trackingPicture();
    }
}

void MainWindowModel::toggleDisabled() {
    setDisabled(!disabled_);
}

void MainWindowModel::toggleDisabledFromMenu() {
    setDisabled(!disabledMenuChecked_);
}

void MainWindowModel::showMainWindow() {
    window_.visible = true;
    window_.taskbarButton = true;
}

void MainWindowModel::openFromTray() {
    window_.minimized = false;
    showMainWindow();
}

void MainWindowModel::dialFromMenu() {
    if (!peers_.dialWindowShowing()) {
        peers_.dialWindowLoadParams();
    }
    window_.taskbarButton = true;  // the application is restored first
    peers_.showDialWindow();
}

void MainWindowModel::dialFromTray() {
    if (!peers_.dialWindowShowing()) {
        peers_.dialWindowLoadParams();
    }
    peers_.showDialWindow();
}

void MainWindowModel::closeFromMenu() {
    settings_.writeNumber(Setting::MainTop, window_.top);
    settings_.writeNumber(Setting::MainLeft, window_.left);
    // Hiding into a tray that no notification area shows would leave the program running with
    // no way back to it: without a tray host Close ends the program as it does without the tray.
    if (!trayInUse_ || !trayHostAvailable_) {
        endProgram();
        return;
    }
    window_.visible = false;
    if (!peers_.dialWindowShowing()) {
        window_.taskbarButton = false;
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
    end_.requested = true;
    end_.saveRunningSpanFirst = tickEnabled_;
}

void MainWindowModel::showTaskbarButton(bool show) {
    window_.taskbarButton = show;
}

void MainWindowModel::windowMoved(int top, int left) {
    window_.top = top;
    window_.left = left;
}

void MainWindowModel::setTrayPicture(int picture) {
    if (trayInUse_ && picture >= 0 && picture < TrayPicture::Count) {
        tray_.picture = picture;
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
        window_.top = *top;
    }
    if (const auto left = settings_.number(Setting::MainLeft)) {
        window_.left = *left;
    }
    if (settings_.flag(Setting::CheckRunWhenWinStarts)) {
        runAtStartup_.setChecked(true);
    }
    alerts_.load();
    basicFee_ = settings_.text(Setting::EdBasicFee);
    minuteFee_ = settings_.text(Setting::EdAMinFee);
    profile_ = ProfileLocation::forPersonalFile(setup_.programFolder, setup_.separator,
                                                settings_.stored(Setting::PersonalAccount));
    if (settings_.flag(Setting::CheckInTray)) {
        showInTray_.setChecked(true);
    }
    tray_.hint = std::string(kProgramCaption);
    decideStartVisibility();
}

void MainWindowModel::decideStartVisibility() {
    if (runAtStartup_.checked()) {
        trayInUse_ = true;
        tray_.active = true;
        window_.visible = false;
        window_.taskbarButton = false;
        return;
    }
    trayInUse_ = showInTray_.checked();
    tray_.active = trayInUse_;
    showMainWindow();
}

}  // namespace kestro
