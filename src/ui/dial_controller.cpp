/*
 * Keeps the dial-up model's timers, notices and window in step with it. Every model event goes
 * through handle: handle runs the event, refresh matches the timers and the window to the model's
 * controls, and changed then tells listeners. The two one-second timers and the notice waker both
 * feed events into handle. After end, handle drops events, and refresh no longer starts timers or
 * builds, shows or hides the window, though a window that already exists is still repainted.
 */
#include "ui/dial_controller.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "ui/dial_window.h"
#include "ui/main_window.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

constexpr int kTickMs = 1000;

// Starts or stops the timer only when its state must change. Calling start on an active QTimer
// restarts it and pushes its next timeout a full interval later, so a refresh every second would
// otherwise keep the watch from ever ticking.
void run(QTimer* timer, bool enabled) {
    if (timer->isActive() != enabled) {
        enabled ? timer->start() : timer->stop();
    }
}

}  // namespace

DialController::DialController(DialModel& dial, WindowBuild build) : dial_(dial) {
    ActiveTimer = buildTimer("ActiveTimer", &DialController::watchTick);
    RedialTimer = buildTimer("RedialTimer", &DialController::redialTick);
    // The dial notifier may call from the service's thread: the notices are handled on ours,
    // one for each wake-up, so that each state shows before the next, and not at all once the
    // controller is gone.
    dial_.setNoticeWaker([controller = QPointer<DialController>(this)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [controller] {
                if (controller) {
                    controller->handle([&] { controller->dial_.handleNextDialNotice(); });
                }
            },
            Qt::QueuedConnection);
    });
    if (build == WindowBuild::Now) {
        buildWindow();
    }
}

DialController::~DialController() {
    // Once the waker is cleared, the model no longer posts notices for this controller; any notice
    // already queued is dropped by the QPointer check.
    dial_.setNoticeWaker(nullptr);
}

QTimer* DialController::buildTimer(const char* name, void (DialController::*tick)()) {
    // Parented to the controller, so Qt deletes both timers with it.
    auto* timer = named<QTimer>(name, this);
    timer->setInterval(kTickMs);
    connect(timer, &QTimer::timeout, this, tick);
    return timer;
}

void DialController::buildWindow() {
    window_ = std::make_unique<DialWindow>(dial_, *this);
    if (!windowIcon_.isNull()) {
        window_->setWindowIcon(windowIcon_);
    }
}

void DialController::setWindowIcon(const QIcon& icon) {
    windowIcon_ = icon;
    if (window_) {
        window_->setWindowIcon(icon);
    }
}

void DialController::handle(const std::function<void()>& event) {
    if (ended_) {
        return;
    }
    event();
    refresh();
    emit changed();
}

void DialController::watchTick() {
    handle([this] { dial_.watchTick(); });
}

void DialController::watchOnNotices(bool on) {
    watchOnNotices_ = on;
    if (!ended_) {
        // After end only the flag is kept, because refreshTimers would restart the timers that end
        // stopped.
        refreshTimers();
    }
}

void DialController::networkChanged() {
    // A network change runs the watch at once only in notice mode and only when the model has the
    // watch on; otherwise the ActiveTimer's ticks cover it.
    if (watchOnNotices_ && dial_.controls().watchTimer.enabled) {
        watchTick();
    }
}

void DialController::redialTick() {
    handle([this] { dial_.redialTick(); });
}

void DialController::start() {
    refresh();
}

void DialController::refresh() {
    if (!ended_) {
        refreshTimers();
        // The window is built at the first refresh that finds the model showing it, so a model
        // that never shows it never gets one.
        if (!window_ && dial_.controls().showing) {
            buildWindow();
        }
    }
    if (window_) {
        window_->refresh();
        if (!ended_) {
            window_->followShowing();
        }
    }
}

void DialController::refreshTimers() {
    // The window shows the connection's state as the watch finds it: every second while it
    // shows, as a dial's ending is taken up by the watch's next run.
    run(ActiveTimer,
        dial_.controls().watchTimer.enabled && (!watchOnNotices_ || dial_.controls().showing));
    run(RedialTimer, dial_.controls().redialTimer.enabled);
}

void DialController::bringToFront() {
    refresh();
    // refresh has built the window whenever the model shows it, so window_ is not null past this
    // check.
    if (ended_ || !dial_.controls().showing) {
        return;
    }
    window_->bringToFront();
}

void DialController::end() {
    // Set before anything else so that events already queued, such as notices, are dropped by
    // handle.
    ended_ = true;
    ActiveTimer->stop();
    RedialTimer->stop();
    if (window_) {
        window_->hide();
    }
}

void attachDialWindow(MainWindow& main, DialController& dial) {
    dial.setWindowIcon(main.windowIcon());  // the application's icon
    QObject::connect(&dial, &DialController::changed, &main, &MainWindow::refresh);
    QObject::connect(&main, &MainWindow::refreshed, &dial, &DialController::refresh);
    QObject::connect(&main, &MainWindow::dialWindowRequested, &dial, &DialController::bringToFront);
    QObject::connect(&main, &MainWindow::programEnded, &dial, &DialController::end);
}

}  // namespace kestro::ui
