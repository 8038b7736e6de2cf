/*
 * Keeps the alert options and the stored settings in step. The constructor ties five of the boxes
 * to their settings, so each change writes its flag at once; "Keep this setting" is written only
 * through saveKeepTimedAlert. The Position box stores its item's text when an item is chosen or
 * Enter is pressed. load reads the stored values back through the same setters a user's actions
 * use.
 */
#include "core/windows/alert_options.h"

#include <algorithm>

#include "core/text/stored_texts.h"

namespace kestro {

AlertOptions::AlertOptions(Settings& settings, bool noticesByDefault)
    : desktopNotifications_(noticesByDefault),  // the default is no choice: never written
      settings_(settings),
      noticesByDefault_(noticesByDefault) {
    bindWriteBack(alertEveryHour_, Setting::CheckSixtyMinsToAlert);
    bindWriteBack(autoCloseAlert_, Setting::CheckAutoClose60MinsForm);
    bindWriteBack(alertAfterDisconnection_, Setting::CheckAfterDisconnection);
    bindWriteBack(silentAlert_, Setting::CheckAlertNoSound);
    bindWriteBack(desktopNotifications_, Setting::CheckDesktopNotifications);
}

void AlertOptions::bindWriteBack(CheckBox& box, Setting setting) {
    // The box is read when it changes, so the stored flag is the box's new state.
    box.onChange([this, &box, setting] { settings_.writeFlag(setting, box.checked()); });
}

std::string AlertOptions::positionText() const {
    // With no item chosen the text is empty, and storePosition then writes nothing.
    return position_ ? std::string(kAlertPositions[static_cast<std::size_t>(*position_)])
                     : std::string();
}

void AlertOptions::choosePosition(int item) {
    // An index outside kAlertPositions is ignored, which leaves the earlier choice and its setting
    // unchanged.
    if (item < 0 || item >= static_cast<int>(kAlertPositions.size())) {
        return;
    }
    position_ = item;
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
    const int kept = std::clamp(minutes, kAlertMinutesMin, kAlertMinutesMax);
    // A value that is unchanged after clamping returns here, so any set timed alert and its status
    // stay as they are.
    if (kept == timedAlertMinutes_) {
        return;
    }
    timedAlertMinutes_ = kept;
    timedAlertSet_ = false;
    timedAlertStatus_ = texts::decode(texts::AlertMinutesChangedStatus);
}

void AlertOptions::saveKeepTimedAlert() {
    settings_.writeFlag(Setting::CheckKeepAlertSet, keepTimedAlert_.checked());
}

void AlertOptions::tellTimedAlertState() {
    timedAlertStatus_ = timedAlertSet_ ? texts::decode(texts::TimedAlertSetStatus)
                                       : texts::decode(texts::TimedAlertNotSetStatus);
}

void AlertOptions::load() {
    if (settings_.flag(Setting::CheckKeepAlertSet)) {
        keepTimedAlert_.setChecked(true);
        // A minutes text that is no number leaves the box and the timed alert as they are.
        const std::string stored = settings_.stored(Setting::SpinEdAlertMin);
        const auto minutes = numberOf(settingValue(Setting::SpinEdAlertMin), stored);
        // This goes through setTimedAlertMinutes, which clears timedAlertSet_, so the flag must be
        // set true after that call.
        if (!stored.empty() && minutes) {
            setTimedAlertMinutes(*minutes);
            timedAlertSet_ = true;
        }
    }
    alertEveryHour_.setChecked(settings_.flag(Setting::CheckSixtyMinsToAlert));
    autoCloseAlert_.setChecked(settings_.flag(Setting::CheckAutoClose60MinsForm));
    alertAfterDisconnection_.setChecked(settings_.flag(Setting::CheckAfterDisconnection));
    if (const std::string stored = settings_.stored(Setting::ComboBoxAlertPos); !stored.empty()) {
        // An empty stored text keeps kDesignedAlertPosition.
        position_ = alertPositionItem(stored);
    }
    silentAlert_.setChecked(settings_.flag(Setting::CheckAlertNoSound));
    // An empty stored value means the user never chose, so noticesByDefault_ applies.
    const bool chosen = !settings_.stored(Setting::CheckDesktopNotifications).empty();
    desktopNotifications_.setChecked(chosen ? settings_.flag(Setting::CheckDesktopNotifications)
                                            : noticesByDefault_);
}

}  // namespace kestro
