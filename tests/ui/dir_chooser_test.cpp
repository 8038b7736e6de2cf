// The directory chooser over real folders: where and how it opens, its history rules (bare mount
// points, letter case, ten entries, missing folders), OK and Cancel, the tree's keys and the
// remembered tree width, and stored values it cannot use.

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStorageInfo>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

#include "find_widget.h"
#include "memory_settings_store.h"
#include "modal_box_answerer.h"
#include "platform/posix/posix_file_system.h"
#include "screen_centre_check.h"
#include "temp_folder.h"
#include "ui/folder_chooser.h"
#include "ui/kestro_application.h"
#include "ui/qt_dialogs.h"

namespace kestro::test {

namespace fs = std::filesystem;

class DirChooserTest final : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test and builds everything fresh. The answerer comes first, and its
    // unexpected list is checked in cleanup. The settings sit over the in-memory store, and the
    // history sits over those settings, the disk and the dialogs, so each member needs the ones
    // made before it.
    void init() {
        boxes = std::make_unique<ModalBoxAnswerer>();
        temp = std::make_unique<TempFolder>();
        store = std::make_unique<MemorySettingsStore>();
        settings = std::make_unique<Settings>(*store, SettingsKeys::decode());
        history = std::make_unique<FolderHistory>(*settings, disk, dialogs);
    }
    // Fails the test if any message box came without expectBox, joining their texts into the
    // failure message. Then it frees each member before the things it uses: the chooser and its
    // owner window before the history, the history before the settings, and the settings before
    // the store.
    void cleanup() {
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        chooser.reset();
        mainWindow.reset();
        history.reset();
        settings.reset();
        store.reset();
        temp.reset();
        boxes.reset();
    }

    // Two folders are stored in the history, and the second is also the last directory. The path
    // edit, the selection and the history box must all open on it, with the history items in
    // stored order and the chosen tree node expanded.
    void opensOnTheLastDirectoryWithTheStoredHistory() {
        const QString a = folder("a"), b = folder("b/c");
        storeHistory({a, b});
        settings->write(Setting::LastDirectory, b.toStdString());
        open();
        QCOMPARE(chooser->windowTitle(), QString("Directory"));
        QCOMPARE(child<QLineEdit>(*chooser, "edToPath")->text(), b);
        QCOMPARE(chooser->selectedFolder(), b);
        QCOMPARE(comboItems(), QStringList({a, b}));
        const QTreeView* tvFolders = child<QTreeView>(*chooser, "tvFolders");
        QVERIFY(tvFolders->isExpanded(tvFolders->currentIndex()));
    }

    // Opened from a main window at the screen's edge, the chooser lies in the middle of the
    // screen, shows its file list's columns whole, and keeps the chosen folder in sight in the
    // tree while the many folders above it are read in.
    void opensCentredWithWholeColumnsAndTheChosenFolderInSight() {
        // d80 has seventy sibling folders sorted before it, so the tree must scroll to keep it
        // visible.
        const QString chosen = manyFolders();
        // A subfolder and two files give the file list a folder row and two file rows, each with
        // its own type text.
        folder("many/d80/sub");
        writeFile(temp->file("many/d80/period.kst"), std::string(104, '\0'));
        writeFile(temp->file("many/d80/alertB.wav"), "RIFF....WAVEfmt ");
        settings->write(Setting::LastDirectory, chosen.toStdString());
        // A small owner window at the screen's top-left corner, so a chooser placed over its owner
        // rather than over the screen would fail the centre check.
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setGeometry(0, 0, 320, 240);
        mainWindow->show();

        // Blocks until every folder above d80 is loaded. A QTRY failure inside a helper only
        // leaves the helper, so the test checks currentTestFailed and stops.
        openReadingAbove(chosen, mainWindow.get());
        if (QTest::currentTestFailed()) {
            return;
        }

        QVERIFY2(centredOnScreen(*chooser), qPrintable(placeOf(*chooser)));
        QCOMPARE(chooser->selectedFolder(), chosen);
        const QModelIndex node = child<QTreeView>(*chooser, "tvFolders")->currentIndex();
        // The folders d10 to d89 sort by name, so d80 is row 80 - 10 = 70.
        QCOMPARE(node.row(), 70);
        // The node's rectangle is in viewport coordinates, so overlapping the viewport's rect
        // means at least part of it is visible; on failure the row's y and the view height are
        // printed.
        const QRect inView = child<QTreeView>(*chooser, "tvFolders")->viewport()->rect();
        QVERIFY2(child<QTreeView>(*chooser, "tvFolders")->visualRect(node).intersects(inView),
                 qPrintable(QString("row at %1 in a view %2 high")
                                .arg(child<QTreeView>(*chooser, "tvFolders")->visualRect(node).y())
                                .arg(inView.height())));

        // The program folder's kind of content fits beside the tree as the window opens.
        QTRY_COMPARE(fileNames(), (QStringList{"alertB.wav", "period.kst", "sub"}));
        // Columns must fit their titles and contents as the window first opens, before any
        // refresh.
        checkColumnsWhole();
        // The header's total length must fit the viewport width, so no column runs past the list's
        // right edge.
        QVERIFY2(child<QTreeView>(*chooser, "lvFiles")->header()->length() <=
                     child<QTreeView>(*chooser, "lvFiles")->viewport()->width(),
                 "columns beyond the list's edge");

        // A longer type's name widens its column, also after a refresh.
        writeFile(temp->file("many/d80/notes.txt"), "plain words\n");
        // Refresh reads the folder again, so notes.txt, written after opening, must appear.
        child<QToolButton>(*chooser, "btnRefresh1")->click();
        QTRY_COMPARE(fileNames(), (QStringList{"alertB.wav", "notes.txt", "period.kst", "sub"}));
        // Type texts fill in after the names, so this waits until all four rows have a non-empty
        // type before the widths are measured.
        QTRY_VERIFY(typeNames().size() == 4 && !typeNames().contains(QString()));
        checkColumnsWhole();
    }

    // Once the user scrolls the tree, folders read in later leave it where the user put it.
    void theTreeStaysWhereTheUserScrollsIt() {
        // Five children inside d10, which sits at row 0, far above the chosen d80.
        const QString chosen = manyFolders();
        for (int n = 0; n < 5; ++n) {
            folder("many/d10/x" + std::to_string(n));
        }
        settings->write(Setting::LastDirectory, chosen.toStdString());
        openReadingAbove(chosen);
        if (QTest::currentTestFailed()) {
            return;
        }
        QScrollBar* bar = child<QTreeView>(*chooser, "tvFolders")->verticalScrollBar();
        // After opening, the tree has been scrolled down to show d80.
        QVERIFY(bar->value() > 0);

        // Acts as the user dragging to the top; from then on the tree's position belongs to the
        // user.
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(bar->value(), 0);
        const auto* folders =
            qobject_cast<QFileSystemModel*>(child<QTreeView>(*chooser, "tvFolders")->model());
        // folder() returns the existing path of d10, which is only needed here for its model
        // index.
        const QModelIndex opened = folders->index(folder("many/d10"));
        // the user opens a folder far above
        child<QTreeView>(*chooser, "tvFolders")->expand(opened);
        // Waits until the five children of d10 are loaded; they are inserted above d80.
        QTRY_COMPARE(folders->rowCount(opened), 5);
        // Two extra event rounds let any delayed sort or scroll-to-current run before the position
        // is checked.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);
    }

    void aVanishedLastDirectoryOpensOnTheCurrentFolder() {
        // "gone" is never created, so the stored last directory does not exist.
        settings->write(Setting::LastDirectory, temp->file("gone"));
        open();
        // Falls back to the process's current directory, in both the selection and the path edit.
        QCOMPARE(chooser->selectedFolder(), QDir::currentPath());
        QCOMPARE(child<QLineEdit>(*chooser, "edToPath")->text(), QDir::currentPath());
    }

    // A bare "C:" names the root of that drive: it is stored with its separator.
    void aTypedBareDriveIsStoredWithItsSeparator() {
        // A real folder named "C:" inside the temporary folder, for a relative "C:" to resolve to.
        const QString drive = folder("C:");
        const QString before = QDir::currentPath();
        // The relative "C:" is resolved against the current directory, so it is pointed at the
        // temporary folder for the typing only.
        QDir::setCurrent(QString::fromStdString(temp->path().string()));
        open();
        child<QComboBox>(*chooser, "cbHistoryPath")->setEditText("C:");
        QTest::keyClick(child<QComboBox>(*chooser, "cbHistoryPath")->lineEdit(), Qt::Key_Return);
        // Restored before the checks, so a failing comparison does not leave the process in the
        // temporary folder.
        QDir::setCurrent(before);
        // Stored text is exactly "C:/": the typed name with a separator added, not the full path.
        QCOMPARE(storedHistory(), QStringList({"C:/"}));
        QCOMPARE(chooser->selectedFolder(), drive);
        QVERIFY(chooser->isVisible());  // Enter went to the history box, not to OK
    }

    void acceptingAFolderKnownInOtherLetterCaseKeepsTheHistory() {
        // Both "Alpha" and "ALPHA" are created. On a case-sensitive file system these are two
        // folders, while only "Alpha" is in the history.
        const QString x = folder("x"), known = folder("Alpha"), y = folder("y");
        const QString upper = folder("ALPHA");
        storeHistory({x, known, y});
        open();
        chooser->setTreeFolder(upper);
        child<QPushButton>(*chooser, "btnOK")->click();
        QVERIFY(chooser->chosenFolder().has_value());
        // The history is neither reordered nor extended, because the upper-case folder matches a
        // known entry when case is ignored; the last directory, though, keeps the exact case
        // chosen.
        QCOMPARE(storedHistory(), QStringList({x, known, y}));
        QCOMPARE(settings->stored(Setting::LastDirectory), upper.toStdString());
    }

    // Ten entries fill every slot that storedHistory reads (0 to 9).
    void withTenFoldersANewOneGoesFirstAndTheOldestGoes() {
        QStringList ten;
        for (int n = 0; n < 10; ++n) {
            ten.append(folder("old" + std::to_string(n)));
        }
        storeHistory(ten);
        const QString fresh = folder("fresh");
        open();
        chooser->setTreeFolder(fresh);
        child<QPushButton>(*chooser, "btnOK")->click();
        // The new folder takes slot 0 and old0 to old8 move down one; old9 falls off the end.
        QCOMPARE(storedHistory(), QStringList{fresh} + ten.mid(0, 9));
    }

    // Entries that are no longer folders (one removed, one now a file) leave the history and
    // the stored values close up behind them.
    void aChosenEntryThatIsNoLongerAFolderLeavesTheHistory() {
        // The history order is a, gone, file, b. gone is removed after storing and file is a plain
        // file, so two entries are no longer folders.
        const QString a = folder("a"), gone = folder("gone"), b = folder("b");
        const QString file = QString::fromStdString(temp->file("file"));
        writeFile(file.toStdString(), "x");
        storeHistory({a, gone, file, b});
        fs::remove(gone.toStdString());
        open();
        const QString shown = child<QLineEdit>(*chooser, "edToPath")->text();
        // Item 1 is activated twice. First it is "gone"; once that entry is removed, "file" moves
        // up to index 1, so the second activation hits it. Each activation raises one box.
        for (int item : {1, 1}) {
            boxes->expectBox();
            emit child<QComboBox>(*chooser, "cbHistoryPath")->activated(item);
        }
        QCOMPARE(boxes->answered,
                 QStringList({"Directory does not exist.", "Directory does not exist."}));
        QCOMPARE(storedHistory(), QStringList({a, b}));
        // Only slots "0" and "1" still hold values, so the remaining entries moved down and left
        // no empty slot between them.
        QCOMPARE(storeValues(settings->keys().folderHistoryKey), QStringList({"0", "1"}));
        // A rejected entry leaves the path edit as it was.
        QCOMPARE(child<QLineEdit>(*chooser, "edToPath")->text(), shown);
        // Reopening reads the history back from the store, proving the removals were written and
        // not only made in the box.
        chooser.reset();
        open();
        QCOMPARE(comboItems(), QStringList({a, b}));
    }

    void choosingAnExistingEntryGoesThereAndKeepsItsPlace() {
        const QString a = folder("a"), b = folder("b");
        storeHistory({a, b});
        open();
        // Emits activated as a user's pick of row 1 would, without opening the drop-down.
        emit child<QComboBox>(*chooser, "cbHistoryPath")->activated(1);
        QCOMPARE(chooser->selectedFolder(), b);
        QCOMPARE(child<QLineEdit>(*chooser, "edToPath")->text(), b);
        QCOMPARE(storedHistory(), QStringList({a, b}));
    }

    // One row with an empty path and one with a path that does not exist.
    void okWithoutAFolderKeepsTheWindowOpenAndStoresNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing") << QString::fromStdString("/no/such/folder");
    }
    // OK raises one box, and the window stays open with nothing chosen; neither the last directory
    // nor the history is written.
    void okWithoutAFolderKeepsTheWindowOpenAndStoresNothing() {
        QFETCH(QString, path);
        open();
        child<QLineEdit>(*chooser, "edToPath")->setText(path);
        boxes->expectBox();
        child<QPushButton>(*chooser, "btnOK")->click();
        QCOMPARE(boxes->answered, QStringList{"Failing to get folder name."});
        QVERIFY(chooser->isVisible());
        QVERIFY(!chooser->chosenFolder().has_value());
        QCOMPARE(settings->stored(Setting::LastDirectory), std::string());
        QCOMPARE(storedHistory(), QStringList());
    }

    // The tree is moved to another folder before Cancel, so the check shows that Cancel does not
    // store it.
    void cancelStoresTheTreeWidthOnly() {
        storeHistory({folder("a")});
        open();
        chooser->setTreeFolder(folder("b"));
        child<QPushButton>(*chooser, "btnCancel")->click();
        QVERIFY(!chooser->chosenFolder().has_value());
        QVERIFY(!chooser->isVisible());
        // The tree panel's width is stored as decimal text even though the dialog was cancelled.
        QCOMPARE(settings->stored(Setting::DirWidthOfShellTree),
                 std::to_string(child<QWidget>(*chooser, "pnTree")->width()));
        QCOMPARE(storedHistory(), QStringList({folder("a")}));
        QCOMPARE(settings->stored(Setting::LastDirectory), std::string());
    }

    // Each row gives the stored text, the width expected for the tree panel, and the text of the
    // box expected, if any.
    void theStoredTreeWidthIsUsedWithinItsBounds_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("error");
        const int designed = ui::FolderChooser::kDesignedTreeWidth;
        // With these rows, 10 and 350 fall back to the designed width while 11 and 349 are kept,
        // so accepted widths run from 11 through 349.
        QTest::newRow("none") << QString() << designed << QString();
        QTest::newRow("10") << "10" << designed << QString();
        QTest::newRow("11") << "11" << 11 << QString();
        QTest::newRow("349") << "349" << 349 << QString();
        QTest::newRow("350") << "350" << designed << QString();
        // Text that is not a number raises a box with this message, and the designed width is
        // used.
        QTest::newRow("not a number")
            << "wide" << designed << "'wide' is not a valid integer value";
    }
    void theStoredTreeWidthIsUsedWithinItsBounds() {
        QFETCH(QString, stored);
        QFETCH(int, width);
        QFETCH(QString, error);
        // The "none" row writes nothing, so the setting is absent rather than empty.
        if (!stored.isEmpty()) {
            settings->write(Setting::DirWidthOfShellTree, stored.toStdString());
        }
        // Only the invalid-number row announces a box; any other box fails in cleanup.
        if (!error.isEmpty()) {
            boxes->expectBox();
        }
        open();
        QCOMPARE(boxes->answered, error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(child<QWidget>(*chooser, "pnTree")->width(), width);
    }

    void ctrlKeysOnTheTreeGoUpCollapseAndRefresh() {
        const QString parent = folder("p"), inner = folder("p/q");
        open();
        QTreeView* tvFolders = child<QTreeView>(*chooser, "tvFolders");
        chooser->setTreeFolder(inner);
        // Keys are sent as releases, so the tree acts on key release. Ctrl+Shift+U must leave the
        // selection on the inner folder.
        QTest::keyRelease(tvFolders, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(chooser->selectedFolder(), inner);
        // Ctrl+U alone selects the parent, and the path edit follows.
        QTest::keyRelease(tvFolders, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(chooser->selectedFolder(), parent);
        QCOMPARE(child<QLineEdit>(*chooser, "edToPath")->text(), parent);

        tvFolders->expand(tvFolders->currentIndex());
        // Ctrl+Minus collapses the current node after it was expanded.
        QTest::keyRelease(tvFolders, Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(!tvFolders->isExpanded(tvFolders->currentIndex()));

        const QAbstractItemModel* before = tvFolders->model();
        // Ctrl+Left gives the tree a new model object, and the selection is set again on the same
        // folder.
        QTest::keyRelease(tvFolders, Qt::Key_Left, Qt::ControlModifier);
        QVERIFY(tvFolders->model() != before);
        QCOMPARE(chooser->selectedFolder(), parent);
    }

    // The mount-point selector follows the tree and takes the tree to a mount point; the
    // file list shows the selected folder's files.
    void mountPointsAndFilesFollowTheTree() {
        const QString shown = folder("shown");
        writeFile(temp->file("shown/period.kst"), "x");
        open();
        chooser->setTreeFolder(shown);
        // The mount-point box shows QStorageInfo's root path for the mount holding the selected
        // folder.
        QCOMPARE(child<QComboBox>(*chooser, "cbDrives")->currentText(),
                 QStorageInfo(shown).rootPath());
        // The file list fills asynchronously, so this waits for it.
        QTRY_COMPARE(fileNames(), QStringList{"period.kst"});

        // The file system root must be listed. Activating it sends the tree and the path edit to
        // "/".
        const int root = child<QComboBox>(*chooser, "cbDrives")->findText("/");
        QVERIFY(root >= 0);
        emit child<QComboBox>(*chooser, "cbDrives")->activated(root);
        QCOMPARE(chooser->selectedFolder(), QString("/"));
        QCOMPARE(child<QLineEdit>(*chooser, "edToPath")->text(), QString("/"));
    }

    void refreshWithoutASelectedFolderIsTold() {
        open();
        // Clearing the current index leaves the tree with no selected folder.
        child<QTreeView>(*chooser, "tvFolders")->setCurrentIndex(QModelIndex());
        boxes->expectBox();
        child<QToolButton>(*chooser, "btnRefresh1")->click();
        QCOMPARE(boxes->answered, QStringList{"There is no folder selected in the tree."});
    }

    void refreshAfterTheShownFolderVanishedShowsItsParent() {
        const QString parent = folder("p"), inner = folder("p/q");
        open();
        chooser->setTreeFolder(inner);
        // The inner folder is empty, so fs::remove deletes it.
        fs::remove(inner.toStdString());
        child<QToolButton>(*chooser, "btnRefresh1")->click();
        QCOMPARE(chooser->selectedFolder(), parent);
    }

  private:
    // Eighty folders side by side, d10 to d89; d80 is returned.
    QString manyFolders() {
        // Names stay two digits from 10 to 89, so sorting by text matches sorting by number.
        for (int n = 10; n < 90; ++n) {
            folder("many/d" + std::to_string(n));
        }
        return folder("many/d80");
    }
    // Opens the chooser and waits until every folder above the selected one is read in and
    // sorted.
    void openReadingAbove(const QString& selected, QWidget* owner = nullptr) {
        // Built here instead of through open(), so the spy is attached before show() starts the
        // loading.
        chooser = std::make_unique<ui::FolderChooser>(*history, *settings, dialogs, owner);
        auto* folders =
            qobject_cast<QFileSystemModel*>(child<QTreeView>(*chooser, "tvFolders")->model());
        // A failed check here only leaves the helper; callers test currentTestFailed.
        QVERIFY(folders != nullptr);
        QSignalSpy read(folders, &QFileSystemModel::directoryLoaded);
        chooser->show();
        QStringList above;
        // cdUp walks to the root and then returns false; "/tmp/t/many/d80" gives "/tmp/t/many",
        // "/tmp/t", "/tmp" and "/".
        for (QDir up(selected); up.cdUp();) {
            above.append(up.absolutePath());
        }
        // The first argument of each directoryLoaded emission is the path that finished loading.
        const auto allRead = [&] {
            QStringList done;
            for (const QList<QVariant>& signal : read) {
                done.append(signal.at(0).toString());
            }
            return std::all_of(above.begin(), above.end(),
                               [&](const QString& path) { return done.contains(path); });
        };
        // Waits up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(allRead(), 10000);
        QCoreApplication::processEvents();  // the sort that follows the reading
        QCoreApplication::processEvents();
    }
    // Makes any missing parent folders; an existing folder is left as it is, and its path is
    // returned.
    QString folder(const std::string& name) {
        const std::string path = temp->file(name);
        fs::create_directories(path);
        return QString::fromStdString(path);
    }
    // Writes straight into the store under the history key, with slots "0", "1" and so on, without
    // going through Settings.
    void storeHistory(const QStringList& folders) {
        for (int n = 0; n < folders.size(); ++n) {
            store->keys[settings->keys().folderHistoryKey][std::to_string(n)] =
                folders[n].toStdString();
        }
    }
    // Returns the names of subkeys that hold non-empty values, in the store's own iteration order,
    // so gaps between slots show up.
    QStringList storeValues(const std::string& key) {
        QStringList names;
        for (const auto& [name, value] : store->keys[key]) {
            if (!value.empty()) {
                names.append(QString::fromStdString(name));
            }
        }
        return names;
    }
    // Reads slots 0 to 9 in order and skips missing or empty ones. A gap would not show here,
    // which is why storeValues checks the slot names.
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
    // Reads column 0 of each row under the list's root and sorts the result, so the order in which
    // items load does not matter.
    QStringList fileNames() {
        const QAbstractItemModel* files = child<QTreeView>(*chooser, "lvFiles")->model();
        const QModelIndex root = child<QTreeView>(*chooser, "lvFiles")->rootIndex();
        QStringList names;
        for (int row = 0; row < files->rowCount(root); ++row) {
            names.append(files->index(row, 0, root).data().toString());
        }
        names.sort();
        return names;
    }
    // Reads column 2 of each row in model order, without sorting; the tests only need the count
    // and whether any entry is empty.
    QStringList typeNames() {
        const QAbstractItemModel* files = child<QTreeView>(*chooser, "lvFiles")->model();
        const QModelIndex root = child<QTreeView>(*chooser, "lvFiles")->rootIndex();
        QStringList types;
        for (int row = 0; row < files->rowCount(root); ++row) {
            types.append(files->index(row, 2, root).data().toString());
        }
        return types;
    }
    // Each shown column of the file list at least as wide as its title and its widest item.
    void checkColumnsWhole() {
        // Through the base-class pointer, the virtual call to sizeHintForColumn still runs the
        // tree view's own measure.
        const QAbstractItemView* list =
            child<QTreeView>(*chooser, "lvFiles");  // measures as the list does
        const QHeaderView* header = child<QTreeView>(*chooser, "lvFiles")->header();
        int shownColumns = 0;
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column)) {
                continue;
            }
            ++shownColumns;
            const QString title = list->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(title + ": title cut"));
            QVERIFY2(header->sectionSize(column) >= list->sizeHintForColumn(column),
                     qPrintable(title + ": content cut"));
        }
        // Exactly three columns must be shown.
        QCOMPARE(shownColumns, 3);
    }
    QStringList comboItems() {
        QStringList items;
        for (int i = 0; i < child<QComboBox>(*chooser, "cbHistoryPath")->count(); ++i) {
            items.append(child<QComboBox>(*chooser, "cbHistoryPath")->itemText(i));
        }
        return items;
    }
    // Opens without an owner window and runs one round of events so showing can finish.
    void open() {
        chooser = std::make_unique<ui::FolderChooser>(*history, *settings, dialogs);
        chooser->show();
        QCoreApplication::processEvents();
    }

    // Members are created in init and freed in cleanup in the order written there; disk and
    // dialogs are plain members that outlive every reset, and history and the chooser refer to
    // them.
    std::unique_ptr<ModalBoxAnswerer> boxes;
    std::unique_ptr<TempFolder> temp;
    posix::PosixFileSystem disk;
    ui::QtDialogs dialogs;
    std::unique_ptr<MemorySettingsStore> store;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<FolderHistory> history;
    std::unique_ptr<QWidget> mainWindow;  // the chooser's owner, when it has one
    std::unique_ptr<ui::FolderChooser> chooser;
};

}  // namespace kestro::test

// The application object must exist before any widget. Turning off quit-on-last-window-closed
// keeps a closing chooser from ending the event loop between tests.
int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::DirChooserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dir_chooser_test.moc"
