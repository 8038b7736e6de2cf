// On a real X display of 1024x768: one hourly alert slides into each corner and ends with its
// whole window on the screen against that corner. A screenshot of each final screen is kept
// under the build folder; the test reads the alert's black border and yellow panel back from
// the screenshot, so the X server's picture, not only the window's own idea of its place, is
// checked. An alert with the widest byte figures keeps each line of its message on one line
// without a scroll bar. The warning about a missing sound and the About box show in the middle
// of the screen; their screenshots are kept too.

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "alert_windows_rig.h"
#include "fake_shell.h"
#include "recording_dialogs.h"
#include "screenshot.h"
#include "ui/about_box.h"
#include "virtual_display.h"

namespace kestro::test {

namespace {

constexpr QSize kScreen{1024, 768};
const QColor kPanelYellow{255, 255, 173};

VirtualDisplay* display = nullptr;

QRgb pixel(const QImage& image, QPoint at) {
    return image.pixel(at) & 0xFFFFFFu;
}

const QPoint kScreenCentre = QRect(QPoint(0, 0), kScreen).center();

}  // namespace

class AlertCornersTest final : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (display->state() == VirtualDisplay::State::Absent) {
            QSKIP(
                "Xvfb is not installed (scripts/install-deps installs it): the alert's slide "
                "on a real display is not checked");
        }
        QVERIFY2(display->state() == VirtualDisplay::State::Ready, "Xvfb did not start");
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(QPoint(0, 0), kScreen));
        QVERIFY(QDir().mkpath(KESTRO_ARTEFACTS_DIR));
    }

    void anHourlyAlertSlidesIntoEachCorner_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QRect>("expected");  // for the alert's size, filled in below
        QTest::addColumn<QString>("shot");
        QTest::newRow("Upper Left") << 0 << QRect() << "alert-upper-left.png";
        QTest::newRow("Upper Right") << 1 << QRect() << "alert-upper-right.png";
        QTest::newRow("Lower Left") << 2 << QRect() << "alert-lower-left.png";
        QTest::newRow("Lower Right") << 3 << QRect() << "alert-lower-right.png";
    }
    void anHourlyAlertSlidesIntoEachCorner() {
        QFETCH(int, position);
        QFETCH(QString, shot);
        AlertWindowsRig rig;
        rig.placeAlertsAt(position);

        QPointer<ui::AlertWindow> alert = rig.hourlyAlertAt(60);
        QVERIFY(alert);
        child<QTimer>(*alert, "Timer1")
            ->stop();  // no auto close, no re-raising while the picture is taken
        QTRY_VERIFY_WITH_TIMEOUT(!alert->sliding(), 20000);

        const QSize size = alert->frameGeometry().size();
        const bool upper = position < 2;
        const bool left = position % 2 == 0;
        const QRect expected(left ? 0 : kScreen.width() - size.width(),
                             upper ? 0 : kScreen.height() - size.height(), size.width(),
                             size.height());
        QCOMPARE(alert->frameGeometry(), expected);
        QCOMPARE(alert->geometry(), expected);  // no frame around it

        const QImage screen = screenshot(shot);
        QCOMPARE(screen.size(), kScreen);
        // The black border at the very corner of the screen, the panel two pixels inside it,
        // and the white desktop just beyond the window's inner edges.
        const QPoint corner = upper ? (left ? expected.topLeft() : expected.topRight())
                                    : (left ? expected.bottomLeft() : expected.bottomRight());
        const QPoint inward(left ? 1 : -1, upper ? 1 : -1);
        QCOMPARE(pixel(screen, corner), QRgb(0x000000));
        QCOMPARE(pixel(screen, corner + inward), QRgb(0x000000));
        QCOMPARE(pixel(screen, corner + 2 * inward), kPanelYellow.rgb() & 0xFFFFFFu);
        const QPoint across = corner + QPoint(left ? size.width() : -size.width(),
                                              upper ? size.height() : -size.height());
        QCOMPARE(pixel(screen, across), QRgb(0xFFFFFF));
        QCOMPARE(pixel(screen, corner + QPoint(left ? size.width() : -size.width(), 0)),
                 QRgb(0xFFFFFF));
        closeAll(rig.host);
    }

    void theWidestFiguresFitTheAlertsMessage() {
        AlertWindowsRig rig;
        QPointer<ui::AlertWindow> alert =
            rig.hourlyAlertAt(9999 * 60, "1,023.99 TB", "1,023.99 TB");
        QVERIFY(alert);
        child<QTimer>(*alert, "Timer1")->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!alert->sliding(), 20000);
        const QImage screen = screenshot("alert-widest-figures.png");
        QCOMPARE(wrappedLines(*child<QTextEdit>(*alert, "mMsg")), QStringList());
        QVERIFY(!scrolls(*child<QTextEdit>(*alert, "mMsg")));
        // The panel's yellow all along the message area's right edge: no scroll bar drawn there.
        const QRect area(child<QTextEdit>(*alert, "mMsg")->mapToGlobal(QPoint(0, 0)),
                         child<QTextEdit>(*alert, "mMsg")->size());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            QCOMPARE(pixel(screen, QPoint(area.right(), y)), kPanelYellow.rgb() & 0xFFFFFFu);
        }
        closeAll(rig.host);
    }

    void aMissingSoundIsToldInTheMiddleOfTheScreen() {
        AlertWindowsRig rig;
        std::filesystem::remove(rig.soundPath());
        QVERIFY(rig.hourlyAlertAt(60) != nullptr);
        QCOMPARE(rig.host.warningWindows().size(), 1);
        ui::WarningWindow* warning = rig.host.warningWindows().front();
        QTRY_VERIFY_WITH_TIMEOUT(!rig.host.alertWindows().front()->sliding(), 20000);
        screenshot("warning-missing-sound.png");
        QCOMPARE(child<QLabel>(*warning, "lblWarn")->text(),
                 QString("alertB.wav not found. Play no sound."));
        QVERIFY(std::abs(warning->frameGeometry().center().x() - kScreenCentre.x()) <= 1);
        QVERIFY(std::abs(warning->frameGeometry().center().y() - kScreenCentre.y()) <= 1);
        closeAll(rig.host);
    }

    void theAboutBoxShowsInTheMiddleOfTheScreen() {
        TempFolder folder;
        posix::PosixFileSystem fs;
        FakeShell shell;
        RecordingDialogs dialogs;
        HelpCommands commands(fs, shell, dialogs, folder.path().string() + "/");
        ui::AboutBox box(commands, QIcon());
        box.show();
        QTRY_VERIFY(box.isVisible());
        screenshot("about-box.png");
        QCOMPARE(box.size(), QSize(353, 451));
        QVERIFY(std::abs(box.frameGeometry().center().x() - kScreenCentre.x()) <= 1);
        QVERIFY(std::abs(box.frameGeometry().center().y() - kScreenCentre.y()) <= 1);
        QCOMPARE(dialogs.beeps, 1);
    }
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::test::VirtualDisplay display(1024, 768);
    kestro::test::display = &display;
    qputenv("QT_QPA_PLATFORM",
            display.state() == kestro::test::VirtualDisplay::State::Ready ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::AlertCornersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "alert_corners_test.moc"
