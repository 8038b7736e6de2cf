/*
 * Keeps the dial-up window's state in c_ and acts on each window event: listing entries, loading
 * stored user names, dialling, handling notices, counting down redials and hanging up. A dial's
 * progress comes back through notices_, tagged with dialNumber_, so a notice from a replaced dial
 * is ignored. The Exit button's caption also acts as the dialling flag that exitClicked reads.
 */
#include "core/dialup/dial_model.h"

#include <utility>

#include "core/dialup/ras_texts.h"

namespace kestro {

namespace {

// Overwrites a secret before its memory is given back.
void wipe(std::string& secret) {
    // Writing through a volatile pointer keeps these zeroing stores from being dropped as dead
    // stores before the string is cleared.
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

DialModel::DialModel(RasService& ras, Dialogs& dialogs, DialupHost& host, TrayMenu& trayMenu)
    : ras_(ras), dialogs_(dialogs), host_(host), trayMenu_(trayMenu) {}

void DialModel::start() {
    // The order matters: loadParams needs the selection that listPhoneBookEntries sets.
    c_.status.clear();
    conn_.handle = {};
    listPhoneBookEntries();
    loadParams();
}

void DialModel::show() {
    c_.minimized = false;
    c_.showing = true;
    shown();
}

void DialModel::shown() {
    host_.showTaskbarButton(true);
}

void DialModel::listPhoneBookEntries() {
    // The boxes are emptied through their change handlers, so the old password is wiped and redial
    // state is reset.
    setUserName("");
    setPassword("");
    RasResult<std::vector<std::string>> entries = ras_.enumEntries();
    if (!entries.ok()) {
        log(text(dialtext::CannotRetrieveEntries), false);
        log(text(dialtext::ErrorPrefix) + rasErrorText(ras_, entries.error), true);
        return;
    }
    // Names are appended to the list; refresh empties it first. The first name is selected only
    // when there is at least one.
    for (std::string& name : entries.value) {
        c_.entries.items.push_back(std::move(name));
    }
    if (!c_.entries.items.empty()) {
        c_.entries.itemIndex = 0;
    }
}

void DialModel::loadParams() {
    if (!c_.entries.hasSelection()) {
        return;
    }
    RasResult<StoredDialParams> stored = ras_.getEntryDialParams(c_.entries.selected());
    if (!stored.ok()) {
        log(text(dialtext::ErrorPrefix) + rasErrorText(ras_, stored.error), true);
        return;
    }
    setUserName(stored.value.userName);
    // The box is cleared first so an entry with no saved password never keeps the previous entry's
    // password. The stored copy is wiped in both cases.
    setPassword("");
    if (stored.value.passwordSaved) {
        setPassword(stored.value.password);
    }
    wipe(stored.value.password);
}

void DialModel::chooseEntry(int index) {
    // This only moves the selection; the entry's values load on the click event that follows.
    c_.entries.itemIndex = index;
    resetRedial();
}

void DialModel::entryClicked() {
    loadParams();
}

void DialModel::userNameEdited(const std::string& newText) {
    c_.userName.text = newText;
    if (c_.entries.hasSelection()) {
        resetRedial();
        // Connect is enabled only when an entry is chosen and the user name is not empty. It
        // starts disabled in DialControls.
        c_.dialButton.enabled = !newText.empty();
    }
}

void DialModel::passwordEdited(const std::string& newText) {
    // The previous text is moved into old and zeroed there before it is released.
    std::string old = std::exchange(c_.password.text, newText);
    wipe(old);
    resetRedial();
}

bool DialModel::passwordKeyTyped(char key) {
    if (key != '\r' || c_.password.text.empty()) {
        return false;
    }
    dialChosenEntry();
    return true;
}

// Changes made by the program raise the box's change event, as the user's do.
void DialModel::setUserName(const std::string& newText) {
    if (c_.userName.text != newText) {
        userNameEdited(newText);
    }
}

void DialModel::setPassword(const std::string& newText) {
    if (c_.password.text != newText) {
        passwordEdited(newText);
    }
}

void DialModel::dialPressed() {
    resetRedial();
}

void DialModel::dialChosenEntry() {
    // Both timers stop before the checks, so a dial refused for no entry or no password leaves the
    // watch timer off.
    c_.watchTimer.enabled = false;
    c_.redialTimer.enabled = false;
    c_.status.clear();
    c_.log = {};
    if (!c_.entries.hasSelection()) {
        dialogs_.beep();
        dialogs_.showError(text(dialtext::NoEntry));
        return;
    }
    if (c_.password.text.empty()) {
        dialogs_.beep();
        dialogs_.showError(text(dialtext::EnterPassword));
        return;
    }
    RasDialParams params{c_.entries.selected(), c_.userName.text, c_.password.text};
    conn_.handle = {};
    // The new number goes into this dial's notifier; handleNotice then drops anything still queued
    // from earlier dials.
    ++dialNumber_;
    RasResult<RasHandle> started = ras_.dial(params, notices_.notifierFor(dialNumber_));
    wipe(params.password);
    // The handle is kept even when the dial failed, so onDialFailedAtOnce can hang up a connection
    // the service opened anyway.
    conn_.handle = started.value;
    saveDialParams();
    showDialling(true);
    if (!started.ok()) {
        onDialFailedAtOnce(started.error, started.value);
    }
}

// A dial refused at once leaves nothing to wait for: the window goes back to not connected
// (hanging up whatever connection the service made) instead of waiting for a hang-up that
// has no connection to act on.
void DialModel::onDialFailedAtOnce(RasCode error, RasHandle handle) {
    c_.status = rasErrorText(ras_, error);
    if (!handle.none()) {
        hangUp();
        return;
    }
    showDialling(false);
    // dialChosenEntry stopped the watch timer, and no hang-up will restart it on this path.
    c_.watchTimer.enabled = true;
}

void DialModel::saveDialParams() {
    ras_.setEntryDialParams({c_.entries.selected(), c_.userName.text, ""}, true);
}

void DialModel::handleDialNotices() {
    for (const DialNotice& notice : notices_.take()) {
        handleNotice(notice);
    }
}

void DialModel::handleNextDialNotice() {
    if (const std::optional<DialNotice> notice = notices_.takeOldest()) {
        handleNotice(*notice);
    }
}

void DialModel::handleNotice(const DialNotice& notice) {
    if (notice.dial != dialNumber_) {
        return;
    }
    if (notice.error != ras::Success) {
        lastDialError_ = notice.error;
        errorCodeChanged();
    } else {
        onDialState(notice.state);
    }
}

void DialModel::onDialState(RasState state) {
    c_.status = rasStateText(state);
    lastDialError_ = ras::Success;
    if (state == ras::ConnectDevice && host_.trayInUse()) {
        host_.setTrayPicture(TrayPicture::Connecting);
    }
    // On Connected the exit caption becomes Exit while the controls stay in the dialling set, so
    // exitClicked hides the window instead of cancelling.
    if (state != ras::Connected) {
        return;
    }
    hideTaskbarButtonIfAlone();
    redialCount_ = 0;
    setPassword("");
    c_.exitButton.caption = text(dialtext::Exit);
    c_.watchTimer.enabled = true;
    hideWindow();
}

void DialModel::errorCodeChanged() {
    const RasCode code = lastDialError_;
    c_.status = rasErrorText(ras_, code);
    // Codes above ras::LastCodeWithText only set the status. The hang-up runs before the redial
    // timer is armed, and one code may trigger both.
    if (code <= ras::LastCodeWithText) {
        log(c_.status + text(dialtext::ErrorCodeSuffix) + std::to_string(code), false);
    }
    if (errorHangsUp(code)) {
        hangUp();
    }
    if (errorRedials(code)) {
        c_.redialTimer.enabled = true;
    }
}

void DialModel::redialTick() {
    if (!c_.redialTimer.enabled) {
        return;
    }
    if (redialCount_ >= kMaxRedials) {
        c_.redialTimer.enabled = false;
        c_.dialButton.caption = text(dialtext::Connect);
        log(text(dialtext::LineStillBusy), false);
        redialCount_ = 0;
        redialTick_ = 0;
        return;
    }
    // With kRedialSeconds at 6, ticks 1 to 5 show Redial 5 down to Redial 1. Tick 6 dials again
    // and raises redialCount_. After the fifth redial, the next armed tick stops with the
    // busy-line message.
    ++redialTick_;
    c_.dialButton.caption =
        text(dialtext::RedialPrefix) + std::to_string(kRedialSeconds - redialTick_);
    if (redialTick_ < kRedialSeconds) {
        return;
    }
    c_.redialTimer.enabled = false;
    redialTick_ = 0;
    ++redialCount_;
    c_.dialButton.caption = text(dialtext::Connect);
    dialChosenEntry();
    // dialChosenEntry empties the log, so this line is logged after the dial.
    log(text(dialtext::TimesOfRedialing) + std::to_string(redialCount_), false);
}

void DialModel::resetRedial() {
    c_.dialButton.caption = text(dialtext::Connect);
    c_.redialTimer.enabled = false;
    redialCount_ = 0;
    redialTick_ = 0;
}

void DialModel::hangUp() {
    // A failed hang-up is logged, but the window still returns to the idle controls.
    if (conn_.handle.none()) {
        return;
    }
    if (ras_.hangUp(conn_.handle) != ras::Success) {
        log(text(dialtext::CannotHangUp), true);
    }
    showDialling(false);
    log(text(dialtext::DisconnectionOccurred), false);
    c_.watchTimer.enabled = true;
    if (host_.trayInUse()) {
        host_.setTrayPicture(TrayPicture::Offline);
    }
}

// While dialling only Hang up and Cancel act; otherwise everything but Hang up does.
void DialModel::showDialling(bool dialling) {
    c_.hangUpButton.enabled = dialling;
    c_.entries.enabled = !dialling;
    c_.userName.enabled = !dialling;
    c_.password.enabled = !dialling;
    c_.dialButton.enabled = !dialling;
    c_.refreshButton.enabled = !dialling;
    c_.exitButton.caption = text(dialling ? dialtext::Cancel : dialtext::Exit);
}

void DialModel::exitClicked() {
    // The Cancel caption means a dial is in progress, so Exit hangs up.
    if (c_.exitButton.caption == dialtext::Cancel) {
        log(text(dialtext::CancelReceived), false);
        hangUp();
        return;
    }
    // A disabled box here means onDialState saw Connected and has already cleared it.
    if (c_.password.enabled) {
        setPassword("");
    }
    resetRedial();
    hideTaskbarButtonIfAlone();
    hideWindow();
}

void DialModel::refresh() {
    c_.entries.items.clear();
    c_.entries.itemIndex = -1;
    listPhoneBookEntries();
    loadParams();
    host_.rebuildAdapterList();
}

void DialModel::hideWindow() {
    c_.minimized = true;
    c_.showing = false;
}

void DialModel::hideTaskbarButtonIfAlone() {
    if (host_.trayInUse() && !host_.mainWindowShowing()) {
        host_.showTaskbarButton(false);
    }
}

void DialModel::log(std::string line, bool scroll) {
    c_.log.lines.push_back(std::move(line));
    if (scroll) {
        // For example, logging a third line with scroll set sets scrolledTo to 2.
        c_.log.scrolledTo = static_cast<int>(c_.log.lines.size()) - 1;
    }
}

}  // namespace kestro
