#pragma once
// The whole virtual screen as the X server shows it, kept among the build's artefacts under
// `name` for a person to look at.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTest>

namespace kestro::test {

// Waits `settleMs` first, for the X server to draw the last frame.
inline QImage screenshot(const QString& name, int settleMs = 200) {
    QTest::qWait(settleMs);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
    if (!screen.save(QString(KESTRO_ARTEFACTS_DIR "/") + name)) {
        qWarning("cannot save %s", qPrintable(name));
    }
    return screen;
}

}  // namespace kestro::test
