// The household as the user meets it on the "Settings" tab: "Household folders" adds and
// removes folders and stores the list, the Caps group takes the household's cap in the user's
// form, and the History window's Household page saves its days per machine.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "history_window_rig.h"
#include "main_window_rig.h"
#include "ui/history_window.h"
#include "ui/household_group.h"
#include "ui/kestro_application.h"

namespace kestro::test {

// init and cleanup run around each test slot, so every test starts a new rig with its own personal
// file.
class HouseholdSettingsTest final : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        rig = std::make_unique<MainWindowRig>();
        rig->personalFile();
    }
    // Resetting the rig removes it, with its temporary folder, before the next test.
    void cleanup() { rig.reset(); }

    void foldersAreAddedOnceRemovedAndStored() {
        QVERIFY(rig->start());
        rig->showPage("tabSettings");
        auto* group = child<ui::HouseholdGroup>(*rig->window, "gbHousehold");
        auto* list = child<QListWidget>(*rig->window, "lstHouseholdFolders");
        auto* remove = child<QPushButton>(*rig->window, "btnRemoveHouseholdFolder");
        QCOMPARE(child<QLabel>(*rig->window, "lblHouseholdFolders")->text(),
                 QString("Household folders"));
        QVERIFY(!remove->isEnabled());

        // Each click takes the next answer. The repeated "/sync/house" must not be added again,
        // and "" stands for a cancelled choice.
        QStringList answers{"/sync/house", "/sync/office", "/sync/house", ""};
        group->askFoldersWith([&] { return answers.takeFirst(); });
        for (int i = 0; i < 4; ++i) {
            child<QPushButton>(*rig->window, "btnAddHouseholdFolder")->click();
        }
        // The same folder once, a cancelled choice none.
        QCOMPARE(list->count(), 2);
        // Folders are stored under numbered values "0", "1" and so on, in list order.
        QCOMPARE(stored("0"), QString("/sync/house"));
        QCOMPARE(stored("1"), QString("/sync/office"));

        list->setCurrentRow(0);
        QVERIFY(remove->isEnabled());
        remove->click();
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QString("/sync/office"));
        // After a removal the list is stored again from "0", so the old "1" reads as empty, and
        // the program's household holds only the remaining folder.
        QCOMPARE(stored("0"), QString("/sync/office"));
        QCOMPARE(stored("1"), QString());
        QCOMPARE(rig->program->household().folders(), std::vector<std::string>{"/sync/office"});
    }

    void theHouseholdCapIsTypedInTheCapsGroup() {
        QVERIFY(rig->start());
        rig->showPage("tabSettings");
        auto* cap = child<QLineEdit>(*rig->window, "edCapHousehold");
        cap->setFocus();
        QTest::keyClicks(cap, "1.5 TB");
        QTest::keyClick(cap, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(rig->stored("Cap Household")), QString("1.5 TB"));
        // 1.5 TB is 1.5 × 2⁴⁰ bytes, which is 3 × 2³⁹, so binary units are used. The setting keeps
        // the text as typed.
        QCOMPARE(rig->program->household().cap().cap(), std::optional<std::uint64_t>(3ULL << 39));

        cap->clear();
        // Text that cannot be read as a size leaves the stored cap unchanged and puts a message in
        // the status label.
        QTest::keyClicks(cap, "plenty");
        QTest::keyClick(cap, Qt::Key_Return);
        QCOMPARE(QString::fromStdString(rig->stored("Cap Household")), QString("1.5 TB"));
        QVERIFY(!child<QLabel>(*rig->window, "lblCapSettingsStatus")->text().isEmpty());
    }

    void theHouseholdPageSavesItsDaysPerMachine() {
        // Each subfolder of a household folder is a machine; here "laptop" has one 10-minute span
        // of 7000 bytes down and 300 up on 2024/03/02, which gives the single CSV row below.
        const std::string house = rig->temp.file("house");
        std::filesystem::create_directories(house + "/laptop");
        writeFile(house + "/laptop/home.kst",
                  recordBytes({makeHeaderRecord("2024/03/01", "2024/04/01", 1, 31),
                               makeSpanRecord(7000, 300, "2024/03/02, 10:00:00 am",
                                              "2024/03/02, 10:10:00 am", 10)}));
        rig->setting("0", house, "Household Folders");
        QVERIFY(rig->start());
        // The window gets the program's household directly and is opened on the main window's
        // profile, so its Household page reads the stored folder.
        ui::HistoryWindow history(rig->program->history(), nullptr, nullptr,
                                  &rig->program->household());
        history.open(rig->program->mainWindow().profile());
        history.showHousehold();
        const QString saved = QString::fromStdString(rig->temp.file("household.csv"));
        history.chooseSaveFile = [&](QWidget*, const QString&, const QString&) { return saved; };
        child<QPushButton>(history, "btnSaveData")->click();
        QFile csv(saved);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(csv.readAll()),
                 QString("date,machine,seconds,downloaded,uploaded\n"
                         "2024/03/02,laptop,600,7000,300\n"));
        QVERIFY(child<QLabel>(history, "lblHouseholdStatus")
                    ->text()
                    .startsWith("1 machine and this one: "));
    }

  private:
    QString stored(const char* number) {
        const std::string key = "Software\\Qor\\Kestro v3.2\\Household Folders";
        // A value that is absent reads as an empty string, which is what the comparison with
        // QString() expects.
        return QString::fromStdString(rig->store().readValue(key, number).value_or(""));
    }

    std::unique_ptr<MainWindowRig> rig;
};

}  // namespace kestro::test

// The test runs under KestroApplication instead of a plain test main. Turning off
// quit-on-last-window-closed stops a window closed during a test from quitting the application.
int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::HouseholdSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "household_settings_test.moc"
