// The connection watch of the dial-up window: once a second it lists the connections the
// system reports and keeps the window, the tray's disconnect item and the connection state in
// step with them.

#include <string>
#include <vector>

#include "core/dialup/dial_model.h"
#include "core/dialup/ras_texts.h"

namespace kestro {

void DialModel::watchTick() {
    if (c_.watchTimer.enabled) {
        watchConnections();
    }
}

void DialModel::watchConnections() {
    RasResult<std::vector<RasConnection>> listed = ras_.enumConnections();
    if (!listed.ok()) {
        c_.status = std::string(dialtext::CannotRetrieveConnections);
        return;
    }
    if (listed.value.empty()) {
        if (conn_.wasConnected) {
            connectionEnded();
        }
        resetNotConnected();
        return;
    }
    for (const RasConnection& connection : listed.value) {
        watchOne(connection);
    }
}

// A status the service cannot give says nothing about the connection: its state and the
// status label stay as they were rather than being read as a state.
void DialModel::watchOne(const RasConnection& connection) {
    conn_.entryName = connection.entryName;
    conn_.handle = connection.handle;
    RasResult<RasConnectStatus> status = ras_.getConnectStatus(connection.handle);
    if (status.ok()) {
        c_.status = stateText(status.value.state, status.value.error);
        if (status.value.error == ras::Success && status.value.state == ras::Connected) {
            connectionSeenUp();
        } else {
            conn_.entryRecorded = false;
            conn_.connected = false;
            if (conn_.wasConnected) {
                connectionEnded();
            }
        }
    }
    c_.dialButton.enabled = false;
    c_.refreshButton.enabled = false;
    c_.hangUpButton.enabled = true;
}

void DialModel::connectionSeenUp() {
    if (!conn_.connected) {
        if (host_.trayInUse()) {
            trayMenu_.addDisconnectItem(disconnectCaption(conn_.entryName));
        }
        checkConnectedEntryRecorded();
        if (c_.showing) {
            hideWindow();
        }
        hideTaskbarButtonIfAlone();
    }
    conn_.connected = true;
    conn_.wasConnected = true;
}

std::string DialModel::stateText(RasState state, RasCode error) {
    if (error == ras::Success) {
        return rasStateText(state);
    }
    std::string errorText = rasErrorText(ras_, error);
    if (errorHangsUp(error)) {
        hangUp();
    }
    return errorText;
}

// The end is marked handled first: the main tick run here may open a box, and a watch tick
// inside that box must not end the same connection again. The disconnect item goes with the
// connection also while the tray is off, so that it never outlives it.
void DialModel::connectionEnded() {
    conn_.wasConnected = false;
    trayMenu_.removeDisconnectItem();
    if (host_.trackingDisabled()) {
        conn_.connected = false;
        host_.tick();
    }
}

void DialModel::resetNotConnected() {
    c_.status = std::string(dialtext::NotConnected);
    showDialling(false);
    conn_.connected = false;
    conn_.entryName.clear();
}

void DialModel::checkConnectedEntryRecorded() {
    conn_.entryRecorded = false;
    for (const PhoneBookCheck& item : host_.phoneBookChecks()) {
        if (item.checked && item.text == conn_.entryName) {
            conn_.entryRecorded = true;
            return;
        }
    }
}

void DialModel::disconnectFromTray() {
    hangUp();
    trayMenu_.removeDisconnectItem();
}

}  // namespace kestro
