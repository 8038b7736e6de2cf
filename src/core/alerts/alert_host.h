#pragma once
// What the alerts ask of the program's windows: making a window for each new alert or warning
// model, and the application's task-bar button.

#include <memory>

#include "core/alerts/alert_placement.h"

namespace kestro {

class AlertModel;
class WarningModel;

class AlertWindowHost {
  public:
    virtual ~AlertWindowHost() = default;
    // Makes the window of a new alert: brings it to the foreground, places it at the start of
    // slideInFor(corner, the screen's work area, the window's size), shows it and slides it in
    // with a timer. The window keeps the model alive while it exists.
    virtual void showAlert(std::shared_ptr<AlertModel> alert, AlertCorner corner) = 0;
    // Makes the window of a new warning, centred on the screen, and shows it; puts it on top of
    // the topmost windows when warning->bringToTopOnShow().
    virtual void showWarning(std::shared_ptr<WarningModel> warning) = 0;
};

class ApplicationWindow {
  public:
    virtual ~ApplicationWindow() = default;
    // Restores the application window, so that its task-bar button shows again.
    virtual void restore() = 0;
    // Hides the application window's task-bar button.
    virtual void hideTaskBarButton() = 0;
    virtual bool trayInUse() const = 0;
    // The main window or the dial-up window is showing.
    virtual bool mainOrDialWindowShowing() const = 0;
};

}  // namespace kestro
