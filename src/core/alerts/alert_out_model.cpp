/*
 * Holds the state of one alert window and advances it on each timer tick. Each tick gives the
 * window its numbered caption, decides whether it asks to be raised on top, and counts down to an
 * automatic close. While a reminder is pending, the tick also counts clock minutes and shows the
 * window again with the alert sound. OK either closes the window or, with a reminder of one or
 * more minutes, hides it and starts that countdown. Once the window is closed, ticks and OK do
 * nothing.
 */
#include "core/alerts/alert_out_model.h"

#include <algorithm>

#include "core/alerts/alert_texts.h"
#include "core/settings/program_title.h"

namespace kestro {

AlertOutModel::AlertOutModel(int windowNumber, const Clock& clock, AlertSound& sound)
    : clock_(clock), sound_(sound), caption_(alerts::kAlertFirstCaption) {
    state_.WindowNumber = windowNumber;
    state_.TicksToClose = kTicksBeforeAutoClose;
}

std::string_view AlertOutModel::programNameLabel() const {
    return kProgramCaption;
}

void AlertOutModel::TimerTick(bool isActiveWindow) {
    // Reset on every tick, so a request to be on top lasts only for the tick that made it.
    reassertTopmost_ = false;
    if (closed_) {
        return;
    }
    caption_ = std::string(alerts::kAlertCaptionPrefix) + std::to_string(state_.WindowNumber);
    keepOnTop(isActiveWindow);
    countAutoClose();
    if (!closed_ && state_.RemindAgain) {
        countDownReminder();
    }
}

void AlertOutModel::keepOnTop(bool isActiveWindow) {
    // Once focus is lost, the window stops asking to be on top until a fired reminder clears
    // LostFocus.
    if (state_.LostFocus) {
        return;
    }
    if (!isActiveWindow) {
        state_.LostFocus = true;
    }
    // Putting a hidden window on top would not show it, so only a shown one asks for it.
    reassertTopmost_ = visible_;
}

void AlertOutModel::countAutoClose() {
    if (!state_.AutoClose) {
        return;
    }
    // Starting from kTicksBeforeAutoClose, the window closes on the tick that brings the count to
    // zero or below, and any pending reminder is dropped.
    --state_.TicksToClose;
    if (state_.TicksToClose <= 0) {
        state_.RemindAgain = false;
        Close();
    }
}

void AlertOutModel::countDownReminder() {
    // The countdown counts changes of the clock's minute, not ticks. A CountDown of 3 set at 10:05
    // drops to 2, 1 and 0 at 10:06, 10:07 and 10:08, and the window shows again at 10:08.
    state_.CurMin = clock_.now().minute;
    if (state_.CurMin != state_.OldMin) {
        --state_.CountDown;
        state_.OldMin = state_.CurMin;
    }
    if (state_.CountDown > 0) {
        return;
    }
    // Settled before the sound, so a tick that runs while a sound warning shows finds nothing
    // left to remind.
    visible_ = true;
    spinEdit1_ = 0;
    state_.LostFocus = false;
    state_.RemindAgain = false;
    sound_.PlaySound(std::string(alerts::kAlertSoundName));
}

void AlertOutModel::btnOKClick() {
    if (closed_) {
        return;
    }
    // A reminder of 0 minutes closes the window. This is also the value after a reminder has
    // fired, because spinEdit1_ is reset there.
    if (spinEdit1_ < 1) {
        state_.RemindAgain = false;
        Close();
        return;
    }
    visible_ = false;
    state_.OldMin = clock_.now().minute;
    state_.CountDown = spinEdit1_;
    state_.RemindAgain = true;
}

void AlertOutModel::SpinEdit1Change(int minutes) {
    // Values outside 0..kMaxReminderMinutes are clamped, and touching the box also stops the
    // window asking to be on top.
    spinEdit1_ = std::clamp(minutes, 0, kMaxReminderMinutes);
    state_.LostFocus = true;
}

void AlertOutModel::FormResize(bool normalState) {
    // Only a return to normal size after an earlier resize counts; the first call just marks
    // Resized.
    if (normalState && state_.Resized) {
        state_.LostFocus = true;
        stayOnTop_ = false;
    }
    state_.Resized = true;
}

void AlertOutModel::Close() {
    closed_ = true;
    visible_ = false;
}

}  // namespace kestro
