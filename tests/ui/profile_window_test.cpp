// The "Create Personal File" dialog as the user meets it from the main window's
// "Create / Modify" button: its controls, creating a file (on disk and in the main window's
// period line), the refusals, and loading an earlier file that the tick then records into.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "main_window_rig.h"
#include "modal_box_answerer.h"
#include "profile_dialog_driver.h"
#include "ui/kestro_application.h"

namespace kestro::test {

namespace {

// Reads the file's records in order, giving readRecord the count read so far as each record's
// number, and stops at the first record it refuses. A file that cannot be opened gives an empty
// list, so a comparison against expected records fails rather than crashing.
std::vector<ProfileRecord> recordsIn(const std::string& path) {
    posix::PosixFileSystem fs;
    FsStatus status;
    std::vector<ProfileRecord> records;
    auto file = fs.open(path, OpenMode::Read, status);
    ProfileRecord record;
    while (file && readRecord(*file, records.size(), record)) {
        records.push_back(record);
    }
    return records;
}

// The first open creates the file. After each durable write the file is opened again read-write,
// so every record after the first goes through a fresh handle. Record n is written as record
// number n.
void writeFile(const std::string& path, const std::vector<ProfileRecord>& records) {
    posix::PosixFileSystem fs;
    FsStatus status;
    auto file = fs.open(path, OpenMode::CreateReadWrite, status);
    for (std::size_t n = 0; n < records.size(); ++n) {
        writeRecordDurably(*file, n, records[n]);
        file = fs.open(path, OpenMode::ReadWrite, status);
    }
}

// Sets the text of the editable boxes rather than picking an index, so the dialog reads the days
// as if typed.
void setDays(ui::ProfileDialog& dialog, const QString& starting, const QString& ending) {
    child<QComboBox>(dialog, "cbStartingDay")->setCurrentText(starting);
    child<QComboBox>(dialog, "cbEndingDay")->setCurrentText(ending);
}

}  // namespace

// Each test queues the driver's answers to the dialog and the name prompt before clicking the main
// window's button. The click then plays them in order before it returns. The checks after the
// click see the finished outcome, and cleanup proves nothing else appeared.
class ProfileWindowTest final : public QObject {
    Q_OBJECT

  private slots:
    // The driver holds the answerer by reference, so boxes is made first. folder ends in a slash
    // so file names can be appended directly.
    void init() {
        boxes = std::make_unique<ModalBoxAnswerer>();
        driver = std::make_unique<ProfileDialogDriver>(*boxes);
        rig = std::make_unique<MainWindowRig>();
        folder = rig->temp.path().string() + "/";
    }
    // Fails the test if any box or dialog came unasked or a queued step never played. Teardown
    // runs in reverse order of creation, so the driver outlives nothing it refers to.
    void cleanup() {
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        QVERIFY2(driver->unexpected.isEmpty(), qPrintable(driver->unexpected.join(" | ")));
        QVERIFY(driver->allPlayed());
        rig.reset();
        driver.reset();
        boxes.reset();
    }

    // With no personal file, the dialog opens at days 1 and 31. Choosing 15 to 14 and the name
    // "home" must write home.kst holding exactly one header record, update the period line and
    // status bar, and store the file name in the settings.
    void creatingFifteenToFourteenWritesTheHeaderAndShowsThePeriod() {
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        bool shown = false;
        // Runs only when the dialog opens inside the click below. shown proves it did, since a
        // handler that never ran would check nothing.
        driver->inDialog([&](ui::ProfileDialog& d) {
            shown = true;
            checkControls(d);
            QCOMPARE(child<QLabel>(d, "lblActiveUser")->text(), QString("Active User : none"));
            QCOMPARE(child<QComboBox>(d, "cbStartingDay")->currentText(), QString("1"));
            QCOMPARE(child<QComboBox>(d, "cbEndingDay")->currentText(), QString("31"));
            setDays(d, "15", "14");
            child<QPushButton>(d, "btnOK")->click();
        });
        driver->typeName("home");

        child<QPushButton>(w, "btnCreateModify")->click();

        QVERIFY(shown);
        // Being gone after close means the window created the dialog for this one use.
        QVERIFY(w.findChild<ui::ProfileDialog*>() == nullptr);  // destroyed when it closed
        QCOMPARE(recordsIn(folder + "home.kst"),
                 std::vector<ProfileRecord>{makeHeaderRecord("2024/03/20", "2024/04/15", 15, 14)});
        QCOMPARE(child<QLabel>(w, "lblDayPeriod")->text(),
                 QString("Active user : 15 to 14 - home - "));
        QCOMPARE(child<QLabel>(w, "lblStatusBar")->text(), QString("Created a new personal file."));
        QCOMPARE(rig->stored("Personal Account"), std::string("home.kst"));
        // The name prompt came exactly once, empty, centred on the screen, with the title and text
        // the driver recorded for it.
        QCOMPARE(driver->promptTexts, QStringList{""});
        QCOMPARE(driver->promptPlaces, QStringList{"centred"});
        QCOMPARE(driver->promptLabels,
                 QStringList{"Qor Kestro v3.2|This will create a new personal file or update an "
                             "existed personal file when found. \r\n\r\nPlease input a filename "
                             "without file extension :"});
    }

    // With home.kst present, choosing 7 to 7 brings one box and leaves the dialog open. The second
    // queued handler then cancels it. No name is asked for, and the file keeps its size.
    void sameStartingAndEndingDayIsRefusedAndTheDialogStays() {
        // The label checked below shows what this gives: days 1 to 31 under the name home.
        rig->personalFile();
        QVERIFY(rig->start());
        const auto before = std::filesystem::file_size(folder + "home.kst");
        driver->inDialog([&](ui::ProfileDialog& d) {
            QCOMPARE(child<QLabel>(d, "lblActiveUser")->text(),
                     QString("Active User : 1 to 31 - home -"));
            setDays(d, "7", "7");
            boxes->expectBox();
            child<QPushButton>(d, "btnOK")->click();
        });
        // Queued second, so it plays only after the refusal box has been answered and the dialog
        // is still showing.
        driver->inDialog([](ui::ProfileDialog& d) { child<QPushButton>(d, "btnCancel")->click(); });

        child<QPushButton>(*rig->window, "btnCreateModify")->click();

        QCOMPARE(boxes->answered, QStringList{"Starting day and Ending day cannot be the same"});
        QVERIFY(driver->promptTexts.isEmpty());
        QCOMPARE(std::filesystem::file_size(folder + "home.kst"), before);
    }

    // A name containing '/' is refused with a box. The prompt then returns with the refused text
    // filled in, and cancelling it ends the attempt. Nothing is stored, and no folder "a" is made.
    void aNameWithASlashIsRefusedAndAskedAgainAsTyped() {
        QVERIFY(rig->start());
        driver->inDialog([&](ui::ProfileDialog& d) {
            setDays(d, "15", "14");
            child<QPushButton>(d, "btnOK")->click();
        });
        driver->typeName("a/b", true);
        driver->cancelName();
        driver->inDialog([](ui::ProfileDialog& d) { child<QPushButton>(d, "btnCancel")->click(); });

        child<QPushButton>(*rig->window, "btnCreateModify")->click();

        QCOMPARE(boxes->answered,
                 QStringList{"Filename may not include below characters.\r\n\\ / : * ? \" < > |"});
        // Two prompts, the second starting from "a/b": the refusal leads back to the prompt rather
        // than to the dialog.
        QCOMPARE(driver->promptTexts, (QStringList{"", "a/b"}));
        QCOMPARE(driver->promptPlaces, (QStringList{"centred", "centred"}));
        QCOMPARE(rig->stored("Personal Account"), std::string());
        QVERIFY(!std::filesystem::exists(folder + "a"));
    }

    // A file picked outside the program folder is refused with a box, and the settings keep no
    // personal file.
    void loadingFromAnotherFolderIsRefused() {
        QVERIFY(rig->start());
        std::filesystem::create_directory(folder + "other");
        writeFile(folder + "other/old.kst", {makeHeaderRecord("2024/02/01", "2024/03/01", 1, 31)});
        QString askedFolder;
        QString askedFilter;
        // Replacing the hook keeps a real file dialog from opening. It records the start folder
        // and filter the window asks with, and returns a file one folder down.
        rig->window->chooseProfileFile = [&](QWidget*, const QString& start,
                                             const QString& filter) {
            askedFolder = start;
            askedFilter = filter;
            return QString::fromStdString(folder + "other/old.kst");
        };
        driver->inDialog([&](ui::ProfileDialog& d) {
            boxes->expectBox();
            child<QPushButton>(d, "btnLoad")->click();
        });
        driver->inDialog([](ui::ProfileDialog& d) { child<QPushButton>(d, "btnCancel")->click(); });

        child<QPushButton>(*rig->window, "btnCreateModify")->click();

        QCOMPARE(askedFolder, QString::fromStdString(folder));
        QCOMPARE(askedFilter, QString("Personal File(*.kst)"));
        QCOMPARE(boxes->answered,
                 QStringList{"Invalid path found. Only accept file in application directory."});
        QCOMPARE(rig->stored("Personal Account"), std::string());
    }

    // The settings name home.kst, which does not exist, and old.kst holds a header and one span.
    // Loading old.kst switches the window to it. Once the adapter has an address, the running tick
    // appends a third record to old.kst and never creates home.kst.
    void loadingAnEarlierFileSwitchesToItAndTheTickRecordsIntoIt() {
        rig->setting("Personal Account", "home.kst");  // named, but no longer there
        rig->setting("Check Options Adapters", "2");
        rig->setting("0", "eth0", "Adapters");
        rig->net.params.dnsServers = {"192.0.2.53"};
        rig->net.addAdapter("eth0", 2, {{"0.0.0.0", "0.0.0.0"}}, 5000, 700);
        const std::vector<ProfileRecord> old{
            makeHeaderRecord("2024/03/01", "2024/04/01", 1, 31),
            makeSpanRecord(10, 20, "2024/03/02, 10:00:00 am", "2024/03/02, 10:05:00 am", 5)};
        writeFile(folder + "old.kst", old);
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        w.chooseProfileFile = [&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(folder + "old.kst");
        };
        driver->inDialog([&](ui::ProfileDialog& d) {
            boxes->expectBox();
            child<QPushButton>(d, "btnLoad")->click();
        });

        child<QPushButton>(w, "btnCreateModify")->click();

        QCOMPARE(boxes->answered, QStringList{"Completed to load previous personal file."});
        QCOMPARE(rig->stored("Personal Account"), std::string("old.kst"));
        QCOMPARE(child<QLabel>(w, "lblStatusBar")->text(), QString("Used previous personal file."));
        QCOMPARE(child<QLabel>(w, "lblDayPeriod")->text(),
                 QString("Period : from 01 to 31 - old -"));

        // A 5 ms tick that moves the test clock one second each time lets spans build quickly.
        // QTRY polls for up to 3000 ms until the file holds three records.
        child<QTimer>(w, "MainTimer")->setInterval(5);
        QObject::connect(child<QTimer>(w, "MainTimer"), &QTimer::timeout,
                         [this] { rig->clock.advanceSeconds(1); });
        rig->net.adapters[0].addresses = {{"192.0.2.10", "255.255.255.0"}};
        QTRY_COMPARE_WITH_TIMEOUT(recordsIn(folder + "old.kst").size(), std::size_t{3}, 3000);
        const auto records = recordsIn(folder + "old.kst");
        // The earlier span is read back unchanged, so loading kept the file's contents and the new
        // span was appended after them.
        QCOMPARE(records[1], old[1]);
        // The new span's stamp is on 2024/03/20, the same day the header created in the first test
        // begins on.
        QVERIFY(records[2].startStamp.starts_with("2024/03/20, 10:00:"));
        QVERIFY(!std::filesystem::exists(folder + "home.kst"));
    }

  private:
    // Labels and buttons are both checked through their "text" property, so one table covers both
    // kinds. Starting day offers 28 entries and ending day 31, the last of which is "31".
    static void checkControls(ui::ProfileDialog& d) {
        QCOMPARE(d.windowTitle(), QString("Create Personal File"));
        const std::pair<const char*, QString> captions[] = {
            {"Label1", "Starting day :"}, {"Label2", "Ending day :"},
            {"btnLoad", "&Load"},         {"btnOK", "&OK"},
            {"btnCancel", "&Cancel"},
        };
        for (const auto& [name, caption] : captions) {
            auto* widget = d.findChild<QWidget*>(name);
            QVERIFY2(widget != nullptr, name);
            QCOMPARE(widget->property("text").toString(), caption);
        }
        QVERIFY(child<QLabel>(d, "Label1")->font().bold());
        QVERIFY(child<QLabel>(d, "lblInformation")->text().startsWith("Kestro is a program"));
        QVERIFY(child<QLabel>(d, "lblInformation")->wordWrap());
        QCOMPARE(child<QFrame>(d, "Bevel1")->frameShape(), QFrame::HLine);
        auto* starting = child<QComboBox>(d, "cbStartingDay");
        auto* ending = child<QComboBox>(d, "cbEndingDay");
        QVERIFY(starting->isEditable() && ending->isEditable());
        QCOMPARE(starting->count(), 28);
        QCOMPARE(ending->count(), 31);
        QCOMPARE(ending->itemText(30), QString("31"));
        QVERIFY(d.findChild<QLabel*>("lblActiveUser") != nullptr);
    }

    // Made fresh in init and destroyed in cleanup, so no test sees another's queued answers or
    // files.
    std::unique_ptr<ModalBoxAnswerer> boxes;
    std::unique_ptr<ProfileDialogDriver> driver;
    std::unique_ptr<MainWindowRig> rig;
    std::string folder;
};

}  // namespace kestro::test

// The application must exist before any widget. Quitting on last window closed is off, so the
// dialogs and main windows closing between tests do not end the run.
int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::ProfileWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "profile_window_test.moc"
