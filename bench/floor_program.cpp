// The floor the program is measured against: a bare Qt tray program, an application with one
// tray icon and a timer that fires every second and does nothing. Whatever the program costs
// above this is its own.
//   kestro_bench_floor

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("Kestro Floor");
    application.setQuitOnLastWindowClosed(false);
    QPixmap picture(16, 16);
    picture.fill(QColor(0, 128, 0));
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setToolTip("Kestro Floor");
    icon.show();
    QTimer second;
    QObject::connect(&second, &QTimer::timeout, &second, [] {});
    second.start(1000);
    return application.exec();
}
