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
    explicit AlertOptions(Settings& settings);

    CheckBox alertEveryHour;
    CheckBox autoCloseAlert;
    CheckBox alertAfterDisconnection;
    CheckBox silentAlert;
    CheckBox keepTimedAlert;  // stored on mouse-up or key-up only (saveKeepTimedAlert)
    // "Also show alerts as desktop notifications": the hourly alert and the warnings also go
    // to the desktop's notification service. Off until the user ticks it.
    CheckBox desktopNotifications;

    // The Position box: the index of the chosen item of kAlertPositions, or none.
    std::optional<int> position = kDesignedAlertPosition;
    std::string positionText() const;
    void choosePosition(int item);  // the user picks an item
    void positionEntered();         // Enter pressed in the box

    int timedAlertMinutes = 0;
    bool timedAlertSet = false;
    std::string timedAlertStatus;
    void setTimedAlertMinutes(int minutes);  // the minutes set the way a user would
    void saveKeepTimedAlert();

    // Reads the stored alert options into the boxes, in the order of the start-up load.
    void load();

  private:
    void bindWriteBack(CheckBox& box, Setting setting);
    void storePosition();

    Settings& settings_;
};

}  // namespace kestro
