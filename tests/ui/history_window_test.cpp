// The History window on personal files written here: opened from the main menu and the tray,
// its bars hold the hand-computed figures of the chosen period, hovering shows them, and the
// chart and its data are saved where the user says.

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <memory>

#include "core/reports/usage_history.h"
#include "history_window_rig.h"
#include "main_window_rig.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sqlite/sqlite_app_usage_store.h"
#include "ui/history_window.h"

namespace kestro::test {

namespace {

// Bars in GB are bytes divided by 1024³, so a 512-byte day shows as 512 / kGiB; kMiB does the same
// for the MB charts, with 1024².
constexpr double kGiB = 1024.0 * 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024;

// The backup comes first and the active file last, so in cbPeriod index 0 is "Backup 1" and index
// 1 is home.kst; the `period` column of the data rows uses these indexes.
std::vector<HistoryFile> accountFiles(const std::string& folder) {
    return {{"Backup 1", folder + "home/1.kst"}, {"home.kst", folder + "home.kst"}};
}

// The rows of a CSV text that hold some use: "date,0,0,0" rows left out.
QSet<QString> usedRows(const QString& csv) {
    // The result is a set, so row order does not count when the window's CSV is compared with the
    // report's. Only days with some use remain: "2024/11/06,0,0,0", the header and the total row
    // are all dropped.
    QSet<QString> rows;
    for (const QString& row : csv.split('\n', Qt::SkipEmptyParts)) {
        if (!row.endsWith(",0,0,0") && !row.startsWith("total,") && !row.startsWith("date,")) {
            rows.insert(row);
        }
    }
    return rows;
}

// The colour of a chart's ground: its brush's, or the middle of its gradient.
QColor groundOf(const QBrush& brush) {
    // Only the first and last stops are averaged, channel by channel, and inner stops are ignored.
    // Black to white gives (0.5, 0.5, 0.5), and the alpha of the result is always 1.
    if (const QGradient* gradient = brush.gradient(); gradient && !gradient->stops().isEmpty()) {
        const QGradientStops stops = gradient->stops();
        const QColor first = stops.first().second;
        const QColor last = stops.last().second;
        return QColor::fromRgbF((first.redF() + last.redF()) / 2,
                                (first.greenF() + last.greenF()) / 2,
                                (first.blueF() + last.blueF()) / 2);
    }
    return brush.color();
}

// The contrast of two colours as readers of a screen see it: 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    // Each channel is linearised and then weighted into a luminance. Black has luminance 0 and
    // white 1, so black on white gives (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1;
    // the order of `a` and `b` does not matter.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// Each slot builds its own window and files and reaches the window's parts only by object name
// through child<T>.
class HistoryWindowTest final : public QObject {
    Q_OBJECT

  private slots:
    // The clock is set to 2024/12/03, inside home.kst's 2024/11/05 - 2024/12/05 period, so that
    // file is the one chosen at start.
    void opensFromTheMainMenuAndTheTrayOnTheActiveFile() {
        MainWindowRig rig;
        writeHistoryAccount(rig.temp.path().string() + "/");
        rig.setting("Personal Account", "home.kst");
        rig.clock.set({2024, 12, 3, 12, 0, 0});  // inside the active file's period
        QVERIFY(rig.start());
        // mmHistory is the main menu's item, and mnuHistory further down is the tray's.
        child<QAction>(*rig.window, "mmHistory")->trigger();
        auto& history = *child<ui::HistoryWindow>(*rig.window, "HistoryWindow");
        QVERIFY(history.isVisible());
        QCOMPARE(history.windowTitle(), QString("History"));
        auto* periods = child<QComboBox>(history, "cbPeriod");
        QCOMPARE(periods->count(), 2);
        QCOMPARE(periods->itemText(0), QString("Backup 1 (2024/10/05 - 2024/11/05)"));
        QCOMPARE(periods->currentText(), QString("home.kst (2024/11/05 - 2024/12/05)"));
        QCOMPARE(child<QLabel>(history, "lblHistoryFigures")->text(), QString("2 periods read."));
        // There are 30 day bars because the period runs from 11/05 to 12/04: 26 days in November
        // and 4 in December.
        QCOMPARE(barSetOf(history, "chvDaysBytes", "bsDownloaded")->count(), 30);

        // Closing and then opening from the tray must show the same window again, and the count of
        // HistoryWindow children shows that no second window was made.
        history.close();
        child<QAction>(*rig.window, "mnuHistory")->trigger();
        QVERIFY(history.isVisible());
        QCOMPARE(rig.window->findChildren<ui::HistoryWindow*>().size(), 1);
    }

    // On a dark palette the charts take the dark theme, also when the palette turns dark while
    // the window is open: their titles and axis labels stay readable on their ground.
    void theChartsFollowADarkPalette() {
        // The dark palette copies the light one and changes only six roles, so every other role
        // keeps its light value.
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        for (const auto& [role, colour] :
             {std::pair{QPalette::Window, QColor(40, 40, 40)},
              std::pair{QPalette::WindowText, QColor(230, 230, 230)},
              std::pair{QPalette::Base, QColor(30, 30, 30)},
              std::pair{QPalette::Text, QColor(230, 230, 230)},
              std::pair{QPalette::Button, QColor(50, 50, 50)},
              std::pair{QPalette::ButtonText, QColor(230, 230, 230)}}) {
            dark.setColor(role, colour);
        }
        MainWindowRig rig;
        writeHistoryAccount(rig.temp.path().string() + "/");
        rig.setting("Personal Account", "home.kst");
        rig.clock.set({2024, 12, 3, 12, 0, 0});
        QVERIFY(rig.start());
        child<QAction>(*rig.window, "mmHistory")->trigger();
        auto& history = *child<ui::HistoryWindow>(*rig.window, "HistoryWindow");
        // A failed check inside the lambda returns only from the lambda, so the test is marked
        // failed but the later calls still run. At least six chart views must exist, and every
        // axis and title is checked against the chart's ground.
        const auto expectTheme = [&](QChart::ChartTheme theme) {
            const QList<QChartView*> views = history.findChildren<QChartView*>();
            QVERIFY(views.size() >= 6);
            for (QChartView* view : views) {
                QChart* chart = view->chart();
                QCOMPARE(chart->theme(), theme);
                const QColor ground = groundOf(chart->backgroundBrush());
                for (QAbstractAxis* axis : chart->axes()) {
                    const double ratio = contrast(axis->labelsBrush().color(), ground);
                    // A ratio of 4.5 is the least accepted. The message names the view and the
                    // ratio that fell short.
                    QVERIFY2(ratio >= 4.5, qPrintable(view->objectName() + " axis labels " +
                                                      QString::number(ratio)));
                }
                QVERIFY2(contrast(chart->titleBrush().color(), ground) >= 4.5,
                         qPrintable(view->objectName()));
            }
        };
        expectTheme(QChart::ChartThemeLight);
        // The palette is changed while the window is open, and the charts must switch theme
        // without being rebuilt.
        history.setPalette(dark);
        expectTheme(QChart::ChartThemeDark);
        // Choosing the backup makes the charts anew, and the new charts must still take the dark
        // theme of the current palette.
        child<QComboBox>(history, "cbPeriod")->setCurrentIndex(0);  // charts made anew
        expectTheme(QChart::ChartThemeDark);
        history.setPalette(light);
        expectTheme(QChart::ChartThemeLight);
    }

    void theApplicationsItemOpensTheHistoryOnItsApplicationsPage() {
        MainWindowRig rig;
        writeHistoryAccount(rig.temp.path().string() + "/");
        rig.setting("Personal Account", "home.kst");
        rig.clock.set({2024, 12, 3, 12, 0, 0});
        // With a reader set, the Applications page exists. No usage database is written in this
        // test, so the chart is expected to have no categories.
        rig.readAppUsage = keptAppUsageReader();
        QVERIFY(rig.start());
        child<QAction>(*rig.window, "mmApplications")->trigger();
        auto& history = *child<ui::HistoryWindow>(*rig.window, "HistoryWindow");
        QVERIFY(history.isVisible());
        QCOMPARE(child<QTabWidget>(history, "pcHistory")->currentWidget()->objectName(),
                 QString("tabApplications"));
        QCOMPARE(child<QLabel>(history, "lblHistoryFigures")->text(), QString("2 periods read."));
        QCOMPARE(categoriesOf(history, "chvApplications"), QStringList());
    }

    void barsHoldTheFiguresOfTheChosenPeriod_data() {
        // `period` is the cbPeriod index (0 for the backup, 1 for the active file). `bar` is the
        // 0-based bar, `label` is its category, and `value` is the bar in the chart's unit.
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("value");
        // The active file: its largest day holds 3 GiB and 12615 s, so bytes in GB, time in
        // hours.
        QTest::newRow("first day") << 1 << "chvDaysBytes"
                                   << "bsDownloaded" << 0 << "11/05" << 512 / kGiB;
        // 4575 s in hours is about 1.27.
        QTest::newRow("first day's time") << 1 << "chvDaysTime"
                                          << "bsOnline" << 0 << "11/05" << 4575 / 3600.0;
        QTest::newRow("day without spans") << 1 << "chvDaysTime"
                                           << "bsOnline" << 1 << "11/06" << 0.0;
        // Bars count days from the period's first day, so bar 7 is 11/12 (5 + 7); likewise bar 15
        // is 11/20 and bar 29 is 12/04.
        QTest::newRow("before midnight") << 1 << "chvDaysBytes"
                                         << "bsDownloaded" << 7 << "11/12" << 768 / kGiB;
        QTest::newRow("after midnight") << 1 << "chvDaysTime"
                                        << "bsOnline" << 8 << "11/13" << 10 / 3600.0;
        QTest::newRow("end before start on its start day")
            << 1 << "chvDaysBytes"
            << "bsUploaded" << 15 << "11/20" << 524288 / kGiB;
        QTest::newRow("last day of the period") << 1 << "chvDaysBytes"
                                                << "bsDownloaded" << 29 << "12/04" << 0.0;
        // Hours: the most in one hour is under 1 GiB and two hours or more, so MB and hours.
        QTest::newRow("hour 7") << 1 << "chvHoursTime"
                                << "bsOnline" << 7 << "07" << 45 / 3600.0;
        QTest::newRow("hour 7 downloaded") << 1 << "chvHoursBytes"
                                           << "bsDownloaded" << 7 << "07" << 1000 / kMiB;
        QTest::newRow("hour without use") << 1 << "chvHoursBytes"
                                          << "bsUploaded" << 12 << "12" << 0.0;
        // One bar per period, oldest first, whichever period is chosen.
        QTest::newRow("backup's period") << 1 << "chvPeriodsBytes"
                                         << "bsDownloaded" << 0 << "2024/10/05" << 100 / kGiB;
        // With the backup chosen (index 0), the periods chart still lists both periods, so the
        // active one is bar 1.
        QTest::newRow("active period") << 0 << "chvPeriodsBytes"
                                       << "bsDownloaded" << 1 << "2024/11/05" << 5372906472 / kGiB;
        QTest::newRow("backup's period time") << 0 << "chvPeriodsTime"
                                              << "bsOnline" << 0 << "2024/10/05" << 7200 / 3600.0;
        // The backup chosen: its span across the month's end, half on each side, in minutes.
        QTest::newRow("backup's October 31st") << 0 << "chvDaysTime"
                                               << "bsOnline" << 26 << "10/31" << 3600 / 60.0;
        // Half of the span's 20 uploaded bytes is 10. The backup's days are small, so this chart
        // counts in plain bytes.
        QTest::newRow("backup's November 1st") << 0 << "chvDaysBytes"
                                               << "bsUploaded" << 27 << "11/01" << 10.0;
    }

    void barsHoldTheFiguresOfTheChosenPeriod() {
        QFETCH(int, period);
        QFETCH(QString, view);
        QFETCH(QString, set);
        QFETCH(int, bar);
        QFETCH(QString, label);
        QFETCH(double, value);
        // barSetOf and categoriesOf take const char*, so the Latin-1 bytes are kept in these
        // arrays for the whole test.
        const QByteArray viewName = view.toLatin1();
        const QByteArray setName = set.toLatin1();
        TempFolder temp;
        const std::string folder = temp.path().string() + "/";
        writeHistoryAccount(folder);
        posix::PosixFileSystem disk;
        StoredFormLocale locale;
        // Here the window is built straight from a HistoryModel on the real file system, with no
        // main window. The files are opened and the period is chosen before show().
        HistoryModel model(disk, locale);
        ui::HistoryWindow history(model);
        history.openFiles(accountFiles(folder));
        child<QComboBox>(history, "cbPeriod")->setCurrentIndex(period);
        history.show();

        QBarSet* bars = barSetOf(history, viewName.constData(), setName.constData());
        QVERIFY(bars != nullptr);
        // Checking the count first lets a wrong bar index fail cleanly instead of reading past the
        // set. Below, value() gives an empty label for a missing category, so that case fails the
        // comparison too.
        QVERIFY(bar < bars->count());
        QCOMPARE(bars->at(bar), value);
        QCOMPARE(categoriesOf(history, viewName.constData()).value(bar), label);
    }

    void hoveringABarShowsItsFigures() {
        TempFolder temp;
        const std::string folder = temp.path().string() + "/";
        writeHistoryAccount(folder);
        posix::PosixFileSystem disk;
        StoredFormLocale locale;
        HistoryModel model(disk, locale);
        ui::HistoryWindow history(model);
        history.openFiles(accountFiles(folder));
        history.show();
        auto* figures = child<QLabel>(history, "lblHistoryFigures");

        // The hover signal is emitted directly, with no mouse movement. Bar 7 of the days chart is
        // 2024/11/12, the same day as the "before midnight" row.
        emit barSetOf(history, "chvDaysBytes", "bsDownloaded")->hovered(true, 7);
        QCOMPARE(figures->text(),
                 QString("2024/11/12: online 00:00:10, downloaded 768.00 B, uploaded 500.00 B"));
        // Bar 0 of the periods chart is the backup: its 7200 s read as 02:00:00, and 100 and 20
        // bytes come from writeHistoryAccount.
        emit barSetOf(history, "chvPeriodsTime", "bsOnline")->hovered(true, 0);
        QCOMPARE(figures->text(), QString("Backup 1 (2024/10/05 - 2024/11/05): online 02:00:00, "
                                          "downloaded 100.00 B, uploaded 20.00 B"));
        // When the hover ends, the label goes back to the count of periods read.
        emit barSetOf(history, "chvPeriodsTime", "bsOnline")->hovered(false, 0);
        QCOMPARE(figures->text(), QString("2 periods read."));
    }

    // The saved days are the report's days of the same file.
    void savesThePictureAndTheDataWhereTheUserSays() {
        TempFolder temp;
        const std::string folder = temp.path().string() + "/";
        writeHistoryAccount(folder);
        posix::PosixFileSystem disk;
        StoredFormLocale locale;
        HistoryModel model(disk, locale);
        ui::HistoryWindow history(model);
        history.openFiles(accountFiles(folder));
        history.resize(900, 640);
        history.show();
        QString answer;
        // The file dialog is replaced. The lambda captures `answer` by reference, so each click
        // saves to whatever `answer` holds at that moment.
        history.chooseSaveFile = [&answer](QWidget*, const QString&, const QString&) {
            return answer;
        };
        auto* figures = child<QLabel>(history, "lblHistoryFigures");

        answer = QString::fromStdString(temp.file("days.png"));
        child<QPushButton>(history, "btnSavePicture")->click();
        QCOMPARE(figures->text(), "Saved " + answer);
        const QImage picture(answer);
        QVERIFY(!picture.isNull());
        // The picture is the current tab's page in device pixels: its widget size times the tab
        // widget's pixel ratio.
        QCOMPARE(picture.size(), child<QTabWidget>(history, "pcHistory")->currentWidget()->size() *
                                     child<QTabWidget>(history, "pcHistory")->devicePixelRatioF());

        answer = QString::fromStdString(temp.file("days.csv"));
        child<QPushButton>(history, "btnSaveData")->click();
        QCOMPARE(figures->text(), "Saved " + answer);
        const QString saved = QString::fromStdString(readFile(answer.toStdString()));
        // The first day row is 11/05 with 4575 s, 512 bytes down and 2048 up.
        QVERIFY(saved.startsWith("date,seconds,downloaded,uploaded\n2024/11/05,4575,512,2048\n"));
        // 31 newlines are the header plus one row for each of the period's 30 days, with no total
        // row.
        QCOMPARE(saved.count('\n'), 31);
        QProcess report;
        // The command named by KESTRO_REPORT writes the daily CSV for home.kst, and the test waits
        // for it up to 30 s.
        report.start(KESTRO_REPORT,
                     {"--daily", "--csv", QString::fromStdString(folder + "home.kst")});
        QVERIFY(report.waitForFinished(30000));
        QCOMPARE(report.exitCode(), 0);
        const QSet<QString> reported = usedRows(QString::fromUtf8(report.readAllStandardOutput()));
        // Seven days of the active period have use, and the window's saved days must be exactly
        // those rows.
        QCOMPARE(reported.size(), 7);
        QCOMPARE(usedRows(saved), reported);

        // Page index 2 saves one row per period, and the backup comes first because periods are
        // listed oldest first.
        child<QTabWidget>(history, "pcHistory")->setCurrentIndex(2);
        child<QPushButton>(history, "btnSaveData")->click();
        QVERIFY(QString::fromStdString(readFile(answer.toStdString()))
                    .startsWith("period,file,created,rollover,spans,seconds,downloaded,uploaded\n"
                                "Backup 1,"));

        // The folder does not exist, so saving fails and the label names the path.
        answer = QString::fromStdString(temp.file("missing/folder/days.csv"));
        child<QPushButton>(history, "btnSaveData")->click();
        QVERIFY2(figures->text().startsWith("Could not save " + answer),
                 qPrintable(figures->text()));
        answer.clear();  // cancelled: nothing is written, nothing said
        child<QPushButton>(history, "btnSavePicture")->click();
        // The label still shows the earlier failure, which shows that the cancelled save left it
        // as it was.
        QVERIFY(figures->text().startsWith("Could not save"));
    }

    // The usage per application kept beside the active file: a bar per application, the most
    // at the top and Other traffic last, for the period and for a chosen day; the saved data
    // are the report's totals.
    void showsTheApplicationsOfThePeriodAndOfADay() {
        TempFolder temp;
        const std::string folder = temp.path().string() + "/";
        writeHistoryAccount(folder);
        const std::int64_t day = *dayOfDate("2024/11/12");
        {
            // The store is opened in its own block so it is closed before the window reads the
            // file. It sits beside home.kst as home.apps.db, and its rows are "Web Browser" and
            // "mail" on 11/12 and "backup" on 11/13.
            sqlite::SqliteAppUsageStore store(folder + "home.apps.db", sqlite::OpenMode::ReadWrite);
            QVERIFY(store.add({{{day, "Web Browser"}, {600, 300, 0, 0}},
                               {{day, "mail"}, {100, 100, 0, 0}},
                               {{day + 1, "backup"}, {1, 2, 0, 2}}},
                              {}));
        }
        posix::PosixFileSystem disk;
        StoredFormLocale locale;
        HistoryModel model(disk, locale);
        AppHistory apps(disk, locale, keptAppUsageReader());
        ui::HistoryWindow history(model, &apps);
        history.openFiles(accountFiles(folder));
        history.resize(900, 640);
        history.show();
        history.showApplications();
        QCOMPARE(child<QTabWidget>(history, "pcHistory")->currentWidget()->objectName(),
                 QString("tabApplications"));

        // The axis counts from the bottom: the last category is the top bar.
        const QStringList top = {"Other traffic", "backup", "mail", "Web Browser"};
        QCOMPARE(categoriesOf(history, "chvApplications"), top);
        // In the unit of the highest bar (Other traffic's): Web Browser's 600 B are six times
        // mail's 100 B.
        const QBarSet* down = barSetOf(history, "chvApplications", "bsApplicationsDownloaded");
        // The ratio does not depend on the chart's unit: 600 B / 100 B = 6.
        QCOMPARE(down->at(3) / down->at(2), 6.0);
        // Index 2 on the axis is "mail". Hovering its uploaded bar shows both of its figures.
        emit barSetOf(history, "chvApplications", "bsApplicationsUploaded")->hovered(true, 2);
        QCOMPARE(child<QLabel>(history, "lblHistoryFigures")->text(),
                 QString("mail: downloaded 100.00 B, uploaded 100.00 B"));

        auto* days = child<QComboBox>(history, "cbApplicationsDay");
        QCOMPARE(days->itemText(0), QString("Whole period"));
        // Item 0 is the whole period, so a real day must have an index above 0. On 11/13 only
        // "backup" has use, so it becomes the top bar.
        const int backupDay = days->findText("2024/11/13");
        QVERIFY(backupDay > 0);
        days->setCurrentIndex(backupDay);
        QCOMPARE(categoriesOf(history, "chvApplications").last(), QString("backup"));
        // The whole period is chosen again, so the saved data are period totals.
        days->setCurrentIndex(0);

        const QString answer = QString::fromStdString(temp.file("apps.csv"));
        history.chooseSaveFile = [&answer](QWidget*, const QString&, const QString&) {
            return answer;
        };
        child<QPushButton>(history, "btnSaveData")->click();
        const QStringList saved =
            QString::fromStdString(readFile(answer.toStdString())).split('\n', Qt::SkipEmptyParts);
        QProcess report;
        report.start(KESTRO_REPORT,
                     {"--apps", "--csv", QString::fromStdString(folder + "home.kst")});
        QVERIFY(report.waitForFinished(30000));
        QCOMPARE(report.exitCode(), 0);
        QStringList totals;
        for (const QString& row :
             QString::fromUtf8(report.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            // Only the report's header and total rows are kept, and these are compared with the
            // saved file line by line, in order.
            if (row.startsWith("total,") || row.startsWith("date,")) {
                totals << row;
            }
        }
        QCOMPARE(saved.size(), 5);
        QCOMPARE(saved, totals);
    }

    void withoutAReaderThereIsNoApplicationsPage() {
        posix::PosixFileSystem disk;
        StoredFormLocale locale;
        HistoryModel model(disk, locale);
        ui::HistoryWindow history(model);
        // Without an AppHistory the window has no Applications tab and keeps three pages.
        QVERIFY(history.findChild<QWidget*>("tabApplications") == nullptr);
        QCOMPARE(child<QTabWidget>(history, "pcHistory")->count(), 3);
    }

    void noPersonalFileShowsEmptyChartsAndSaysSo() {
        posix::PosixFileSystem disk;
        StoredFormLocale locale;
        HistoryModel model(disk, locale);
        ui::HistoryWindow history(model);
        // A folder that does not exist gives no periods and no bars. The label says so, and Save
        // data is disabled.
        history.open(ProfileLocation::forPersonalFile("/nonexistent/", '/', ""));
        history.show();
        QCOMPARE(child<QComboBox>(history, "cbPeriod")->count(), 0);
        QCOMPARE(barSetOf(history, "chvDaysBytes", "bsDownloaded")->count(), 0);
        QCOMPARE(child<QLabel>(history, "lblHistoryFigures")->text(),
                 QString("There is no personal file to show."));
        QVERIFY(!child<QPushButton>(history, "btnSaveData")->isEnabled());
    }
};

}  // namespace kestro::test

// The QTest main runs each private slot in turn, and data slots feed their rows to the slot of the
// same name.
QTEST_MAIN(kestro::test::HistoryWindowTest)
#include "history_window_test.moc"
