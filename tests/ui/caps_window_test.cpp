// The caps as the user meets them in the main window: the " Caps " group of the "Main" tab
// with its bars, figures, pace and days left, agreeing with kestro-report on the same file; the
// tray hint; the warning's alert window; and typing caps into the "Settings" tab. The group is
// grabbed into the build's artefacts.

#include <QDir>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "main_window_rig.h"
#include "modal_box_answerer.h"
#include "ui/alert_window.h"
#include "ui/caps_group.h"
#include "ui/kestro_application.h"

namespace kestro::test {

namespace {

constexpr std::uint32_t MiB = 1024 * 1024;
constexpr std::uint32_t GiB = MiB * 1024;

// The totals kestro-report finds in the file.
Usage reportedUse(const std::string& file) {
    QProcess report;
    report.start(KESTRO_REPORT, {"--json", QString::fromStdString(file)});
    if (!report.waitForFinished(60000) || report.exitCode() != 0) {
        return {-1, ~0ULL, ~0ULL};
    }
    const QJsonObject totals =
        QJsonDocument::fromJson(report.readAllStandardOutput()).object()["totals"].toObject();
    return {static_cast<std::int64_t>(totals["seconds"].toDouble()),
            static_cast<std::uint64_t>(totals["downloaded"].toDouble()),
            static_cast<std::uint64_t>(totals["uploaded"].toDouble())};
}

void saveGrab(QWidget* widget, const QString& name) {
    QDir().mkpath(KESTRO_ARTEFACTS_DIR);
    widget->grab().save(QString(KESTRO_ARTEFACTS_DIR) + "/" + name);
}

}  // namespace

class CapsWindowTest final : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        boxes = std::make_unique<ModalBoxAnswerer>();
        rig = std::make_unique<MainWindowRig>();
    }
    void cleanup() {
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        rig.reset();
        boxes.reset();
    }

    // Two spans of March: 4 GB down, 512 MB up, 3:30:00 online, looked at on the 20th.
    void theCapsGroupShowsEachCapAsTheReportSumsTheFile() {
        rig->personalFile();
        appendSpan(1, "2024/03/02, 08:00:00 pm", "2024/03/02, 10:00:00 pm", 120, 3 * GiB,
                   500 * MiB);
        appendSpan(2, "2024/03/09, 09:00:00 am", "2024/03/09, 10:30:00 am", 90, GiB, 12 * MiB);
        rig->setting("Cap Downloaded", "10 GB");
        rig->setting("Cap Total", "5 GB");
        rig->setting("Cap Online Hours", "10");
        rig->setting("CheckAlertNoSound", "1");
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;

        const Usage expected{3 * 3600 + 30 * 60, 4ULL * GiB, 512ULL * MiB};
        QCOMPARE(rig->program->caps().use().value_or(Usage{}), expected);
        QCOMPARE(reportedUse(rig->temp.file("home.kst")), expected);

        QVERIFY(child<QGroupBox>(w, "gbCaps")->isVisible());
        QCOMPARE(child<QLabel>(w, "lblCapDownloaded")->text(), QString("4.00 GB / 10.00 GB / 40%"));
        QCOMPARE(child<QProgressBar>(w, "pbCapDownloaded")->value(), 40);
        // 4 GB in 20 of the period's 31 days: 6.2 GB by its last day.
        QCOMPARE(child<QLabel>(w, "lblCapDownloadedPace")->text(),
                 QString("at this pace: 6.20 GB by 2024/03/31"));
        // 6 GB left of the cap over the 12 days from the 20th to the 31st.
        QCOMPARE(child<QLabel>(w, "lblCapDownloadedAllowance")->text(),
                 QString("left today: 512.00 MB (data left \u00f7 days left, today counted)"));
        QVERIFY(child<QLabel>(w, "lblCapDownloadedAllowance")->isVisible());
        QVERIFY2(!child<QLabel>(w, "lblCapOnlineTimeAllowance")->isVisible(), "bytes only");
        QVERIFY(!child<QLabel>(w, "lblCapUploaded")->isVisible());
        QVERIFY(!child<QProgressBar>(w, "pbCapUploaded")->isVisible());
        QCOMPARE(child<QLabel>(w, "lblCapTotal")->text(), QString("4.50 GB / 5.00 GB / 90%"));
        QCOMPARE(child<QProgressBar>(w, "pbCapTotal")->value(), 90);
        QCOMPARE(child<QLabel>(w, "lblCapOnlineTime")->text(),
                 QString("03:30:00 / 10:00:00 / 35%"));
        QCOMPARE(child<QLabel>(w, "lblCapDaysLeft")->text(),
                 QString("12 days left in the period (last day 2024/03/31)"));
        QCOMPARE(child<QSystemTrayIcon>(w, "TrayIcon")->toolTip(),
                 QString("Qor Kestro v3.2\nTotal cap: 90%, left today: 42.67 MB"));

        // The total passed 80 % before the start: one alert window says so.
        const QList<ui::AlertWindow*> alerts = rig->alertHost.alertWindows();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(child<QTextEdit>(*alerts[0], "mMsg")->toPlainText(),
                 QString("Cap warning\n\nTotal: 90% of 5.00 GB\n\n12 days left in the period "
                         "(last day 2024/03/31)"));
        QCOMPARE(QString::fromStdString(rig->stored("Cap Warnings home.kst 2024/03/01")),
                 QString("total80"));

        w.resize(w.sizeHint());
        QApplication::processEvents();
        saveGrab(child<QGroupBox>(w, "gbCaps"), "caps-group.png");
        child<QTabWidget>(w, "PageControl1")->setCurrentWidget(child<QWidget>(w, "tabSettings"));
        QApplication::processEvents();
        saveGrab(child<QGroupBox>(w, "gbCapSettings"), "caps-settings.png");
    }

    // A cap typed and confirmed is stored and shown at once; a text that is no cap is refused
    // with the reason, and the stored cap stays.
    void typedCapsAreStoredAndWhatIsNoCapIsRefused() {
        rig->personalFile();
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        QVERIFY(!child<QGroupBox>(w, "gbCaps")->isVisible());
        child<QTabWidget>(w, "PageControl1")->setCurrentWidget(child<QWidget>(w, "tabSettings"));
        auto* total = child<QLineEdit>(w, "edCapTotal");
        QCOMPARE(child<QSpinBox>(w, "seCapWarnFirst")->value(), 80);
        QCOMPARE(child<QSpinBox>(w, "seCapWarnSecond")->value(), 100);

        QTest::keyClicks(total, "800 mb");
        QTest::keyClick(total, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(rig->stored("Cap Total")), QString("800 mb"));
        QVERIFY(child<QLabel>(w, "lblCapSettingsStatus")->isHidden());
        QVERIFY(!child<QGroupBox>(w, "gbCaps")->isHidden());  // on the "Main" tab
        QCOMPARE(child<QLabel>(w, "lblCapTotal")->text(), QString("0.00 B / 800.00 MB / 0%"));

        // Where the user's next clicks land, before the refusal.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* download = child<QLineEdit>(w, "edCapDownloaded");
        auto* adapters = child<QWidget>(w, "lstAdapters");
        const QPoint totalAt = total->mapTo(&w, QPoint());
        const QPoint downloadAt = download->mapTo(&w, QPoint());
        const QPoint adaptersAt = adapters->mapTo(&w, QPoint());
        saveGrab(&w, "caps-settings-before-refusal.png");

        total->clear();
        QTest::keyClicks(total, "lots");
        QTest::keyClick(total, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(rig->stored("Cap Total")), QString("800 mb"));
        QVERIFY(!child<QLabel>(w, "lblCapSettingsStatus")->isHidden());
        QCOMPARE(child<QLabel>(w, "lblCapSettingsStatus")->text(),
                 QString("Total: Not a cap: type a number and a unit, e.g. 50 GB or 800 MB."));
        QApplication::processEvents();
        saveGrab(&w, "caps-settings-refused.png");
        QCOMPARE(total->mapTo(&w, QPoint()), totalAt);
        QCOMPARE(download->mapTo(&w, QPoint()), downloadAt);
        QCOMPARE(adapters->mapTo(&w, QPoint()), adaptersAt);
        // The user clicks into the next box: the refused text stays, to be mended.
        QTest::mouseClick(download, Qt::LeftButton);
        QVERIFY(download->hasFocus());
        QApplication::processEvents();
        QCOMPARE(total->text(), QString("lots"));

        child<QSpinBox>(w, "seCapWarnFirst")->setValue(90);
        QCOMPARE(QString::fromStdString(rig->stored("Cap Warning First")), QString("90"));

        total->clear();
        QTest::keyClick(total, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(rig->stored("Cap Total")), QString(""));
        QVERIFY(child<QGroupBox>(w, "gbCaps")->isHidden());
        QCOMPARE(child<QSystemTrayIcon>(w, "TrayIcon")->toolTip(), QString("Qor Kestro v3.2"));
    }

    // The group keeps its width as the figures grow over the period, and the window with it.
    void theCapsGroupKeepsItsWidthAsItsFiguresGrow() {
        ui::CapsGroup group;
        const auto view = [](const char* figures, const char* pace, const char* allowance) {
            CapsView v;
            v.visible = true;
            CapRow& total = v.rows[capIndex(CapKind::Total)];
            total = {true, "Total", figures, pace, allowance, 10};
            v.daysLeft = "12 days left in the period (last day 2024/03/31)";
            v.trayLine = "Total cap: 10%";
            return v;
        };
        group.showCaps(view("0.00 B / 800.00 MB / 0%", "at this pace: 0.00 B by 2024/03/31",
                            "left today: 66.67 MB (data left \u00f7 days left, today counted)"));
        group.adjustSize();
        const int early = group.sizeHint().width();
        saveGrab(&group, "caps-group-early.png");
        group.showCaps(view("1,023.50 MB / 1,000.00 GB / 100%",
                            "at this pace: 1,023.99 GB by 2024/03/31",
                            "left today: 1,001.33 MB (data left \u00f7 days left, today counted)"));
        group.adjustSize();
        saveGrab(&group, "caps-group-late.png");
        QCOMPARE(group.sizeHint().width(), early);
    }

    // A stored cap that cannot be read is in force nowhere: the settings say so under the boxes
    // and the box shows the stored text to mend.
    void aStoredCapThatCannotBeReadIsNamedUnderTheBoxes() {
        rig->personalFile();
        rig->setting("Cap Uploaded", "1,000 GB");
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        child<QTabWidget>(w, "PageControl1")->setCurrentWidget(child<QWidget>(w, "tabSettings"));
        QApplication::processEvents();
        QVERIFY(child<QLabel>(w, "lblCapSettingsStatus")->isVisible());
        QCOMPARE(child<QLabel>(w, "lblCapSettingsStatus")->text(),
                 QString("Uploaded: the stored cap \"1,000 GB\" cannot be read, so it is not in "
                         "force. Not a cap: type a number and a unit, e.g. 50 GB or 800 MB."));
        QCOMPARE(child<QLineEdit>(w, "edCapUploaded")->text(), QString("1,000 GB"));
        QVERIFY(child<QGroupBox>(w, "gbCaps")->isHidden());
    }

  private:
    void appendSpan(std::uint64_t number, const char* start, const char* end, int minutes,
                    std::uint32_t down, std::uint32_t up) {
        FsStatus status;
        auto file = rig->fs.open(rig->temp.file("home.kst"), OpenMode::ReadWrite, status);
        QVERIFY(file);
        writeRecordDurably(*file, number, makeSpanRecord(down, up, start, end, minutes));
    }

    std::unique_ptr<ModalBoxAnswerer> boxes;
    std::unique_ptr<MainWindowRig> rig;
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::CapsWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "caps_window_test.moc"
