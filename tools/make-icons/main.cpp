// kestro-make-icons: draws the program's icon files from the tray's offline clock, the picture
// the program also gives its windows, at each size the desktop's icon theme asks for.
//   kestro-make-icons FOLDER NAME SIZE...   writes FOLDER/<SIZE>x<SIZE>/apps/NAME.png

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/windows/tray_pictures.h"
#include "ui/tray_icon_images.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: kestro-make-icons FOLDER NAME SIZE...\n");
        return 2;
    }
    // Painted into images, which need neither a display nor an application object: the build
    // machine may have no display.
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 16 || size > 1024) {
            std::fprintf(stderr, "kestro-make-icons: '%s' is no icon size\n", argv[i]);
            return 2;
        }
        QImage icon(static_cast<int>(size), static_cast<int>(size), QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        {
            QPainter p(&icon);
            p.scale(static_cast<double>(size) / kestro::ui::kTrayPictureSize,
                    static_cast<double>(size) / kestro::ui::kTrayPictureSize);
            kestro::ui::paintTrayPicture(p, kestro::TrayPicture::Offline);
        }
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = apps + "/" + name + ".png";
        if (!QDir().mkpath(apps) || !icon.save(file, "PNG")) {
            std::fprintf(stderr, "kestro-make-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
