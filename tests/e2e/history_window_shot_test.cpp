// The History window on a real X display of 1024x768, opened on an account's files: the X
// server shows the window's own picture with its bars drawn in their colours. Screenshots of
// the days and the periods are kept under the build folder.

#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include "history_window_rig.h"
#include "platform/posix/posix_file_system.h"
#include "screenshot.h"
#include "ui/history_window.h"
#include "ui/kestro_application.h"
#include "virtual_display.h"

namespace kestro::test {

namespace {

VirtualDisplay* display = nullptr;

// The charts take a little longer to reach the screen than plain windows.
constexpr int kChartSettleMs = 300;

// Pixels of `colour` in the part of the screen where `widget` lies.
qint64 pixelsOf(const QImage& screen, const QWidget& widget, QColor colour) {
    const QRect place(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    const QImage part = screen.copy(place);
    qint64 count = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            count += (part.pixel(x, y) & 0xFFFFFFu) == (colour.rgb() & 0xFFFFFFu) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class HistoryShotTest final : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (display->state() == VirtualDisplay::State::Absent) {
            QSKIP(
                "Xvfb is not installed (scripts/install-deps installs it): the History "
                "window is not shot on a real display");
        }
        QVERIFY2(display->state() == VirtualDisplay::State::Ready, "Xvfb did not start");
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY(QDir().mkpath(KESTRO_ARTEFACTS_DIR));
    }

    void theBarsAreOnTheScreenInTheirColours() {
        TempFolder temp;
        const std::string folder = temp.path().string() + "/";
        writeHistoryAccount(folder);
        posix::PosixFileSystem disk;
        StoredFormLocale locale;
        HistoryModel model(disk, locale);
        ui::HistoryWindow history(model);
        history.openFiles({{"Backup 1", folder + "home/1.kst"}, {"home.kst", folder + "home.kst"}});
        history.setGeometry(10, 10, 1000, 740);
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));

        // The days of the active period: 3 GiB on 2024/12/01 is the tallest bar.
        const QImage days = screenshot("history-window.png", kChartSettleMs);
        QBarSet* downloaded = barSetOf(history, "chvDaysBytes", "bsDownloaded");
        QVERIFY(downloaded != nullptr);
        QVERIFY(pixelsOf(days, *child<QChartView>(history, "chvDaysBytes"), downloaded->color()) >
                200);
        QBarSet* online = barSetOf(history, "chvDaysTime", "bsOnline");
        QVERIFY(pixelsOf(days, *child<QChartView>(history, "chvDaysTime"), online->color()) > 200);

        child<QTabWidget>(history, "pcHistory")->setCurrentIndex(2);
        const QImage periods = screenshot("history-periods.png", kChartSettleMs);
        QBarSet* perPeriod = barSetOf(history, "chvPeriodsBytes", "bsDownloaded");
        QVERIFY(pixelsOf(periods, *child<QChartView>(history, "chvPeriodsBytes"),
                         perPeriod->color()) > 200);
        // The backup chosen: the Days tab follows.
        child<QTabWidget>(history, "pcHistory")->setCurrentIndex(0);
        child<QComboBox>(history, "cbPeriod")->setCurrentIndex(0);
        screenshot("history-backup-days.png", kChartSettleMs);
        QCOMPARE(barSetOf(history, "chvDaysTime", "bsOnline")->at(26), 3600 / 60.0);
    }
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::test::VirtualDisplay display(1024, 768);
    kestro::test::display = &display;
    qputenv("QT_QPA_PLATFORM",
            display.state() == kestro::test::VirtualDisplay::State::Ready ? "xcb" : "offscreen");
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::HistoryShotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "history_window_shot_test.moc"
