// The connection watch of the dial-up window: once a second it lists the connections the
// system reports and keeps the window, the tray's disconnect item and the connection state in
// step with them.

#include <string>
#include <vector>

#include "core/dialup/dial_window.h"
#include "core/dialup/ras_texts.h"

namespace kestro {

void TDial::ActiveTimerTimer() {
    if (c_.ActiveTimer.enabled) {
        WatchConnections();
    }
}

void TDial::WatchConnections() {
    RasResult<std::vector<RasConnection>> listed = ras_.enumConnections();
    if (!listed.ok()) {
        c_.lblStatus = std::string(dialtext::CannotRetrieveConnections);
        return;
    }
    if (listed.value.empty()) {
        if (conn_.WasConnected) {
            ConnectionEnded();
        }
        ResetNotConnected();
        return;
    }
    for (const RasConnection& connection : listed.value) {
        watchOne(connection);
    }
}

// A status the service cannot give says nothing about the connection: its state and the
// status label stay as they were rather than being read as a state.
void TDial::watchOne(const RasConnection& connection) {
    conn_.CurEntryName = connection.entryName;
    conn_.ConnHandle = connection.handle;
    RasResult<RasConnectStatus> status = ras_.getConnectStatus(connection.handle);
    if (status.ok()) {
        c_.lblStatus = GetStateText(status.value.state, status.value.error);
        if (status.value.error == ras::Success && status.value.state == ras::Connected) {
            connectionSeenUp();
        } else {
            conn_.CheckedPhoneBookOn = false;
            conn_.RasConnected = false;
            if (conn_.WasConnected) {
                ConnectionEnded();
            }
        }
    }
    c_.btnDialEntry.enabled = false;
    c_.btnRefresh.enabled = false;
    c_.btnHangup.enabled = true;
}

void TDial::connectionSeenUp() {
    if (!conn_.RasConnected) {
        if (host_.TrayInUse()) {
            trayMenu_.Create_Dynamical_DisconnectMenu(DisconnectCaption(conn_.CurEntryName));
        }
        IsThis_DialedPhoneBook_Needed_TimerOn();
        if (c_.Showing) {
            hideWindow();
        }
        hideTaskbarButtonIfAlone();
    }
    conn_.RasConnected = true;
    conn_.WasConnected = true;
}

std::string TDial::GetStateText(RasState state, RasCode error) {
    if (error == ras::Success) {
        return RasStateText(state);
    }
    std::string errorText = RasErrorText(ras_, error);
    if (ErrorHangsUp(error)) {
        btnHangupClick();
    }
    return errorText;
}

// The end is marked handled first: the main tick run here may open a box, and a watch tick
// inside that box must not end the same connection again. The disconnect item goes with the
// connection also while the tray is off, so that it never outlives it.
void TDial::ConnectionEnded() {
    conn_.WasConnected = false;
    trayMenu_.Free_Dynamical_DisconnectMenu();
    if (host_.StopButtonDown()) {
        conn_.RasConnected = false;
        host_.MainTimerTimer();
    }
}

void TDial::ResetNotConnected() {
    c_.lblStatus = std::string(dialtext::NotConnected);
    showDialling(false);
    conn_.RasConnected = false;
    conn_.CurEntryName.clear();
}

void TDial::IsThis_DialedPhoneBook_Needed_TimerOn() {
    conn_.CheckedPhoneBookOn = false;
    for (const PhoneBookCheck& item : host_.PhoneBookChecks()) {
        if (item.checked && item.text == conn_.CurEntryName) {
            conn_.CheckedPhoneBookOn = true;
            return;
        }
    }
}

void TDial::DisconnectMenuOnClick() {
    btnHangupClick();
    trayMenu_.Free_Dynamical_DisconnectMenu();
}

}  // namespace kestro
