/*
 * Keeps the main window's alert options in step with the stored settings. The constructor ties
 * five of the boxes to their flags, so each real change writes its flag at once, while
 * keepTimedAlert is written only through saveKeepTimedAlert. The Position box's item index becomes
 * its text from kAlertPositions, and only a non-empty text is stored. load sets the boxes through
 * setChecked, so any bound box whose state changes writes its flag back.
 */
#include "core/settings/alert_options.h"

#include <algorithm>

#include "core/text/stored_texts.h"

namespace kestro {

AlertOptions::AlertOptions(Settings& settings) : settings_(settings) {
    bindWriteBack(alertEveryHour, Setting::CheckSixtyMinsToAlert);
    bindWriteBack(autoCloseAlert, Setting::CheckAutoClose60MinsForm);
    bindWriteBack(alertAfterDisconnection, Setting::CheckAfterDisconnection);
    bindWriteBack(silentAlert, Setting::CheckAlertNoSound);
    bindWriteBack(desktopNotifications, Setting::CheckDesktopNotifications);
}

void AlertOptions::bindWriteBack(CheckBox& box, Setting setting) {
    // setChecked with an unchanged state runs no handler, so nothing is written unless the box
    // really changes.
    box.onChange([this, &box, setting] { settings_.writeFlag(setting, box.checked()); });
}

std::string AlertOptions::positionText() const {
    // With no chosen item the text is empty, and storePosition then stores nothing.
    return position ? std::string(kAlertPositions[static_cast<std::size_t>(*position)])
                    : std::string();
}

void AlertOptions::choosePosition(int item) {
    // An index outside the list, such as -1, leaves both the position and the stored text as they
    // are.
    if (item < 0 || item >= static_cast<int>(kAlertPositions.size())) {
        return;
    }
    position = item;
    storePosition();
}

void AlertOptions::positionEntered() {
    storePosition();
}

void AlertOptions::storePosition() {
    const std::string text = positionText();
    if (!text.empty()) {
        settings_.write(Setting::ComboBoxAlertPos, text);
    }
}

void AlertOptions::setTimedAlertMinutes(int minutes) {
    // A value outside the range is moved to its nearest end, and an unchanged value leaves
    // timedAlertSet and the status untouched.
    const int kept = std::clamp(minutes, kAlertMinutesMin, kAlertMinutesMax);
    if (kept == timedAlertMinutes) {
        return;
    }
    timedAlertMinutes = kept;
    timedAlertSet = false;
    timedAlertStatus = texts::decode(texts::AlertMinutesChangedStatus);
}

void AlertOptions::saveKeepTimedAlert() {
    settings_.writeFlag(Setting::CheckKeepAlertSet, keepTimedAlert.checked());
}

void AlertOptions::load() {
    // keepTimedAlert has no bound handler, so checking it here writes nothing back.
    if (settings_.flag(Setting::CheckKeepAlertSet)) {
        keepTimedAlert.setChecked(true);
        // A minutes text that is no number leaves the box and the timed alert as they are.
        const std::string stored = settings_.stored(Setting::SpinEdAlertMin);
        const auto minutes = numberOf(settingValue(Setting::SpinEdAlertMin), stored);
        if (!stored.empty() && minutes) {
            setTimedAlertMinutes(*minutes);
            // Setting the flag after setTimedAlertMinutes matters, because a changed value clears
            // it.
            timedAlertSet = true;
        }
    }
    alertEveryHour.setChecked(settings_.flag(Setting::CheckSixtyMinsToAlert));
    autoCloseAlert.setChecked(settings_.flag(Setting::CheckAutoClose60MinsForm));
    alertAfterDisconnection.setChecked(settings_.flag(Setting::CheckAfterDisconnection));
    if (const std::string stored = settings_.stored(Setting::ComboBoxAlertPos); !stored.empty()) {
        // An empty stored text keeps kDesignedAlertPosition.
        position = alertPositionItem(stored);
    }
    silentAlert.setChecked(settings_.flag(Setting::CheckAlertNoSound));
    desktopNotifications.setChecked(settings_.flag(Setting::CheckDesktopNotifications));
}

}  // namespace kestro
