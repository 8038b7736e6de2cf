// On a real X display of 1024x768, with the main window at the screen's top left corner: the
// directory chooser, the dial-up window and the name prompt open in the middle of the screen.
// The chooser shows its file list's columns whole and the chosen folder in its tree, below the
// many folders beside it. A screenshot of each is kept under the build folder.

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "dial_window_rig.h"
#include "find_widget.h"
#include "memory_settings_store.h"
#include "modal_box_answerer.h"
#include "profile_dialog_driver.h"
#include "screen_centre_check.h"
#include "screenshot.h"
#include "ui/folder_chooser.h"
#include "ui/kestro_application.h"
#include "virtual_display.h"

namespace kestro::test {

namespace {

// Must match the VirtualDisplay size made in main; initTestCase compares the primary screen with
// it.
constexpr QSize kScreen{1024, 768};

// Set by main before the tests run; initTestCase reads its state.
VirtualDisplay* display = nullptr;

// The X server shows the window's own picture where the window thinks it lies (there is no
// window manager, so no frame): at least nine in ten pixels agree, leaving room for a
// blinking text cursor.
bool shownWhereItLies(const QImage& screen, QWidget& window) {
    // The alpha channel is masked off in each comparison, so only colour decides whether two
    // pixels agree.
    const QImage own = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = screen.copy(window.geometry());
    // A grab of another size cannot be compared pixel by pixel, so it counts as not shown there.
    if (own.size() != shown.size()) {
        return false;
    }
    qint64 same = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            same += (own.pixel(x, y) & 0xFFFFFFu) == (shown.pixel(x, y) & 0xFFFFFFu) ? 1 : 0;
        }
    }
    // Compares without division: a 300x200 window has 60000 pixels and needs at least 54000 equal
    // ones; the product is formed in 64 bits.
    return same * 10 >= qint64{own.width()} * own.height() * 9;
}

}  // namespace

class CentredWindowsTest final : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // main falls back to the offscreen platform when Xvfb is missing, so the application still
        // starts and the tests can skip here.
        if (display->state() == VirtualDisplay::State::Absent) {
            QSKIP(
                "Xvfb is not installed (scripts/install-deps installs it): the windows' places "
                "on a real display are not checked");
        }
        QVERIFY2(display->state() == VirtualDisplay::State::Ready, "Xvfb did not start");
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(QPoint(0, 0), kScreen));
        // The screenshots are written into this folder.
        QVERIFY(QDir().mkpath(KESTRO_ARTEFACTS_DIR));
    }

    void theDirectoryChooserOpensInTheMiddleWithItsColumnsAndTheChosenFolder() {
        TempFolder temp;
        QString chosen;
        // Eighty sibling folders, d10 to d89, so the tree must scroll to bring d80 into view.
        for (int n = 10; n < 90; ++n) {
            const std::string path = temp.file("many/d" + std::to_string(n));
            std::filesystem::create_directories(path);
            chosen = n == 80 ? QString::fromStdString(path) : chosen;
        }
        // d80 holds one folder and two files, the three rows the file list must show.
        std::filesystem::create_directories(temp.file("many/d80/backups"));
        writeFile(temp.file("many/d80/home.kst"), std::string(104, '\0'));
        writeFile(temp.file("many/d80/alertB.wav"), "RIFF....WAVEfmt ");
        MemorySettingsStore store;
        Settings settings(store, SettingsKeys::decode());
        // The stored last directory is where the chooser starts.
        settings.write(Setting::LastDirectory, chosen.toStdString());
        posix::PosixFileSystem disk;
        ui::QtDialogs dialogs;
        FolderHistory history(settings, disk, dialogs);
        QWidget mainWindow;
        // The main window sits at the top left, so a chooser centred over its parent would fail
        // the screen-centre check.
        mainWindow.setGeometry(0, 0, 360, 300);
        mainWindow.show();

        auto* chooser = new ui::FolderChooser(history, settings, dialogs, &mainWindow);
        auto* folders =
            qobject_cast<QFileSystemModel*>(child<QTreeView>(*chooser, "tvFolders")->model());
        QVERIFY(folders != nullptr);
        // The spy exists before show, so the reads started on first show are recorded.
        QSignalSpy read(folders, &QFileSystemModel::directoryLoaded);
        chooser->show();
        QTRY_VERIFY(chooser->isVisible());
        // The folders above the chosen one read in, and the chosen one's files listed.
        QStringList above;
        // Collects every ancestor of the chosen folder; cdUp returns false at the root, ending the
        // loop.
        for (QDir up(chosen); up.cdUp();) {
            above.append(up.absolutePath());
        }
        // Waits up to ten seconds until each ancestor appears as the first argument of some
        // directoryLoaded signal.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(above.begin(), above.end(),
                                             [&](const QString& path) {
                                                 return std::any_of(
                                                     read.begin(), read.end(),
                                                     [&](const QList<QVariant>& signal) {
                                                         return signal.at(0).toString() == path;
                                                     });
                                             }),
                                 10000);
        QTRY_COMPARE(child<QTreeView>(*chooser, "lvFiles")
                         ->model()
                         ->rowCount(child<QTreeView>(*chooser, "lvFiles")->rootIndex()),
                     3);

        const QImage screen = screenshot("dir-chooser.png");
        QVERIFY2(centredOnScreen(*chooser), qPrintable(placeOf(*chooser)));
        QVERIFY(shownWhereItLies(screen, *chooser));
        const QModelIndex node = child<QTreeView>(*chooser, "tvFolders")->currentIndex();
        QCOMPARE(chooser->selectedFolder(), chosen);
        // The chosen node's rectangle must overlap the viewport: the tree has scrolled to it.
        QVERIFY(child<QTreeView>(*chooser, "tvFolders")
                    ->visualRect(node)
                    .intersects(child<QTreeView>(*chooser, "tvFolders")->viewport()->rect()));
        const QHeaderView* header = child<QTreeView>(*chooser, "lvFiles")->header();
        // The columns fit within the list, and each visible one is at least its size hint, so no
        // header text is cut.
        QVERIFY2(header->length() <= child<QTreeView>(*chooser, "lvFiles")->viewport()->width(),
                 "columns beyond the list's edge");
        for (int column = 0; column < header->count(); ++column) {
            if (!header->isSectionHidden(column)) {
                QVERIFY(header->sectionSize(column) >= header->sectionSizeHint(column));
            }
        }
        // The chooser is a child of mainWindow; it is deleted here while mainWindow still exists.
        delete chooser;
    }

    void theDialUpWindowOpensInTheMiddle() {
        ModalBoxAnswerer boxes;
        DialWindowRig rig;
        rig.addEntry("Office");
        QVERIFY(rig.startParked());
        // Only the position changes, to the top left, so centring on the screen is told apart from
        // centring over the main window.
        rig.w().setGeometry(0, 0, rig.w().width(), rig.w().height());
        rig.menu("mmDial");
        QTRY_VERIFY(rig.d().isVisible());
        const QImage screen = screenshot("dial-window.png");
        QVERIFY2(centredOnScreen(rig.d()), qPrintable(placeOf(rig.d())));
        QVERIFY(shownWhereItLies(screen, rig.d()));
        // The answerer records any modal box it was not scripted for; none may appear.
        QVERIFY2(boxes.unexpected.isEmpty(), qPrintable(boxes.unexpected.join(" | ")));
    }

    void theNamePromptOpensInTheMiddle() {
        ModalBoxAnswerer boxes;
        ProfileDialogDriver driver(boxes);
        MainWindowRig rig;
        QVERIFY(rig.start());
        rig.window->show();
        rig.window->move(0, 0);
        // The prompt exists only while the click below runs its modal loop, so the result is kept
        // from inside the callback.
        bool shot = false;
        // The steps play in order: the profile dialog set to 15 and 14 and accepted, the name
        // prompt checked and rejected, then the dialog cancelled.
        driver.inDialog([](ui::ProfileDialog& dialog) {
            child<QComboBox>(dialog, "cbStartingDay")->setCurrentText("15");
            child<QComboBox>(dialog, "cbEndingDay")->setCurrentText("14");
            child<QPushButton>(dialog, "btnOK")->click();
        });
        driver.inPrompt([&](QInputDialog& prompt) {
            const QImage screen = screenshot("name-prompt.png");
            shot = shownWhereItLies(screen, prompt);
            prompt.reject();
        });
        driver.inDialog(
            [](ui::ProfileDialog& dialog) { child<QPushButton>(dialog, "btnCancel")->click(); });

        // Runs the whole scripted sequence before returning.
        child<QPushButton>(*rig.window, "btnCreateModify")->click();

        QVERIFY(driver.allPlayed());
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(" | ")));
        // The driver records where each prompt appeared; exactly one, centred, is expected.
        QCOMPARE(driver.promptPlaces, QStringList{"centred"});
        QVERIFY(shot);
    }
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::test::VirtualDisplay display(1024, 768);
    kestro::test::display = &display;
    // The platform must be chosen before the application is constructed, which reads it.
    qputenv("QT_QPA_PLATFORM",
            display.state() == kestro::test::VirtualDisplay::State::Ready ? "xcb" : "offscreen");
    kestro::ui::KestroApplication app(argc, argv);
    // Closing the test windows must not end the event loop before the remaining tests run.
    app.setQuitOnLastWindowClosed(false);
    kestro::test::CentredWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "centred_windows_test.moc"
