#pragma once
// The alert options of the main window: the boxes of the " Alert " group with their Position
// box, and the hidden "Alert" tab's minutes, "Keep this setting" and status. Every change the
// user makes is stored at once; loading sets them the way a user would. Beside them, whether
// the alerts also go to the desktop's notification service.

#include <optional>
#include <string>

#include "core/settings/check_box.h"
#include "core/settings/settings_access.h"

namespace kestro {

class AlertOptions {
  public:
    // `noticesByDefault`: desktop notifications are on while the user has not chosen.
    AlertOptions(Settings& settings, bool noticesByDefault = false);

    // The boxes, read and set the way a user ticks them; every change but "Keep this setting"
    // is stored at once ("Keep this setting" on mouse-up or key-up only: saveKeepTimedAlert).
    // "Also show alerts as desktop notifications": the hourly alert and the warnings also go
    // to the desktop's notification service. Off until the user ticks it.
    bool alertEveryHour() const { return alertEveryHour_.checked(); }
    bool autoCloseAlert() const { return autoCloseAlert_.checked(); }
    bool alertAfterDisconnection() const { return alertAfterDisconnection_.checked(); }
    bool silentAlert() const { return silentAlert_.checked(); }
    bool keepTimedAlert() const { return keepTimedAlert_.checked(); }
    bool desktopNotifications() const { return desktopNotifications_.checked(); }
    void setAlertEveryHour(bool on) { alertEveryHour_.setChecked(on); }
    void setAutoCloseAlert(bool on) { autoCloseAlert_.setChecked(on); }
    void setAlertAfterDisconnection(bool on) { alertAfterDisconnection_.setChecked(on); }
    void setSilentAlert(bool on) { silentAlert_.setChecked(on); }
    void setKeepTimedAlert(bool on) { keepTimedAlert_.setChecked(on); }
    void setDesktopNotifications(bool on) { desktopNotifications_.setChecked(on); }

    // The Position box: the index of the chosen item of kAlertPositions, or none.
    std::optional<int> position() const { return position_; }
    std::string positionText() const;
    void choosePosition(int item);  // the user picks an item
    void positionEntered();         // Enter pressed in the box

    int timedAlertMinutes() const { return timedAlertMinutes_; }
    bool timedAlertSet() const { return timedAlertSet_; }
    const std::string& timedAlertStatus() const { return timedAlertStatus_; }
    void setTimedAlertMinutes(int minutes);  // the minutes set the way a user would
    void saveKeepTimedAlert();
    // The status label tells whether a timed alert is set, as the tab shows it on opening.
    void tellTimedAlertState();

    // Reads the stored alert options into the boxes, in the order of the start-up load.
    void load();

  private:
    CheckBox alertEveryHour_;
    CheckBox autoCloseAlert_;
    CheckBox alertAfterDisconnection_;
    CheckBox silentAlert_;
    CheckBox keepTimedAlert_;
    CheckBox desktopNotifications_;
    std::optional<int> position_ = kDesignedAlertPosition;
    int timedAlertMinutes_ = 0;
    bool timedAlertSet_ = false;
    std::string timedAlertStatus_;

    void bindWriteBack(CheckBox& box, Setting setting);
    void storePosition();

    Settings& settings_;
    bool noticesByDefault_;
};

}  // namespace kestro
