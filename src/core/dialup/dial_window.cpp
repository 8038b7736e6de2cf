/*
 * TDial holds the dial-up window's controls in c_ and handles each window event by updating them:
 * entries, stored user names, dialling, notices, redial countdown and hang-up. Dials report back
 * through notices_ with dialNumber_ attached, so HandleDialNotices skips notices from replaced
 * dials. showDialling switches the controls between dialling and idle, and btnExitClick reads the
 * exit caption to choose between cancelling and closing.
 */
#include "core/dialup/dial_window.h"

#include <utility>

#include "core/dialup/ras_texts.h"

namespace kestro {

namespace {

// Overwrites a secret before its memory is given back.
void wipe(std::string& secret) {
    // The volatile stores cannot be removed as dead writes before clear runs.
    volatile char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) {
        p[i] = '\0';
    }
    secret.clear();
}

std::string text(std::string_view t) {
    return std::string(t);
}

}  // namespace

TDial::TDial(RasService& ras, Dialogs& dialogs, DialupHost& host, TrayMenu& trayMenu)
    : ras_(ras), dialogs_(dialogs), host_(host), trayMenu_(trayMenu) {}

// GetParams depends on the selection made in ListPhoneBookEntries, so the order of these calls
// matters.
void TDial::FormCreate() {
    c_.lblStatus.clear();
    conn_.ConnHandle = {};
    ListPhoneBookEntries();
    GetParams();
}

void TDial::Show() {
    c_.Minimized = false;
    c_.Showing = true;
    FormShow();
}

void TDial::FormShow() {
    host_.Taskbar_Icon(true);
}

void TDial::ListPhoneBookEntries() {
    // Clearing the boxes through their change handlers wipes the old password and resets the
    // redial state.
    setUserName("");
    setPassword("");
    RasResult<std::vector<std::string>> entries = ras_.enumEntries();
    if (!entries.ok()) {
        log(text(dialtext::CannotRetrieveEntries), true);
        return;
    }
    // Items are appended; btnRefreshClick empties the list beforehand. The first item is selected
    // only if any exist.
    for (std::string& name : entries.value) {
        c_.lstentries.items.push_back(std::move(name));
    }
    if (!c_.lstentries.items.empty()) {
        c_.lstentries.itemIndex = 0;
    }
}

void TDial::GetParams() {
    if (!c_.lstentries.hasSelection()) {
        return;
    }
    RasResult<StoredDialParams> stored = ras_.getEntryDialParams(c_.lstentries.selected());
    if (!stored.ok()) {
        log(text(dialtext::ErrorPrefix) + RasErrorText(ras_, stored.error), true);
        return;
    }
    setUserName(stored.value.userName);
    // Emptying the box first stops a previous entry's password from staying when this entry has
    // none saved. The stored password is wiped whether or not it was used.
    setPassword("");
    if (stored.value.passwordSaved) {
        setPassword(stored.value.password);
    }
    wipe(stored.value.password);
}

void TDial::lstentriesChange(int index) {
    // Only the selection changes here; lstentriesClick loads the entry's values.
    c_.lstentries.itemIndex = index;
    ResetRedial();
}

void TDial::lstentriesClick() {
    GetParams();
}

void TDial::txtUserNameChange(const std::string& newText) {
    c_.txtUserName.text = newText;
    if (c_.lstentries.hasSelection()) {
        ResetRedial();
        // btnDialEntry is enabled only with a selected entry and a non-empty user name.
        c_.btnDialEntry.enabled = !newText.empty();
    }
}

void TDial::txtPasswordChange(const std::string& newText) {
    // The old text is moved into old and zeroed before release.
    std::string old = std::exchange(c_.txtPassword.text, newText);
    wipe(old);
    ResetRedial();
}

bool TDial::txtPasswordKeyPress(char key) {
    // Enter in a non-empty password box dials, and returning true makes the window drop the key.
    if (key != '\r' || c_.txtPassword.text.empty()) {
        return false;
    }
    btnDialEntryClick();
    return true;
}

// Changes made by the program raise the box's change event, as the user's do.
void TDial::setUserName(const std::string& newText) {
    if (c_.txtUserName.text != newText) {
        txtUserNameChange(newText);
    }
}

void TDial::setPassword(const std::string& newText) {
    if (c_.txtPassword.text != newText) {
        txtPasswordChange(newText);
    }
}

void TDial::btnDialEntryMouseDown() {
    ResetRedial();
}

void TDial::btnDialEntryClick() {
    // The timers stop before validation, so a refused dial leaves the watch timer off.
    c_.ActiveTimer.enabled = false;
    c_.RedialTimer.enabled = false;
    c_.lblStatus.clear();
    c_.lstErrMsg = {};
    if (!c_.lstentries.hasSelection()) {
        dialogs_.beep();
        dialogs_.showError(text(dialtext::NoEntry));
        return;
    }
    if (c_.txtPassword.text.empty()) {
        dialogs_.beep();
        dialogs_.showError(text(dialtext::EnterPassword));
        return;
    }
    RasDialParams params{c_.lstentries.selected(), c_.txtUserName.text, c_.txtPassword.text};
    conn_.ConnHandle = {};
    // Older dials' notices still in the queue no longer match dialNumber_ and are skipped. The
    // request's password copy is wiped once dial returns.
    ++dialNumber_;
    RasResult<RasHandle> started = ras_.dial(params, notices_.notifierFor(dialNumber_));
    wipe(params.password);
    // The handle is stored even after a failed dial, so onDialFailedAtOnce can hang it up.
    conn_.ConnHandle = started.value;
    SaveDialParams();
    showDialling(true);
    if (!started.ok()) {
        onDialFailedAtOnce(started.error, started.value);
    }
}

// A dial refused at once leaves nothing to wait for: the window goes back to not connected
// (hanging up whatever connection the service made) instead of waiting for a hang-up that
// has no connection to act on.
void TDial::onDialFailedAtOnce(RasCode error, RasHandle handle) {
    c_.lblStatus = RasErrorText(ras_, error);
    if (!handle.none()) {
        btnHangupClick();
        return;
    }
    showDialling(false);
    // Nothing else restarts the watch timer on this path.
    c_.ActiveTimer.enabled = true;
}

void TDial::SaveDialParams() {
    ras_.setEntryDialParams({c_.lstentries.selected(), c_.txtUserName.text, ""}, true);
}

void TDial::HandleDialNotices() {
    for (const DialNotice& notice : notices_.take()) {
        // Notices from replaced dials are skipped. Error notices go to edErrCodeChange; the rest
        // update the shown state.
        if (notice.dial != dialNumber_) {
            continue;
        }
        if (notice.error != ras::Success) {
            lastDialError_ = notice.error;
            edErrCodeChange();
        } else {
            onDialState(notice.state);
        }
    }
}

void TDial::onDialState(RasState state) {
    c_.lblStatus = RasStateText(state);
    lastDialError_ = ras::Success;
    if (state == ras::ConnectDevice && host_.TrayInUse()) {
        host_.SetTrayPicture(TrayPicture::Connecting);
    }
    // When connected, the redial count and password are cleared and the watch restarts. The exit
    // caption becomes Exit, so btnExitClick hides rather than cancels.
    if (state != ras::Connected) {
        return;
    }
    hideTaskbarButtonIfAlone();
    redialCount_ = 0;
    setPassword("");
    c_.btnExit.caption = text(dialtext::Exit);
    c_.ActiveTimer.enabled = true;
    hideWindow();
}

void TDial::edErrCodeChange() {
    const RasCode code = lastDialError_;
    c_.lblStatus = RasErrorText(ras_, code);
    // Codes above ras::LastCodeWithText only set the status. Hang-up comes before arming the
    // redial timer.
    if (code <= ras::LastCodeWithText) {
        log(c_.lblStatus + text(dialtext::ErrorCodeSuffix) + std::to_string(code), false);
    }
    if (ErrorHangsUp(code)) {
        btnHangupClick();
    }
    if (ErrorRedials(code)) {
        c_.RedialTimer.enabled = true;
    }
}

void TDial::RedialTimerTimer() {
    if (!c_.RedialTimer.enabled) {
        return;
    }
    if (redialCount_ >= MaxRedials) {
        c_.RedialTimer.enabled = false;
        c_.btnDialEntry.caption = text(dialtext::Connect);
        log(text(dialtext::LineStillBusy), false);
        redialCount_ = 0;
        redialTick_ = 0;
        return;
    }
    // Six ticks make up one redial: captions Redial 5 to Redial 1, then a new dial on tick 6.
    // After five redials, the next armed tick logs that the line is busy and stops.
    ++redialTick_;
    c_.btnDialEntry.caption =
        text(dialtext::RedialPrefix) + std::to_string(RedialSeconds - redialTick_);
    if (redialTick_ < RedialSeconds) {
        return;
    }
    c_.RedialTimer.enabled = false;
    redialTick_ = 0;
    ++redialCount_;
    c_.btnDialEntry.caption = text(dialtext::Connect);
    btnDialEntryClick();
    // The count is logged after btnDialEntryClick because that call empties the log.
    log(text(dialtext::TimesOfRedialing) + std::to_string(redialCount_), false);
}

void TDial::ResetRedial() {
    c_.btnDialEntry.caption = text(dialtext::Connect);
    c_.RedialTimer.enabled = false;
    redialCount_ = 0;
    redialTick_ = 0;
}

void TDial::btnHangupClick() {
    // Without a handle there is nothing to hang up. A failed hang-up is logged, but the controls
    // still return to idle.
    if (conn_.ConnHandle.none()) {
        return;
    }
    if (ras_.hangUp(conn_.ConnHandle) != ras::Success) {
        log(text(dialtext::CannotHangUp), true);
    }
    showDialling(false);
    log(text(dialtext::DisconnectionOccurred), false);
    c_.ActiveTimer.enabled = true;
    if (host_.TrayInUse()) {
        host_.SetTrayPicture(TrayPicture::Offline);
    }
}

// While dialling only Hang up and Cancel act; otherwise everything but Hang up does.
void TDial::showDialling(bool dialling) {
    c_.btnHangup.enabled = dialling;
    c_.lstentries.enabled = !dialling;
    c_.txtUserName.enabled = !dialling;
    c_.txtPassword.enabled = !dialling;
    c_.btnDialEntry.enabled = !dialling;
    c_.btnRefresh.enabled = !dialling;
    c_.btnExit.caption = text(dialling ? dialtext::Cancel : dialtext::Exit);
}

void TDial::btnExitClick() {
    // Cancel is shown only while dialling, so Exit hangs up then.
    if (c_.btnExit.caption == dialtext::Cancel) {
        log(text(dialtext::CancelReceived), false);
        btnHangupClick();
        return;
    }
    // The box is disabled here only after a connection came up, and onDialState cleared it then.
    if (c_.txtPassword.enabled) {
        setPassword("");
    }
    ResetRedial();
    hideTaskbarButtonIfAlone();
    hideWindow();
}

void TDial::btnRefreshClick() {
    // ListPhoneBookEntries appends, so the list is emptied first.
    c_.lstentries.items.clear();
    c_.lstentries.itemIndex = -1;
    ListPhoneBookEntries();
    GetParams();
    host_.Get_Adapters_To_List();
}

void TDial::hideWindow() {
    c_.Minimized = true;
    c_.Showing = false;
}

void TDial::hideTaskbarButtonIfAlone() {
    if (host_.TrayInUse() && !host_.MainWindowShowing()) {
        host_.Taskbar_Icon(false);
    }
}

void TDial::log(std::string line, bool scroll) {
    c_.lstErrMsg.lines.push_back(std::move(line));
    if (scroll) {
        // scrolledTo is the newest line's index, for example 0 after the first scrolled line.
        c_.lstErrMsg.scrolledTo = static_cast<int>(c_.lstErrMsg.lines.size()) - 1;
    }
}

}  // namespace kestro
