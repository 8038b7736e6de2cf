#pragma once
// The tray icon's fifteen pictures, drawn by the program: 0 offline, 1..12 a clock face that
// fills in steps of five minutes, 13 disabled, 14 connecting.

#include <QIcon>
#include <QPixmap>

class QPainter;

namespace kestro::ui {

inline constexpr int kTrayPictureSize = 32;

// Index outside 0..14 draws the offline picture. `ratio`: device pixels per picture pixel,
// drawn at that fineness rather than enlarged.
QPixmap drawTrayPicture(int index, qreal ratio = 1.0);

// The picture for the tray and the window: drawn for plain screens and for screens at a scale of
// two, so that a panel at either scale shows it sharp.
QIcon trayIcon(int index);

// The same picture painted on a 32 by 32 grid; a painter scaled to a larger size draws it
// sharply at that size (the program's icon files are drawn so).
void paintTrayPicture(QPainter& p, int index);

}  // namespace kestro::ui
