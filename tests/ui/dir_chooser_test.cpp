// The directory chooser over real folders: where it opens, its history rules (bare mount
// points, letter case, ten entries, missing folders), OK and Cancel, the tree's keys and the
// remembered tree width, and stored values it cannot use.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStorageInfo>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>

#include "memory_settings_store.h"
#include "modal_box_answerer.h"
#include "platform/posix/posix_file_system.h"
#include "temp_folder.h"
#include "ui/folder_chooser.h"
#include "ui/kestro_application.h"
#include "ui/qt_dialogs.h"

namespace kestro::test {

namespace fs = std::filesystem;

class DirChooserTest final : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        boxes = std::make_unique<ModalBoxAnswerer>();
        temp = std::make_unique<TempFolder>();
        store = std::make_unique<MemorySettingsStore>();
        settings = std::make_unique<Settings>(*store, SettingsKeys::decode());
        history = std::make_unique<FolderHistory>(*settings, disk, dialogs);
    }
    void cleanup() {
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        chooser.reset();
        history.reset();
        settings.reset();
        store.reset();
        temp.reset();
        boxes.reset();
    }

    void opensOnTheLastDirectoryWithTheStoredHistory() {
        const QString a = folder("a"), b = folder("b/c");
        storeHistory({a, b});
        settings->write(Setting::LastDirectory, b.toStdString());
        open();
        QCOMPARE(chooser->windowTitle(), QString("Directory"));
        QCOMPARE(chooser->edToPath->text(), b);
        QCOMPARE(chooser->selectedFolder(), b);
        QCOMPARE(comboItems(), QStringList({a, b}));
        QVERIFY(chooser->tvFolders->isExpanded(chooser->tvFolders->currentIndex()));
    }

    void aVanishedLastDirectoryOpensOnTheCurrentFolder() {
        settings->write(Setting::LastDirectory, temp->file("gone"));
        open();
        QCOMPARE(chooser->selectedFolder(), QDir::currentPath());
        QCOMPARE(chooser->edToPath->text(), QDir::currentPath());
    }

    // A bare "C:" names the root of that drive: it is stored with its separator.
    void aTypedBareDriveIsStoredWithItsSeparator() {
        const QString drive = folder("C:");
        const QString before = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(temp->path().string()));
        open();
        chooser->cbHistoryPath->setEditText("C:");
        QTest::keyClick(chooser->cbHistoryPath->lineEdit(), Qt::Key_Return);
        QDir::setCurrent(before);
        QCOMPARE(storedHistory(), QStringList({"C:/"}));
        QCOMPARE(chooser->selectedFolder(), drive);
        QVERIFY(chooser->isVisible());  // Enter went to the history box, not to OK
    }

    void acceptingAFolderKnownInOtherLetterCaseKeepsTheHistory() {
        const QString x = folder("x"), known = folder("Alpha"), y = folder("y");
        const QString upper = folder("ALPHA");
        storeHistory({x, known, y});
        open();
        chooser->setTreeFolder(upper);
        chooser->btnOK->click();
        QCOMPARE(chooser->Tag, 1);
        QCOMPARE(storedHistory(), QStringList({x, known, y}));
        QCOMPARE(settings->stored(Setting::LastDirectory), upper.toStdString());
    }

    void withTenFoldersANewOneGoesFirstAndTheOldestGoes() {
        QStringList ten;
        for (int n = 0; n < 10; ++n) {
            ten.append(folder("old" + std::to_string(n)));
        }
        storeHistory(ten);
        const QString fresh = folder("fresh");
        open();
        chooser->setTreeFolder(fresh);
        chooser->btnOK->click();
        QCOMPARE(storedHistory(), QStringList{fresh} + ten.mid(0, 9));
    }

    // Entries that are no longer folders (one removed, one now a file) leave the history and
    // the stored values close up behind them.
    void aChosenEntryThatIsNoLongerAFolderLeavesTheHistory() {
        const QString a = folder("a"), gone = folder("gone"), b = folder("b");
        const QString file = QString::fromStdString(temp->file("file"));
        writeFile(file.toStdString(), "x");
        storeHistory({a, gone, file, b});
        fs::remove(gone.toStdString());
        open();
        const QString shown = chooser->edToPath->text();
        for (int item : {1, 1}) {
            boxes->expectBox();
            emit chooser->cbHistoryPath->activated(item);
        }
        QCOMPARE(boxes->answered,
                 QStringList({"Directory does not exist.", "Directory does not exist."}));
        QCOMPARE(storedHistory(), QStringList({a, b}));
        QCOMPARE(storeValues(settings->keys().folderHistoryKey), QStringList({"0", "1"}));
        QCOMPARE(chooser->edToPath->text(), shown);
        chooser.reset();
        open();
        QCOMPARE(comboItems(), QStringList({a, b}));
    }

    void choosingAnExistingEntryGoesThereAndKeepsItsPlace() {
        const QString a = folder("a"), b = folder("b");
        storeHistory({a, b});
        open();
        emit chooser->cbHistoryPath->activated(1);
        QCOMPARE(chooser->selectedFolder(), b);
        QCOMPARE(chooser->edToPath->text(), b);
        QCOMPARE(storedHistory(), QStringList({a, b}));
    }

    void okWithoutAFolderKeepsTheWindowOpenAndStoresNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing") << QString::fromStdString("/no/such/folder");
    }
    void okWithoutAFolderKeepsTheWindowOpenAndStoresNothing() {
        QFETCH(QString, path);
        open();
        chooser->edToPath->setText(path);
        boxes->expectBox();
        chooser->btnOK->click();
        QCOMPARE(boxes->answered, QStringList{"Failing to get folder name."});
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->Tag, 0);
        QCOMPARE(settings->stored(Setting::LastDirectory), std::string());
        QCOMPARE(storedHistory(), QStringList());
    }

    void cancelStoresTheTreeWidthOnly() {
        storeHistory({folder("a")});
        open();
        chooser->setTreeFolder(folder("b"));
        chooser->btnCancel->click();
        QCOMPARE(chooser->Tag, 0);
        QVERIFY(!chooser->isVisible());
        QCOMPARE(settings->stored(Setting::DirWidthOfShellTree),
                 std::to_string(chooser->pnTree->width()));
        QCOMPARE(storedHistory(), QStringList({folder("a")}));
        QCOMPARE(settings->stored(Setting::LastDirectory), std::string());
    }

    void theStoredTreeWidthIsUsedWithinItsBounds_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("error");
        const int designed = ui::FolderChooser::kDesignedTreeWidth;
        QTest::newRow("none") << QString() << designed << QString();
        QTest::newRow("10") << "10" << designed << QString();
        QTest::newRow("11") << "11" << 11 << QString();
        QTest::newRow("349") << "349" << 349 << QString();
        QTest::newRow("350") << "350" << designed << QString();
        QTest::newRow("not a number")
            << "wide" << designed << "'wide' is not a valid integer value";
    }
    void theStoredTreeWidthIsUsedWithinItsBounds() {
        QFETCH(QString, stored);
        QFETCH(int, width);
        QFETCH(QString, error);
        if (!stored.isEmpty()) {
            settings->write(Setting::DirWidthOfShellTree, stored.toStdString());
        }
        if (!error.isEmpty()) {
            boxes->expectBox();
        }
        open();
        QCOMPARE(boxes->answered, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(chooser->pnTree->width(), width);
    }

    void ctrlKeysOnTheTreeGoUpCollapseAndRefresh() {
        const QString parent = folder("p"), child = folder("p/q");
        open();
        chooser->setTreeFolder(child);
        QTest::keyRelease(chooser->tvFolders, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(chooser->selectedFolder(), child);
        QTest::keyRelease(chooser->tvFolders, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(chooser->selectedFolder(), parent);
        QCOMPARE(chooser->edToPath->text(), parent);

        chooser->tvFolders->expand(chooser->tvFolders->currentIndex());
        QTest::keyRelease(chooser->tvFolders, Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(!chooser->tvFolders->isExpanded(chooser->tvFolders->currentIndex()));

        const QAbstractItemModel* before = chooser->tvFolders->model();
        QTest::keyRelease(chooser->tvFolders, Qt::Key_Left, Qt::ControlModifier);
        QVERIFY(chooser->tvFolders->model() != before);
        QCOMPARE(chooser->selectedFolder(), parent);
    }

    // The mount-point selector follows the tree and takes the tree to a mount point; the
    // file list shows the selected folder's files.
    void mountPointsAndFilesFollowTheTree() {
        const QString shown = folder("shown");
        writeFile(temp->file("shown/period.kst"), "x");
        open();
        chooser->setTreeFolder(shown);
        QCOMPARE(chooser->cbDrives->currentText(), QStorageInfo(shown).rootPath());
        QTRY_COMPARE(fileNames(), QStringList{"period.kst"});

        const int root = chooser->cbDrives->findText("/");
        QVERIFY(root >= 0);
        emit chooser->cbDrives->activated(root);
        QCOMPARE(chooser->selectedFolder(), QString("/"));
        QCOMPARE(chooser->edToPath->text(), QString("/"));
    }

    void refreshWithoutASelectedFolderIsTold() {
        open();
        chooser->tvFolders->setCurrentIndex(QModelIndex());
        boxes->expectBox();
        chooser->btnRefresh1->click();
        QCOMPARE(boxes->answered, QStringList{"There is no folder selected in the tree."});
    }

    void refreshAfterTheShownFolderVanishedShowsItsParent() {
        const QString parent = folder("p"), child = folder("p/q");
        open();
        chooser->setTreeFolder(child);
        fs::remove(child.toStdString());
        chooser->btnRefresh1->click();
        QCOMPARE(chooser->selectedFolder(), parent);
    }

  private:
    QString folder(const std::string& name) {
        const std::string path = temp->file(name);
        fs::create_directories(path);
        return QString::fromStdString(path);
    }
    void storeHistory(const QStringList& folders) {
        for (int n = 0; n < folders.size(); ++n) {
            store->keys[settings->keys().folderHistoryKey][std::to_string(n)] =
                folders[n].toStdString();
        }
    }
    QStringList storeValues(const std::string& key) {
        QStringList names;
        for (const auto& [name, value] : store->keys[key]) {
            if (!value.empty()) {
                names.append(QString::fromStdString(name));
            }
        }
        return names;
    }
    QStringList storedHistory() {
        QStringList folders;
        for (int n = 0; n < 10; ++n) {
            const auto& key = store->keys[settings->keys().folderHistoryKey];
            const auto value = key.find(std::to_string(n));
            if (value != key.end() && !value->second.empty()) {
                folders.append(QString::fromStdString(value->second));
            }
        }
        return folders;
    }
    QStringList fileNames() {
        const QAbstractItemModel* files = chooser->lvFiles->model();
        const QModelIndex root = chooser->lvFiles->rootIndex();
        QStringList names;
        for (int row = 0; row < files->rowCount(root); ++row) {
            names.append(files->index(row, 0, root).data().toString());
        }
        return names;
    }
    QStringList comboItems() {
        QStringList items;
        for (int i = 0; i < chooser->cbHistoryPath->count(); ++i) {
            items.append(chooser->cbHistoryPath->itemText(i));
        }
        return items;
    }
    void open() {
        chooser = std::make_unique<ui::FolderChooser>(*history, *settings, dialogs);
        chooser->show();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ModalBoxAnswerer> boxes;
    std::unique_ptr<TempFolder> temp;
    posix::PosixFileSystem disk;
    ui::QtDialogs dialogs;
    std::unique_ptr<MemorySettingsStore> store;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<FolderHistory> history;
    std::unique_ptr<ui::FolderChooser> chooser;
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::DirChooserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dir_chooser_test.moc"
