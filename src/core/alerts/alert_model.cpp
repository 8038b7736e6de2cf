/*
 * Holds the state of one alert pop-up and moves it on at each tick of the window's timer. Each
 * tick handles three things: putting the window on top while the user stays with it, the
 * eight-tick auto close, and the count-down of clock minutes that plays the alert sound when it
 * reaches zero. acknowledge() either closes the alert or hides it and starts the count-down from
 * reminderMinutes_. After close(), ticks and acknowledgements do nothing.
 */
#include "core/alerts/alert_model.h"

#include <algorithm>

#include "core/alerts/alert_texts.h"
#include "core/settings/program_title.h"

namespace kestro {

AlertModel::AlertModel(int windowNumber, const Clock& clock, AlertSound& sound)
    : clock_(clock), sound_(sound), caption_(alerts::kAlertFirstCaption) {
    state_.windowNumber = windowNumber;
    state_.ticksToClose = kTicksBeforeAutoClose;
}

std::string_view AlertModel::programNameLabel() const {
    return kProgramCaption;
}

void AlertModel::timerTick(bool isActiveWindow) {
    // Cleared first, so a tick on a closed alert, or on one that has lost focus, never asks to be
    // put on top.
    reassertTopmost_ = false;
    if (closed_) {
        return;
    }
    // The first caption lasts until the first tick, which switches to the prefix plus the window
    // number.
    caption_ = std::string(alerts::kAlertCaptionPrefix) + std::to_string(state_.windowNumber);
    keepOnTop(isActiveWindow);
    countAutoClose();
    // Skipped when the auto close has just closed the alert.
    if (!closed_ && state_.remindAgain) {
        countDownReminder();
    }
}

void AlertModel::keepOnTop(bool isActiveWindow) {
    if (state_.lostFocus) {
        return;
    }
    if (!isActiveWindow) {
        state_.lostFocus = true;
    }
    // Putting a hidden window on top would not show it, so only a shown one asks for it.
    reassertTopmost_ = visible_;
}

void AlertModel::countAutoClose() {
    if (!state_.autoClose) {
        return;
    }
    --state_.ticksToClose;
    if (state_.ticksToClose <= 0) {
        state_.remindAgain = false;
        close();
    }
}

void AlertModel::countDownReminder() {
    state_.currentMinute = clock_.now().minute;
    // Counts changes of the clock minute, not elapsed minutes. With lastSeenMinute 59 and a
    // reminder of 1, the first tick that reads minute 0 brings countDown to 0, even if only
    // seconds have passed.
    if (state_.currentMinute != state_.lastSeenMinute) {
        --state_.countDown;
        state_.lastSeenMinute = state_.currentMinute;
    }
    if (state_.countDown > 0) {
        return;
    }
    // Settled before the sound, so a tick that runs while a sound warning shows finds nothing
    // left to remind.
    visible_ = true;
    reminderMinutes_ = 0;
    state_.lostFocus = false;
    state_.remindAgain = false;
    sound_.play(std::string(alerts::kAlertSoundName));
}

void AlertModel::acknowledge() {
    if (closed_) {
        return;
    }
    if (reminderMinutes_ < 1) {
        state_.remindAgain = false;
        close();
        return;
    }
    visible_ = false;
    state_.lastSeenMinute = clock_.now().minute;
    state_.countDown = reminderMinutes_;
    state_.remindAgain = true;
}

void AlertModel::setReminderMinutes(int minutes) {
    // A value of 150 is stored as 99. Touching the box also stops the window from being put on
    // top.
    reminderMinutes_ = std::clamp(minutes, 0, kMaxReminderMinutes);
    state_.lostFocus = true;
}

void AlertModel::windowResized(bool normalState) {
    if (normalState && state_.resized) {
        state_.lostFocus = true;
        stayOnTop_ = false;
    }
    state_.resized = true;
}

void AlertModel::close() {
    closed_ = true;
    visible_ = false;
}

}  // namespace kestro
