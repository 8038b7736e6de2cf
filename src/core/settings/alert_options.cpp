#include "core/settings/alert_options.h"

#include <algorithm>

#include "core/text/stored_texts.h"

namespace kestro {

AlertOptions::AlertOptions(Settings& settings) : settings_(settings) {
    bindWriteBack(chkSixtyMinsToAlert, Setting::CheckSixtyMinsToAlert);
    bindWriteBack(chkAutoClose_60MinsForm, Setting::CheckAutoClose60MinsForm);
    bindWriteBack(chkAfterDisconnection, Setting::CheckAfterDisconnection);
    bindWriteBack(chkAlertNoSound, Setting::CheckAlertNoSound);
}

void AlertOptions::bindWriteBack(CheckBox& box, Setting setting) {
    box.onChange([this, &box, setting] { settings_.writeFlag(setting, box.checked()); });
}

std::string AlertOptions::cbAlertPosText() const {
    return cbAlertPos ? std::string(kAlertPositions[static_cast<std::size_t>(*cbAlertPos)])
                      : std::string();
}

void AlertOptions::cbAlertPosChoose(int item) {
    if (item < 0 || item >= static_cast<int>(kAlertPositions.size())) {
        return;
    }
    cbAlertPos = item;
    storePosition();
}

void AlertOptions::cbAlertPosEnter() {
    storePosition();
}

void AlertOptions::storePosition() {
    const std::string text = cbAlertPosText();
    if (!text.empty()) {
        settings_.write(Setting::ComboBoxAlertPos, text);
    }
}

void AlertOptions::seAlertMinChange(int minutes) {
    const int kept = std::clamp(minutes, kAlertMinutesMin, kAlertMinutesMax);
    if (kept == seAlertMin) {
        return;
    }
    seAlertMin = kept;
    TimedAlertSet = false;
    lblAlertStatus = texts::decode(texts::AlertMinutesChangedStatus);
}

void AlertOptions::SaveKeepAlertSet() {
    settings_.writeFlag(Setting::CheckKeepAlertSet, chkKeepAlertSet.checked());
}

void AlertOptions::load() {
    if (settings_.flag(Setting::CheckKeepAlertSet)) {
        chkKeepAlertSet.setChecked(true);
        // A minutes text that is no number leaves the box and the timed alert as they are.
        const std::string stored = settings_.stored(Setting::SpinEdAlertMin);
        const auto minutes = numberOf(settingValue(Setting::SpinEdAlertMin), stored);
        if (!stored.empty() && minutes) {
            seAlertMinChange(*minutes);
            TimedAlertSet = true;
        }
    }
    chkSixtyMinsToAlert.setChecked(settings_.flag(Setting::CheckSixtyMinsToAlert));
    chkAutoClose_60MinsForm.setChecked(settings_.flag(Setting::CheckAutoClose60MinsForm));
    chkAfterDisconnection.setChecked(settings_.flag(Setting::CheckAfterDisconnection));
    if (const std::string position = settings_.stored(Setting::ComboBoxAlertPos);
        !position.empty()) {
        cbAlertPos = alertPositionItem(position);
    }
    chkAlertNoSound.setChecked(settings_.flag(Setting::CheckAlertNoSound));
}

}  // namespace kestro
