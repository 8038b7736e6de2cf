#pragma once
// What the dial-up window asks of the main window: the tray flag and picture, the task-bar
// button, the Stop state with a tick of its own, the adapter list, and the ticks of the
// phone-book check list. The main window's model implements it.

#include <string>
#include <vector>

#include "core/windows/tray_pictures.h"

namespace kestro {

struct PhoneBookCheck {
    std::string text;
    bool checked = false;
};

class DialupHost {
  public:
    virtual ~DialupHost() = default;

    virtual bool trayInUse() const = 0;
    virtual bool mainWindowShowing() const = 0;
    // Shows or hides the program's task-bar button.
    virtual void showTaskbarButton(bool show) = 0;
    // Sets the tray icon's picture (a TrayPicture).
    virtual void setTrayPicture(int index) = 0;

    // The Stop button is down: the main timer is off.
    virtual bool trackingDisabled() const = 0;
    // One tick of the tick engine, run at once.
    virtual void tick() = 0;

    // Rebuilds the adapter list (it includes the phone-book entry names).
    virtual void rebuildAdapterList() = 0;

    // The items of the phone-book check list, in order.
    virtual std::vector<PhoneBookCheck> phoneBookChecks() const = 0;
};

}  // namespace kestro
