#pragma once
// Where a window lies against the middle of the primary screen's available area.

#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <cstdlib>

namespace kestro::test {

// How far the middle of the window's frame lies from the middle of the screen's available area.
inline QPoint offCentre(const QWidget& window) {
    return window.frameGeometry().center() -
           QGuiApplication::primaryScreen()->availableGeometry().center();
}

// Within a pixel or two of the middle (odd sizes halve either way), and wholly on the screen.
inline bool centredOnScreen(const QWidget& window) {
    const QPoint off = offCentre(window);
    return std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2 &&
           QGuiApplication::primaryScreen()->availableGeometry().contains(window.frameGeometry());
}

// For a failure message: the window's frame and how far it is off the middle.
inline QString placeOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QPoint off = offCentre(window);
    return QString("%1 at %2,%3 size %4x%5, off the middle by %6,%7")
        .arg(window.objectName())
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(off.x())
        .arg(off.y());
}

}  // namespace kestro::test
