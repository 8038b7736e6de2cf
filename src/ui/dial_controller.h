#pragma once
// What of the dial-up window runs while the window is not there: the connection watch and the
// redial count-down (the ActiveTimer and the RedialTimer), the dial's notices, and the running
// of each model event with the refresh that follows it. The window itself is built the first
// time it is needed, when the model shows it or "Dial" or "Dial Up" asks for it: a program that
// lives in the tray may never build it.

#include <QIcon>
#include <QObject>
#include <functional>
#include <memory>

#include "core/dialup/dial_model.h"

class QTimer;

namespace kestro::ui {

class DialWindow;
class MainWindow;

class DialController final : public QObject {
    Q_OBJECT

  public:
    // When the window is built: when it is first needed (the program's way) or at once.
    enum class WindowBuild { WhenFirstNeeded, Now };

    explicit DialController(DialModel& dial, WindowBuild build = WindowBuild::WhenFirstNeeded);
    ~DialController() override;
    DialController(const DialController&) = delete;
    DialController& operator=(const DialController&) = delete;

    // After the model's start: starts the timers the model has on and shows its state.
    void start();
    // Runs the timers the model has on and, once the window is needed, shows the model's state
    // in it (building it the first time).
    void refresh();
    // "Dial" or "Dial Up" asked for the window: it comes to the front when the model shows it.
    void bringToFront();
    // The program ends: the timers stop and nothing more is handled.
    void end();

    // A second of the connection watch and of the redial count-down: what the ActiveTimer and
    // RedialTimer run (tests call them instead of waiting a second).
    void watchTick();
    void redialTick();
    // The dial-up service tells of connection changes: while the window is hidden the watch
    // runs when told (networkChanged) instead of every second.
    void watchOnNotices(bool on);
    void networkChanged();

    // Runs one event of the model, then shows its outcome; nothing once the program has ended.
    void handle(const std::function<void()>& event);

    // The window, or null while it has not been needed.
    DialWindow* window() const { return window_.get(); }
    // The icon the window carries, now or once it is built.
    void setWindowIcon(const QIcon& icon);

  signals:
    // An event of the dial-up model has been handled; the main window shows its share.
    void changed();

  private:
    QTimer* buildTimer(const char* name, void (DialController::*tick)());
    void buildWindow();
    void refreshTimers();

    DialModel& dial_;
    QTimer* ActiveTimer;
    QTimer* RedialTimer;
    std::unique_ptr<DialWindow> window_;
    QIcon windowIcon_;
    bool ended_ = false;
    bool watchOnNotices_ = false;
};

// Wires the dial-up side to the main window: each refreshes the other's share after its
// events, "Dial" brings the dial-up window to the front, and the end of the program stops it.
void attachDialWindow(MainWindow& main, DialController& dial);

}  // namespace kestro::ui
