// The Calculation tab and the detail window on personal files on disk: the file list, the
// figures, the span-by-span listing, agreement with kestro-report on the same files, damaged
// and vanished files, a long summary stopped by the next, and the detail window's position.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/reports/period_summary.h"
#include "main_window_rig.h"
#include "modal_box_answerer.h"
#include "sample_period.h"
#include "ui/calculation_tab.h"
#include "ui/detail_window.h"
#include "ui/folder_chooser.h"
#include "ui/kestro_application.h"

// Lets ProfileRecord be held in Qt's variant types, which the records column of the data-driven
// test relies on.
Q_DECLARE_METATYPE(kestro::ProfileRecord)

namespace kestro::test {

namespace {

namespace fs = std::filesystem;

// The file is truncated first, so writing again under the same name leaves only the given records.
void writeRecords(const std::string& path, const std::vector<ProfileRecord>& records) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    sample::writeRecords(out, records);
}

// Every span falls on 2024/03/05: start and end are times of day joined to that date. minutes is
// passed as given rather than worked out from them, so the span with the clock set back carries 0
// although its end lies before its start.
ProfileRecord spanOn(const char* start, const char* end, std::int32_t minutes,
                     std::uint32_t down = 0, std::uint32_t up = 0) {
    return makeSpanRecord(down, up, std::string("2024/03/05, ") + start,
                          std::string("2024/03/05, ") + end, minutes);
}

// The header's period runs from 2024/02/01 to 2024/03/01; the other two numbers go to
// makeHeaderRecord as they stand.
ProfileRecord periodHeader() {
    return makeHeaderRecord("2024/02/01", "2024/03/01", 1, 29);
}

// What kestro-report prints for a file: its figure lines, then the listing lines.
struct ReportLines {
    // The first eight lines of the report's output.
    QStringList figures;
    // Every line after the ninth line, which is skipped as the blank separator.
    QStringList listing;
};

ReportLines kestroReport(const std::string& file) {
    QProcess report;
    report.start(KESTRO_REPORT, {QString::fromStdString(file)});
    // A run that takes over 60 s or exits non-zero gives empty lists.
    if (!report.waitForFinished(60000) || report.exitCode() != 0) {
        return {};
    }
    QStringList lines = QString::fromUtf8(report.readAllStandardOutput()).split('\n');
    // Splitting on '\n' leaves an empty string after the last newline.
    lines.removeLast();  // after the last line's end
    ReportLines out;
    // These match the order of figureLines(): created, from, to, first record and last record,
    // then time, downloaded and uploaded.
    out.figures = lines.mid(0, 8);
    out.listing = lines.mid(9);  // after the blank line
    return out;
}

// The disk, except that reading a file named "slow.kst" waits until the test lets it go: a
// summary that takes as long as the test wants.
class GatedFileSystem final : public FileSystem {
  public:
    // Opens the gate for good: every read that waits in a GatedFile goes on, and later reads pass
    // at once. The flag is set under the lock, so no waiter can miss it.
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        opened_.notify_all();
    }

    // The file is opened on the real disk first. Only a file that opened and whose path ends in
    // "slow.kst" is wrapped, so a failed open passes through with its status.
    std::unique_ptr<RecordFile> open(const std::string& path, OpenMode mode,
                                     FsStatus& status) override {
        std::unique_ptr<RecordFile> file = disk_.open(path, mode, status);
        if (file && path.ends_with("slow.kst")) {
            return std::make_unique<GatedFile>(std::move(file), *this);
        }
        return file;
    }
    // The other operations go straight to the POSIX file system.
    bool fileExists(const std::string& path) override { return disk_.fileExists(path); }
    bool folderExists(const std::string& path) override { return disk_.folderExists(path); }
    FsStatus createFolders(const std::string& path) override { return disk_.createFolders(path); }
    FsStatus renameNoReplace(const std::string& from, const std::string& to) override {
        return disk_.renameNoReplace(from, to);
    }
    FsStatus removeFile(const std::string& path) override { return disk_.removeFile(path); }
    FsStatus syncFolder(const std::string& path) override { return disk_.syncFolder(path); }
    FsStatus listFolder(const std::string& path, std::vector<FolderEntry>& entries) override {
        return disk_.listFolder(path, entries);
    }
    char separator() const override { return disk_.separator(); }

  private:
    // Only reads wait for release; size, writes, sync and close pass straight through to the
    // wrapped file.
    class GatedFile final : public RecordFile {
      public:
        GatedFile(std::unique_ptr<RecordFile> file, GatedFileSystem& gate)
            : file_(std::move(file)), gate_(gate) {}
        FsStatus size(std::uint64_t& bytes) override { return file_->size(bytes); }
        FsStatus readAt(std::uint64_t offset, std::span<std::byte> buffer) override {
            std::unique_lock lock(gate_.mutex_);
            // The predicate lets reads after release pass without waiting and guards against
            // spurious wakeups.
            gate_.opened_.wait(lock, [this] { return gate_.released_; });
            return file_->readAt(offset, buffer);
        }
        FsStatus writeAt(std::uint64_t offset, std::span<const std::byte> data) override {
            return file_->writeAt(offset, data);
        }
        FsStatus sync() override { return file_->sync(); }
        FsStatus close() override { return file_->close(); }

      private:
        std::unique_ptr<RecordFile> file_;
        // A reference to the file system that made it, whose mutex, condition and flag it waits
        // on.
        GatedFileSystem& gate_;
    };

    posix::PosixFileSystem disk_;
    std::mutex mutex_;
    std::condition_variable opened_;
    // Guarded by mutex_; it becomes true in release and is never reset.
    bool released_ = false;
};

}  // namespace

class CalculationTest final : public QObject {
    Q_OBJECT

  private slots:
    // settings_ is left empty here; settings() builds it on first use.
    void init() {
        boxes = std::make_unique<ModalBoxAnswerer>();
        rig = std::make_unique<MainWindowRig>();
    }
    // settings_ is dropped before the rig, on whose settings store it was built.
    void cleanup() {
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        settings_.reset();
        rig.reset();
        boxes.reset();
    }

    void startUpListsTheActiveFileAndItsBackupsAndEmptiesTheFigures() {
        rig->personalFile();
        // Backups are looked for in "home/" inside the program folder, named after the personal
        // file. The expected list shows that notes.kst.bak is not taken.
        const std::string backups = programFolder() + "home/";
        fs::create_directories(backups);
        writeRecords(backups + "1.kst", {periodHeader()});
        writeRecords(backups + "notes.kst.bak", {periodHeader()});
        QVERIFY(rig->start());
        // The active file comes first, then the backups from the search folder.
        QCOMPARE(items(), QStringList({"home.kst", "1.kst"}));
        QCOMPARE(tab().fileList().searchFolder(), backups);
        for (QLabel* empty :
             {child<QLabel>(page(), "lblUsedTime"), child<QLabel>(page(), "lblReceivedBytes"),
              child<QLabel>(page(), "lblSentBytes"), child<QLabel>(page(), "lblResultedFee")}) {
            QVERIFY2(empty->text().isEmpty(), qPrintable(empty->objectName()));
        }
        // The "&" marks the button's mnemonic key.
        QCOMPARE(child<QPushButton>(page(), "btnDetail")->text(), QString("&Show detail"));
        QCOMPARE(child<QPushButton>(page(), "btnSearchDir")->toolTip(), QString("Search"));
        QCOMPARE(child<QPushButton>(page(), "btnRefresh")->toolTip(), QString("Refresh"));
    }

    void aFileOfOnlyItsHeaderShowsItsPeriodAndNoSpans() {
        rig->personalFile();
        QVERIFY(rig->start());
        // clickAndWait gives false if summaryEnded does not come within 20 s.
        QVERIFY(clickAndWait("home.kst"));
        QCOMPARE(child<QLabel>(page(), "lblFileCreated")->text(),
                 QString("File created : 2024/03/01"));
        QCOMPARE(child<QLabel>(page(), "lblFrom")->text(), QString("From : 1"));
        QCOMPARE(child<QLabel>(page(), "lblTo")->text(), QString("To : 31"));
        QCOMPARE(child<QLabel>(page(), "lblFirstRecord")->text(), QString("first record :"));
        QCOMPARE(child<QLabel>(page(), "lblLastRecord")->text(), QString("last record :"));
        QVERIFY(child<QLabel>(page(), "lblUsedTime")->text().isEmpty());
        // The status bar names the clicked file's folder, here the program folder with its
        // trailing slash.
        QCOMPARE(child<QStatusBar>(page(), "stbOnCal")->currentMessage(),
                 QString::fromStdString(programFolder()));
        QCOMPARE(listing(), QStringList());
        QVERIFY(child<QLabel>(tab().messageOut(), "lblTotalTime")->text().isEmpty());
    }

    // The figures and the listing agree with kestro-report on the same file; a file with one
    // span fills only the first-record line, and the span whose end lies before its start is
    // marked on its start and end lines.
    void figuresAndListingAgreeWithTheReport_data() {
        // The records written to the file, header first.
        QTest::addColumn<std::vector<ProfileRecord>>("records");
        // The listing lines expected to carry the " *" mark.
        QTest::addColumn<QStringList>("markedLines");
        QTest::newRow("one span") << std::vector<ProfileRecord>{periodHeader(),
                                                                spanOn("09:59:30 pm", "11:15:45 pm",
                                                                       76, 512, 2048)}
                                  << QStringList();
        // The two spans of 4'000'000'000 bytes each bring the downloaded total to 8'000'000'008,
        // past what 32 bits hold. The second span ends 30 s before it starts and is the only one
        // marked.
        QTest::newRow("many spans")
            << std::vector<ProfileRecord>{periodHeader(),
                                          spanOn("10:00:50 am", "10:03:20 am", 3, 4'000'000'000u,
                                                 10),
                                          spanOn("10:00:50 am", "10:00:20 am", 0, 4'000'000'000u,
                                                 20),  // clock set back
                                          spanOn("11:59:50 pm", "11:59:59 pm", 0, 1, 30),
                                          spanOn("09:59:30 am", "11:15:45 am", 76, 7, 40)}
            << QStringList{"start: 2024/03/05, 10:00:50 am *", "_end: 2024/03/05, 10:00:20 am *"};
    }
    void figuresAndListingAgreeWithTheReport() {
        QFETCH(std::vector<ProfileRecord>, records);
        QFETCH(QStringList, markedLines);
        // The file sits in a separate folder, and rebuild points the tab's search there so that
        // period.kst is listed.
        const std::string file = inOtherFolder("period.kst", records);
        QVERIFY(rig->start());
        tab().rebuild(fs::path(file).parent_path().string());
        QVERIFY(clickAndWait("period.kst"));

        const ReportLines report = kestroReport(file);
        QCOMPARE(figureLines(), report.figures);
        QCOMPARE(listing(), report.listing);
        // Six listing lines for each span and none for the header: one span gives 6 lines, four
        // spans give 24.
        QCOMPARE(listing().size(), static_cast<int>((records.size() - 1) * 6));
        // filter keeps every line that contains " *" anywhere.
        QStringList marked = listing().filter(" *");
        QCOMPARE(marked, markedLines);
        // With only the header and one span, the last-record line stays empty.
        if (records.size() == 2) {
            QCOMPARE(child<QLabel>(page(), "lblLastRecord")->text(), QString("last record :"));
        }
        // The detail window's totals must repeat the tab's three figures.
        const ui::DetailWindow& detail = tab().messageOut();
        QCOMPARE(child<QLabel>(detail, "lblTotalTime")->text(),
                 child<QLabel>(page(), "lblUsedTime")->text());
        QCOMPARE(child<QLabel>(detail, "lblTotalReceived")->text(),
                 child<QLabel>(page(), "lblReceivedBytes")->text());
        QCOMPARE(child<QLabel>(detail, "lblTotalSent")->text(),
                 child<QLabel>(page(), "lblSentBytes")->text());
        // The status bar shows the other folder, with a slash added to the parent path.
        QCOMPARE(child<QStatusBar>(page(), "stbOnCal")->currentMessage(),
                 QString::fromStdString(fs::path(file).parent_path().string() + "/"));
    }

    void theShippedSampleAgreesWithTheReportsSummary() {
        const std::string file = inOtherFolder("sample.kst", sample::samplePeriod());
        QVERIFY(rig->start());
        tab().rebuild(fs::path(file).parent_path().string());
        QVERIFY(clickAndWait("sample.kst"));
        QProcess report;
        // With --summary, the whole output must equal the tab's eight figure lines, each ended by
        // '\n'.
        report.start(KESTRO_REPORT, {"--summary", QString::fromStdString(file)});
        QVERIFY(report.waitForFinished(60000));
        QCOMPARE(report.exitCode(), 0);
        QCOMPARE(figureLines().join('\n') + '\n',
                 QString::fromUtf8(report.readAllStandardOutput()));
    }

    // A date that is no date stops the summary at its record: the box tells which, the
    // figures of the records before it stay, the status bar keeps the folder shown before.
    void aDamagedRecordStopsTheSummaryThere() {
        rig->personalFile();
        // The third record's date has month 13 and day 45. The used time of 00:00:30 is the first
        // span alone, 10:00:10 to 10:00:40.
        const std::string file = inOtherFolder(
            "damaged.kst",
            {periodHeader(), spanOn("10:00:10 am", "10:00:40 am", 0, 100, 1),
             makeSpanRecord(5, 5, "2024/13/45, 10:00:10 am", "2024/13/45, 10:00:40 am", 0),
             spanOn("11:00:10 am", "11:00:40 am", 0, 100, 1)});
        QVERIFY(rig->start());
        // Summarizing home.kst first sets the status bar to the program folder, which the damaged
        // file must leave in place.
        QVERIFY(clickAndWait("home.kst"));
        tab().rebuild(fs::path(file).parent_path().string());
        boxes->expectBox();
        QVERIFY(clickAndWait("damaged.kst"));
        QCOMPARE(boxes->answered.size(), 1);
        QVERIFY2(boxes->answered[0].contains("2024/13/45"), qPrintable(boxes->answered[0]));
        QCOMPARE(child<QLabel>(page(), "lblFirstRecord")->text(),
                 QString("first record : 2024/03/05, 10:00:10 am"));
        QCOMPARE(child<QLabel>(page(), "lblUsedTime")->text(), QString("00:00:30"));
        // Six lines: the one span read before the damaged record.
        QCOMPARE(listing().size(), 6);
        QCOMPARE(child<QStatusBar>(page(), "stbOnCal")->currentMessage(),
                 QString::fromStdString(programFolder()));
    }

    // The search folder vanished: Refresh lists the active file alone and keeps the folder; a
    // file that vanished after it was listed is reported and changes nothing.
    void vanishedFoldersAndFilesAreToldNotFatal() {
        rig->personalFile();
        const std::string file = inOtherFolder("gone.kst", {periodHeader()});
        QVERIFY(rig->start());
        const std::string folder = fs::path(file).parent_path().string() + "/";
        tab().rebuild(folder);
        QCOMPARE(items(), QStringList({"home.kst", "gone.kst"}));
        QVERIFY(clickAndWait("home.kst"));
        const QString created = child<QLabel>(page(), "lblFileCreated")->text();

        // gone.kst stays listed, and only the click finds it missing.
        fs::remove(file);
        boxes->expectBox();
        QVERIFY(clickAndWait("gone.kst"));
        QCOMPARE(boxes->answered,
                 QStringList{QString::fromStdString("File not found. Filename : " + file)});
        QCOMPARE(child<QLabel>(page(), "lblFileCreated")->text(), created);

        // The whole search folder is removed before Refresh.
        fs::remove_all(folder);
        child<QPushButton>(page(), "btnRefresh")->click();
        QCOMPARE(items(), QStringList({"home.kst"}));
        // The search folder is kept although it no longer exists.
        QCOMPARE(tab().fileList().searchFolder(), folder);
    }

    // Search opens the directory chooser; OK with a folder lists its personal files.
    void searchListsTheFilesOfTheChosenFolder() {
        rig->personalFile();
        const std::string file = inOtherFolder("other.kst", {periodHeader()});
        const QString folder = QString::fromStdString(fs::path(file).parent_path().string());
        QVERIFY(rig->start());
        bool chosen = false;
        // The zero-delay timer fires inside the chooser's modal loop, so it finds the chooser as
        // the active modal widget. If none is up, chosen stays false and the check below fails.
        QTimer::singleShot(0, [&] {
            auto* chooser = qobject_cast<ui::FolderChooser*>(QApplication::activeModalWidget());
            if (chooser == nullptr) {
                return;
            }
            chooser->setTreeFolder(folder);
            // Setting the tree folder must also fill the path field with the same text.
            chosen = child<QLineEdit>(*chooser, "edToPath")->text() == folder;
            child<QPushButton>(*chooser, "btnOK")->click();
        });
        child<QPushButton>(page(), "btnSearchDir")->click();
        QVERIFY(chosen);
        QCOMPARE(items(), QStringList({"home.kst", "other.kst"}));
        // The chosen folder is stored with a trailing slash.
        QCOMPARE(tab().fileList().searchFolder(), folder.toStdString() + "/");
    }

    // A long summary does not hold the window: clicking another file stops it, and only the
    // later file's figures are shown.
    void theNextClickStopsALongSummary() {
        rig->personalFile();
        const std::string file = temp().file("long.kst");
        {
            std::ofstream out(file, std::ios::binary);
            // 300'000 records make a summary that is still running when the next click comes.
            sample::writeLongPeriod(out, 300'000);
        }
        QVERIFY(rig->start());
        tab().rebuild(temp().path().string());
        QSignalSpy ended(&tab(), &ui::CalculationTab::summaryEnded);
        click("long.kst");
        // summarizing() is already true after the click returns, so the summary runs beyond the
        // click's handling.
        QVERIFY(tab().summarizing());
        click("home.kst");
        // The 50 ms wait gives a second summaryEnded time to arrive. The count of one shows that
        // only one summary reported its end.
        QVERIFY(ended.wait(20000));
        QTest::qWait(50);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(child<QLabel>(page(), "lblFileCreated")->text(),
                 QString("File created : 2024/03/01"));
        QCOMPARE(listing(), QStringList());
    }

    // While a summary waits on the disk, the window goes on handling events and shows the
    // progress; when the reading goes on, the figures come and the progress goes.
    void aSlowSummaryShowsProgressAndLeavesTheWindowResponsive() {
        rig->personalFile();
        writeRecords(temp().file("slow.kst"),
                     {periodHeader(), spanOn("10:00:10 am", "10:00:40 am", 0, 5, 6)});
        // The program is built outside the rig so that it reads through the gated disk, while the
        // rig's other services are reused. gated is declared before program and window, so it
        // outlives both.
        GatedFileSystem gated;
        ProgramModel program({gated, rig->clock, rig->dialogs, rig->locale, rig->settings, rig->net,
                              rig->ras, rig->sound, rig->lock, rig->alertHost},
                             ui::designedSetup(programFolder()));
        ui::MainWindow window(program, true);
        // A failing check lets the reading go before the window waits for it at its end.
        const struct Release {
            GatedFileSystem& gate;
            ~Release() { gate.release(); }
        } releaseAtTheEnd{gated};
        QVERIFY(program.start());
        window.start();
        window.show();
        child<QTabWidget>(window, "PageControl1")
            ->setCurrentWidget(child<QWidget>(window, "tabCalculation"));
        ui::CalculationTab& calculation = *child<ui::CalculationTab>(window, "CalculationTab");
        calculation.rebuild(temp().path().string());
        QSignalSpy ended(&calculation, &ui::CalculationTab::summaryEnded);
        auto* files = child<QListWidget>(window, "ListBox1");
        // The row is selected and itemClicked emitted directly, in place of a mouse click.
        files->setCurrentRow(files->row(files->findItems("slow.kst", {}).front()));
        emit files->itemClicked(files->currentItem());

        // A 10 ms timer that keeps counting shows the event loop runs while the read is held at
        // the gate.
        int ticks = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
        ticking.start(10);
        // QTRY_VERIFY keeps the event loop running until the bar shows or the wait times out.
        QTRY_VERIFY(child<QProgressBar>(window, "pbSummary")->isVisible());
        QVERIFY(ticks > 0);
        QVERIFY(calculation.summarizing());
        QVERIFY(ended.isEmpty());

        // Without this release the read never returns and summaryEnded never comes.
        gated.release();
        QVERIFY(ended.wait(20000));
        QVERIFY(!child<QProgressBar>(window, "pbSummary")->isVisible());
        QCOMPARE(child<QLabel>(window, "lblUsedTime")->text(), QString("00:00:30"));
    }

    void showDetailShowsTheDetailWindowWhichOkHides() {
        QVERIFY(rig->start());
        ui::DetailWindow& detail = tab().messageOut();
        QVERIFY(!detail.isVisible());
        child<QPushButton>(page(), "btnDetail")->click();
        QVERIFY(detail.isVisible());
        QCOMPARE(detail.windowTitle(), QString("Message Output"));
        child<QPushButton>(detail, "btnOK")->click();
        QVERIFY(!detail.isVisible());
    }

    void theDetailWindowComesBackWhereItWasClosed() {
        // The third argument is the screen height, passed as given. With nothing stored, the
        // window opens at (276, 21); a height of 768 gives a list 351 high and 1024 gives 501.
        ui::DetailWindow first(settings(), rig->dialogs, 768);
        QCOMPARE(first.pos(), QPoint(276, 21));
        first.show();
        first.move(100, 200);
        // OK stores the position under MsgOutLeft and MsgOutTop, which the next window reads.
        child<QPushButton>(first, "btnOK")->click();
        QCOMPARE(rig->stored("MsgOutLeft"), std::string("100"));
        QCOMPARE(rig->stored("MsgOutTop"), std::string("200"));
        ui::DetailWindow again(settings(), rig->dialogs, 768);
        QCOMPARE(again.pos(), QPoint(100, 200));
        QCOMPARE(child<QTableView>(again, "lbMessage")->height(), 351);
    }

    void aTallScreenMakesTheListTaller() {
        ui::DetailWindow tall(settings(), rig->dialogs, 1024);
        QCOMPARE(child<QTableView>(tall, "lbMessage")->height(), 501);
    }

    // A stored position that is not a number: the error box, and the set-up goes no further.
    void aPositionThatIsNoNumberStopsTheSetUp() {
        // The top is a valid number and the left is not.
        rig->setting("MsgOutTop", "200");
        rig->setting("MsgOutLeft", "left");
        boxes->expectBox();
        ui::DetailWindow detail(settings(), rig->dialogs, 1200);
        QCOMPARE(boxes->answered, QStringList{"'left' is not a valid integer value"});
        // The top of 200 still applies and the left keeps 276. The list stays at 351 where a 1024
        // screen already gives 501, so no sizing for the 1200 screen took place.
        QCOMPARE(detail.pos(), QPoint(276, 200));
        QCOMPARE(child<QTableView>(detail, "lbMessage")->height(), 351);
    }

  private:
    // Built once per test from the rig's settings store with the decoded keys, then reused;
    // cleanup drops it.
    Settings& settings() {
        if (!settings_) {
            settings_ = std::make_unique<Settings>(rig->settings, SettingsKeys::decode());
        }
        return *settings_;
    }
    ui::CalculationTab& tab() { return *child<ui::CalculationTab>(*rig->window, "CalculationTab"); }
    // The tab's page in the main window, which holds its controls.
    QWidget& page() { return *child<QWidget>(*rig->window, "tabCalculation"); }
    TempFolder& temp() { return rig->temp; }
    // Ends in a slash, the form the tab shows and stores folders in.
    std::string programFolder() { return temp().path().string() + "/"; }

    // A file in a folder of its own beside the program folder.
    std::string inOtherFolder(const std::string& name, const std::vector<ProfileRecord>& records) {
        // Every call uses the same "elsewhere" folder; create_directories accepts a folder that
        // already exists.
        const std::string folder = temp().file("elsewhere");
        fs::create_directories(folder);
        writeRecords(folder + "/" + name, records);
        return folder + "/" + name;
    }

    QStringList items() {
        QStringList texts;
        for (int i = 0; i < child<QListWidget>(page(), "ListBox1")->count(); ++i) {
            texts.append(child<QListWidget>(page(), "ListBox1")->item(i)->text());
        }
        return texts;
    }

    // The Calculation tab is made current first so that the list is shown and visualItemRect gives
    // the item's place on screen.
    void click(const QString& item) {
        child<QTabWidget>(*rig->window, "PageControl1")
            ->setCurrentWidget(child<QWidget>(*rig->window, "tabCalculation"));
        const QList<QListWidgetItem*> found =
            child<QListWidget>(page(), "ListBox1")->findItems(item, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(item));
        QListWidget* list = child<QListWidget>(page(), "ListBox1");
        // Clicks the centre of the item inside the list's viewport, as a user would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.front()).center());
    }

    bool clickAndWait(const QString& item) {
        // The spy exists before the click, so a summary that ends at once is still counted.
        QSignalSpy ended(&tab(), &ui::CalculationTab::summaryEnded);
        click(item);
        return ended.wait(20000);
    }

    // Follows the order of kestro-report's figure lines; the last three get the captions that the
    // tab's labels leave out.
    QStringList figureLines() {
        const QWidget& t = page();
        return {child<QLabel>(t, "lblFileCreated")->text(),
                child<QLabel>(t, "lblFrom")->text(),
                child<QLabel>(t, "lblTo")->text(),
                child<QLabel>(t, "lblFirstRecord")->text(),
                child<QLabel>(t, "lblLastRecord")->text(),
                "Total Time : " + child<QLabel>(t, "lblUsedTime")->text(),
                "Downloaded : " + child<QLabel>(t, "lblReceivedBytes")->text(),
                "Uploaded : " + child<QLabel>(t, "lblSentBytes")->text()};
    }

    // The listing as the detail window shows it.
    QStringList listing() {
        // Each call clicks Show detail before reading the table, so it leaves the detail window
        // shown.
        child<QPushButton>(page(), "btnDetail")->click();
        const QAbstractItemModel* model =
            child<QTableView>(tab().messageOut(), "lbMessage")->model();
        QStringList lines;
        for (int row = 0; row < model->rowCount(); ++row) {
            lines.append(model->index(row, 0).data().toString());
        }
        return lines;
    }

    // Declared before boxes, but cleanup resets each one in its own order.
    std::unique_ptr<MainWindowRig> rig;
    std::unique_ptr<ModalBoxAnswerer> boxes;
    std::unique_ptr<Settings> settings_;
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::CalculationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "calculation_test.moc"
