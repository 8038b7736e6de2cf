/*
 * Makes each alert or warning window with new and no parent, places it, and records it behind a
 * QPointer so that the listings report only windows that still exist. A QPointer turns null once
 * its window is destroyed: remember drops such entries before appending, so the lists grow only
 * with open windows, and living skips them when reading.
 */
#include "ui/qt_alert_host.h"

#include <QGuiApplication>
#include <QScreen>

namespace kestro::ui {

namespace {

// Copies the windows that still exist, in list order, so the oldest comes first.
template <class Window>
QList<Window*> living(const QList<QPointer<Window>>& windows) {
    QList<Window*> result;
    for (const QPointer<Window>& w : windows) {
        if (!w.isNull()) {
            result.append(w.data());
        }
    }
    return result;
}

// Keeps the window for the listing, forgetting the ones already destroyed.
template <class Window>
void remember(QList<QPointer<Window>>& windows, Window* window) {
    windows.removeIf([](const QPointer<Window>& w) { return w.isNull(); });
    windows.append(window);
}

}  // namespace

ScreenArea availableScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the area is an empty rectangle at the origin.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    return {area.x(), area.y(), area.width(), area.height()};
}

void QtAlertHost::showAlert(std::shared_ptr<AlertModel> alert, AlertCorner corner) {
    auto* window = new AlertWindow(std::move(alert));
    const QSize size = window->finalSize();  // before placing, so it ends at the edge exactly
    window->slideIn(slideInFor(corner, availableScreenArea(), {size.width(), size.height()}));
    remember(alerts_, window);
}

void QtAlertHost::showWarning(std::shared_ptr<WarningModel> warning) {
    auto* window = new WarningWindow(std::move(warning));
    window->showCentred();
    remember(warnings_, window);
}

QList<AlertWindow*> QtAlertHost::alertWindows() const {
    return living(alerts_);
}

QList<WarningWindow*> QtAlertHost::warningWindows() const {
    return living(warnings_);
}

}  // namespace kestro::ui
