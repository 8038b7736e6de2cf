#pragma once
// One alert window: a borderless stay-on-top pop-up with a message. While the user stays with
// it, every tick of its 800 ms timer puts it on top again; it can close itself after eight
// ticks, and OK with a number of minutes hides it until that many changes of the clock minute
// have passed ("Remind me"). The window copies what it shows from here after every call.

#include <string>
#include <string_view>

#include "core/alerts/alert_sound.h"
#include "core/ports/clock.h"

namespace kestro {

struct AlertState {
    int windowNumber = 0;    // alert windows with a numbered caption when this one was created
    bool lostFocus = false;  // while false, every tick puts the window on top again
    bool autoClose = false;
    int ticksToClose = 8;      // ticks left before an auto close
    bool remindAgain = false;  // hidden, counting down to the reminder
    int countDown = 0;         // clock-minute changes left before the reminder
    int lastSeenMinute = 0;    // clock minute last seen by the count-down
    int currentMinute = 0;     // clock minute read at the current tick
    bool resized = false;      // the window has sized itself once
};

class AlertModel {
  public:
    static constexpr int kTimerIntervalMs = 800;
    static constexpr int kTicksBeforeAutoClose = 8;
    static constexpr int kMaxReminderMinutes = 99;

    AlertModel(int windowNumber, const Clock& clock, AlertSound& sound);

    // Set by the creator before it shows the window.
    void setMessage(std::string text) { message_ = std::move(text); }
    void setAutoClose(bool on) { state_.autoClose = on; }
    void hideReminderControls() { reminderControlsVisible_ = false; }
    void show() { visible_ = true; }

    // The window's timer, told whether the window is the active window.
    void timerTick(bool isActiveWindow);
    void acknowledge();
    // The user changed the minutes box.
    void setReminderMinutes(int minutes);
    // The window was resized; normalState: neither minimised nor maximised.
    void windowResized(bool normalState);
    // Closing by OK, by the auto close or by the system: the timer stops, the window goes.
    void close();

    const std::string& caption() const { return caption_; }
    const std::string& message() const { return message_; }
    std::string_view programNameLabel() const;
    int reminderMinutes() const { return reminderMinutes_; }
    bool reminderControlsVisible() const { return reminderControlsVisible_; }
    bool visible() const { return visible_; }
    bool closed() const { return closed_; }
    bool timerEnabled() const { return !closed_; }
    // False once the user resized the window: it is then an ordinary window.
    bool stayOnTop() const { return stayOnTop_; }
    // The last tick asked to put the (shown) window on top of the topmost windows again.
    bool reassertTopmost() const { return reassertTopmost_; }
    const AlertState& state() const { return state_; }

  private:
    void keepOnTop(bool isActiveWindow);
    void countAutoClose();
    void countDownReminder();

    const Clock& clock_;
    AlertSound& sound_;
    AlertState state_;
    std::string caption_;
    std::string message_;
    int reminderMinutes_ = 0;
    bool reminderControlsVisible_ = true;
    bool visible_ = false;
    bool closed_ = false;
    bool stayOnTop_ = true;
    bool reassertTopmost_ = false;
};

}  // namespace kestro
