/*
 * Draws the tray pictures with QPainter: paintTrayPicture picks a face by index, drawTrayPicture
 * renders one into a transparent pixmap at a pixel ratio, and trayIcon bundles ratios 1 and 2 into
 * one icon.
 */
#include "ui/tray_icon_images.h"

#include <QPainter>
#include <QPainterPath>

#include "core/windows/tray_pictures.h"

namespace kestro::ui {

namespace {

// The hands pivot at (16, 16), the centre of this face.
constexpr QRectF kFace{2.5, 2.5, 27.0, 27.0};
const QColor kOnline{40, 160, 60};
const QColor kIdle{128, 128, 128};
const QColor kStopped{200, 40, 40};
const QColor kConnecting{230, 160, 20};

void drawFace(QPainter& p, const QColor& rim) {
    p.setPen(QPen(rim, 2.0));
    p.setBrush(Qt::white);
    p.drawEllipse(kFace);
}

// The part of the hour that has passed, as a filled pie from twelve o'clock clockwise.
void drawClock(QPainter& p, int fifths) {
    drawFace(p, kOnline);
    p.setPen(Qt::NoPen);
    p.setBrush(kOnline);
    // Qt angles are sixteenths of a degree: the pie starts at twelve o'clock and the negative span
    // runs clockwise, 30 degrees per step; index 3 gives -1440, a quarter face.
    p.drawPie(kFace.adjusted(2, 2, -2, -2), 90 * 16, -fifths * 30 * 16);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(16, 16), QPointF(16, 6));
}

void drawOffline(QPainter& p) {
    drawFace(p, kIdle);
    p.setPen(QPen(kIdle, 2.0));
    p.drawLine(QPointF(16, 16), QPointF(16, 7));
    p.drawLine(QPointF(16, 16), QPointF(22, 16));
}

void drawDisabled(QPainter& p) {
    drawFace(p, kStopped);
    p.setPen(QPen(kStopped, 3.0));
    p.drawLine(QPointF(8, 24), QPointF(24, 8));
}

void drawConnecting(QPainter& p) {
    drawFace(p, kConnecting);
    p.setPen(Qt::NoPen);
    p.setBrush(kConnecting);
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(9.0 + 7.0 * i, 16.0), 2.5, 2.5);
    }
}

}  // namespace

// The device pixel ratio lets the same drawing coordinates fill a side-pixel square at any ratio.
QPixmap drawTrayPicture(int index, qreal ratio) {
    const int side = qRound(kTrayPictureSize * ratio);
    QPixmap picture(side, side);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    paintTrayPicture(p, index);
    return picture;
}

QIcon trayIcon(int index) {
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(drawTrayPicture(index, ratio));
    }
    return icon;
}

void paintTrayPicture(QPainter& p, int index) {
    p.setRenderHint(QPainter::Antialiasing);
    // Any index outside the clock range and the two named states gets the offline face.
    if (index >= TrayPicture::FirstClock && index <= TrayPicture::LastClock) {
        drawClock(p, index);
    } else if (index == TrayPicture::Disabled) {
        drawDisabled(p);
    } else if (index == TrayPicture::Connecting) {
        drawConnecting(p);
    } else {
        drawOffline(p);
    }
}

}  // namespace kestro::ui
