// The History window on a real X display of 1024x768, opened on an account's files: the X
// server shows the window's own picture with its bars drawn in their colours. Screenshots of
// the days, the periods, the applications and the household are kept under the build folder.

#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include "core/household/household_model.h"
#include "core/reports/usage_history.h"
#include "fake_clock.h"
#include "history_window_rig.h"
#include "memory_settings_store.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sqlite/sqlite_app_usage_store.h"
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

// Two other machines of a household in `folder`: a laptop, and a desktop whose file a sync has
// cut 30 bytes into its last record.
void writeHousehold(const std::string& folder) {
    constexpr std::uint32_t kMiB = 1024 * 1024;
    std::filesystem::create_directories(folder + "laptop");
    std::filesystem::create_directories(folder + "desktop");
    writeFile(folder + "laptop/home.kst",
              recordBytes({makeHeaderRecord("2024/11/05", "2024/12/05", 5, 4),
                           makeSpanRecord(500 * kMiB, 20 * kMiB, "2024/11/20, 09:00:00 am",
                                          "2024/11/20, 10:00:00 am", 60),
                           makeSpanRecord(1024 * kMiB, 0, "2024/12/01, 09:00:00 am",
                                          "2024/12/01, 11:00:00 am", 120)}));
    writeFile(folder + "desktop/work.kst",
              recordBytes({makeHeaderRecord("2024/11/05", "2024/12/05", 5, 4),
                           makeSpanRecord(2048 * kMiB, 0, "2024/12/01, 06:00:00 pm",
                                          "2024/12/01, 07:00:00 pm", 60)}) +
                  std::string(30, 'x'));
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

    // Three programs' usage kept beside the active file: their bars and Other traffic's on the
    // screen, for the whole period and for the day they ran.
    void theApplicationsAreOnTheScreen() {
        TempFolder temp;
        const std::string folder = temp.path().string() + "/";
        writeHistoryAccount(folder);
        const std::int64_t day = *dayOfDate("2024/12/01");
        constexpr std::uint64_t kMiB = 1024 * 1024;
        {
            sqlite::SqliteAppUsageStore store(folder + "home.apps.db", sqlite::OpenMode::ReadWrite);
            QVERIFY(store.add({{{day, "Web Browser"}, {1200 * kMiB, 80 * kMiB, 0, 0}},
                               {{day, "mail-sync"}, {400 * kMiB, 150 * kMiB, 0, 0}},
                               {{day, "nas-backup"}, {20 * kMiB, 900 * kMiB, 0, 900 * kMiB}}},
                              {}));
        }
        posix::PosixFileSystem disk;
        StoredFormLocale locale;
        HistoryModel model(disk, locale);
        AppHistory apps(disk, locale, keptAppUsageReader());
        ui::HistoryWindow history(model, &apps);
        history.openFiles({{"Backup 1", folder + "home/1.kst"}, {"home.kst", folder + "home.kst"}});
        history.setGeometry(10, 10, 1000, 740);
        history.show();
        history.showApplications();
        QVERIFY(QTest::qWaitForWindowExposed(&history));

        const QImage period = screenshot("history-applications.png", kChartSettleMs);
        const auto& chart = *child<QChartView>(history, "chvApplications");
        QBarSet* downloaded = barSetOf(history, "chvApplications", "bsApplicationsDownloaded");
        QBarSet* uploaded = barSetOf(history, "chvApplications", "bsApplicationsUploaded");
        QVERIFY(downloaded != nullptr && uploaded != nullptr);
        QVERIFY(pixelsOf(period, chart, downloaded->color()) > 200);
        QVERIFY(pixelsOf(period, chart, uploaded->color()) > 200);

        auto* days = child<QComboBox>(history, "cbApplicationsDay");
        days->setCurrentIndex(days->findText("2024/12/01"));
        const QImage oneDay = screenshot("history-applications-day.png", kChartSettleMs);
        QCOMPARE(categoriesOf(history, "chvApplications"),
                 QStringList({"Other traffic", "mail-sync", "nas-backup", "Web Browser"}));
        QVERIFY(pixelsOf(oneDay, chart,
                         barSetOf(history, "chvApplications", "bsApplicationsUploaded")->color()) >
                200);
    }

    // This machine and two others of a household, stacked per day (this machine first, then
    // the others by name): each machine's colour on the screen, the bars in the proportions of
    // the files, and the half-synced machine said.
    void theHouseholdIsOnTheScreen() {
        TempFolder temp;
        const std::string folder = temp.path().string() + "/";
        writeHistoryAccount(folder);
        writeHousehold(folder + "house/");
        posix::PosixFileSystem disk;
        StoredFormLocale locale;
        MemorySettingsStore store;
        Settings settings(store, SettingsKeys::under("Software\\Qor\\Kestro v3.2"));
        FakeClock clock({2024, 12, 3, 12, 0, 0});
        HouseholdModel household(settings, disk, clock, locale, "den", {});
        household.setFolders({folder + "house"});
        HistoryModel model(disk, locale);
        ui::HistoryWindow history(model, nullptr, nullptr, &household);
        history.open(ProfileLocation::forPersonalFile(folder, '/', "home.kst"));
        history.setGeometry(10, 10, 1000, 740);
        history.show();
        history.showHousehold();
        QVERIFY(QTest::qWaitForWindowExposed(&history));

        const QImage shot = screenshot("history-household.png", kChartSettleMs);
        const auto& chart = *child<QChartView>(history, "chvHousehold");
        QCOMPARE(chart.chart()->series().size(), 1);
        const auto* series = qobject_cast<QAbstractBarSeries*>(chart.chart()->series().at(0));
        QStringList machines;
        for (QBarSet* set : series->barSets()) {
            machines << set->label();
            QVERIFY2(pixelsOf(shot, chart, set->color()) > 200, qPrintable(set->label()));
        }
        QCOMPARE(machines, QStringList({"den", "desktop", "laptop"}));
        // 2024/12/01 is the fifth day with use: 1 GiB of the laptop, 2 GiB of the desktop's
        // whole record, and this machine's 3 GiB and 150 MiB.
        const QList<QBarSet*> sets = series->barSets();
        QCOMPARE(sets[1]->at(4), 2 * sets[2]->at(4));
        QCOMPARE(sets[0]->at(4), sets[2]->at(4) * (3 + 150.0 / 1024));
        const QString status = child<QLabel>(history, "lblHouseholdStatus")->text();
        QVERIFY2(status.contains("desktop: ") && status.contains("ends 30 bytes into a record"),
                 qPrintable(status));
        QVERIFY2(status.startsWith("2 machines and this one: "), qPrintable(status));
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
