// The Help menu as the user meets it: the About box opened once only with its links, the help
// page and the home page through the shell, and the bundled help page and sound installed into
// the program folder.

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/bundled_files.h"
#include "fake_shell.h"
#include "main_window_rig.h"
#include "modal_box_answerer.h"
#include "ui/about_box.h"

namespace kestro::test {

namespace {

QList<ui::AboutBox*> aboutBoxes() {
    QList<ui::AboutBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<ui::AboutBox*>(widget); box && box->isVisible()) {
            boxes.append(box);
        }
    }
    return boxes;
}

// Runs `step` inside the event loop that the next modal window runs.
void whileModal(std::function<void()> step) {
    // A zero-delay single-shot timer fires only once an event loop runs again. The caller triggers
    // an action next, and that action opens a modal box and blocks in the box's own loop, so the
    // lambda runs inside that loop. QTRY_VERIFY then waits until a modal widget is active before
    // running the step.
    QTimer::singleShot(0, [step = std::move(step)] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        step();
    });
}

// Looks the action up by its object name among the window's children. QVERIFY2 returns from this
// helper on a missing name and records the failure with that name.
void trigger(ui::MainWindow& window, const char* item) {
    auto* action = window.findChild<QAction*>(item);
    QVERIFY2(action != nullptr, item);
    action->trigger();
}

}  // namespace

class AboutHelpTest final : public QObject {
    Q_OBJECT

  private slots:
    // The answerer for message boxes is in place before the rig starts. The program folder is the
    // rig's temporary folder with a trailing slash, because every test joins file names onto it by
    // plain concatenation.
    void init() {
        boxes = std::make_unique<ModalBoxAnswerer>();
        rig = std::make_unique<MainWindowRig>();
        QVERIFY(rig->start());
        programFolder = rig->temp.path().string() + "/";
        commands = std::make_unique<HelpCommands>(rig->fs, shell, rig->dialogs, programFolder);
        menu = std::make_unique<ui::HelpMenu>(*commands, rig->window->windowIcon());
        ui::attachHelpMenu(*rig->window, *menu);
    }
    // Fails the case when a message box appeared that the case never announced with expectBox, and
    // lists the boxes' texts. The menu and the commands are dropped before the rig they were built
    // from. The fake shell is replaced so no opened document carries into the next case.
    void cleanup() {
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        menu.reset();
        commands.reset();
        rig.reset();
        boxes.reset();
        shell = FakeShell();
    }

    // The About box is modal, so the checks run inside its loop through whileModal. The tray's
    // About, triggered while the box is up, must not show a second box. openAboutBox yields the
    // shown box while it is open and null once OK has closed it, and the shell is never asked to
    // open anything.
    void aboutFromTheTrayWhileTheBoxIsOpenBringsThatBoxForward() {
        QList<ui::AboutBox*> seen;
        whileModal([&] {
            seen = aboutBoxes();
            trigger(*rig->window, "mnuAbout");  // the tray's About, the box still open
            seen += aboutBoxes();
            ui::AboutBox* box = menu->openAboutBox();
            QVERIFY(box != nullptr);
            QCOMPARE(box->windowTitle(), QString("Qor Kestro v3.2.0 - About"));
            QCOMPARE(child<QLabel>(*box, "lblProgNameVer")->text(), QString("Qor Kestro v3.2.0"));
            QCOMPARE(child<QLabel>(*box, "lblEmail")->text(), QString("help@kestro.example"));
            QCOMPARE(child<QLabel>(*box, "lblHomePage")->text(),
                     QString("https://kestro.example/"));
            QVERIFY(box->isModal());
            QVERIFY(!child<QLabel>(*box, "imgMainIcon")->pixmap().isNull());
            QTest::mouseClick(child<QPushButton>(*box, "OKButton"), Qt::LeftButton);
        });
        // Runs the box modally, so this call returns only after the step has clicked OK.
        trigger(*rig->window, "mmAbout");  // returns when the box has closed

        // One shown box before the tray's About and one after it, and both are the same box.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], seen[1]);
        QVERIFY(menu->openAboutBox() == nullptr);
        QVERIFY(aboutBoxes().isEmpty());
        QVERIFY(shell.opened.empty());
    }

    // The box keeps its designed size; the room its rows do not need is shared between them,
    // not left as one empty band above the button.
    void theAboutBoxSharesItsRoomBetweenItsRows() {
        // Each gap is the top of a row minus the bottom of the row above it, in order from the
        // picture down to the button: six rows give five gaps.
        QList<int> gaps;
        whileModal([&] {
            ui::AboutBox* box = menu->openAboutBox();
            QVERIFY(box != nullptr);
            // The designed size must stay fixed, so the spare height has to be spread among the
            // rows.
            QCOMPARE(box->size(), QSize(353, 451));
            QWidget* previous = nullptr;
            for (const char* row : {"imgQor", "lblProgNameVer", "lblWare", "lblCpyRightAuthor",
                                    "GroupBox1", "OKButton"}) {
                QWidget* widget = child<QWidget>(*box, row);
                if (previous != nullptr) {
                    gaps.append(widget->geometry().top() - previous->geometry().bottom());
                }
                previous = widget;
            }
            QTest::mouseClick(child<QPushButton>(*box, "OKButton"), Qt::LeftButton);
        });
        trigger(*rig->window, "mmAbout");
        QCOMPARE(gaps.size(), 5);
        // A negative least gap means overlapping rows. The largest and the smallest gap may differ
        // by at most 24 pixels: gaps of 10 10 12 30 10 differ by 20 and pass, while a single band
        // of 60 above the button against gaps of 10 fails.
        const auto [least, most] = std::minmax_element(gaps.begin(), gaps.end());
        QVERIFY2(*least >= 0, "rows overlap");
        QStringList shown;
        for (const int gap : gaps) {
            shown << QString::number(gap);
        }
        QVERIFY2(*most - *least <= 24, qPrintable("gaps between the rows: " + shown.join(" ")));
    }

    // Four rows cross the two links with a shell that either opens the document or finds no
    // program for it. The error column holds the text of the message box expected on failure, and
    // is empty when none is expected.
    void theAboutBoxLinksWriteAMailAndOpenTheHomePage_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("error");
        QTest::newRow("mail") << "lblEmail" << int(ShellAnswer::Opened)
                              << "mailto:help@kestro.example"
                              << "";
        QTest::newRow("mail, no mail program")
            << "lblEmail" << int(ShellAnswer::NoAssociation) << "mailto:help@kestro.example"
            << "Failing to open e-mail client application.";
        QTest::newRow("home page")
            << "lblHomePage" << int(ShellAnswer::Opened) << "https://kestro.example/"
            << "";
        QTest::newRow("home page, no browser")
            << "lblHomePage" << int(ShellAnswer::NoAssociation) << "https://kestro.example/"
            << "Failing to open browser and connect to internet.";
    }
    // The fake shell gives the row's answer to every open. Clicking the link must hand exactly the
    // row's document to the shell. A box is announced beforehand only when the row expects one, so
    // answered holds that one text or nothing.
    void theAboutBoxLinksWriteAMailAndOpenTheHomePage() {
        QFETCH(QString, link);
        QFETCH(int, answer);
        QFETCH(QString, document);
        QFETCH(QString, error);
        shell.result = {static_cast<ShellAnswer>(answer), ""};
        whileModal([&] {
            ui::AboutBox* box = menu->openAboutBox();
            QVERIFY(box != nullptr);
            auto* label = box->findChild<QLabel*>(link);
            QVERIFY(label != nullptr);
            // Both links show a pointing hand over them.
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
            if (!error.isEmpty()) {
                boxes->expectBox();
            }
            QTest::mouseClick(label, Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(*box, "OKButton"), Qt::LeftButton);
        });
        trigger(*rig->window, "mmAbout");

        QCOMPARE(shell.opened, std::vector<std::string>{document.toStdString()});
        QCOMPARE(boxes->answered, error.isEmpty() ? QStringList() : QStringList{error});
    }

    // The test body turns "<help>" into the path of Kestro.htm in the program folder, which is
    // known only after init. The home page row has no help file, so the home page does not depend
    // on it.
    void helpAndTheHomePageGoToTheShell_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("helpFileThere");
        QTest::addColumn<QString>("document");  // empty: nothing started
        QTest::addColumn<QString>("message");   // empty: no box
        const QString help = "<help>";
        QTest::newRow("Kestro Help") << "mmKestroHelp" << true << help << "";
        QTest::newRow("tray Help") << "mnuHelp" << true << help << "";
        QTest::newRow("help file deleted") << "mmKestroHelp" << false << ""
                                           << "Help file not found.";
        QTest::newRow("Qor's Home Page") << "mmHomePage" << false << "https://kestro.example/"
                                         << "";
    }
    // Writes the help file only where the row wants it, then triggers the item by its object name.
    // The shell must get exactly the expected path or nothing. A deleted help file yields only the
    // "Help file not found." box.
    void helpAndTheHomePageGoToTheShell() {
        QFETCH(QString, item);
        QFETCH(bool, helpFileThere);
        QFETCH(QString, document);
        QFETCH(QString, message);
        const std::string helpPath = programFolder + "Kestro.htm";
        if (helpFileThere) {
            writeFile(helpPath, "<html></html>");
        }
        if (!message.isEmpty()) {
            boxes->expectBox();
        }
        trigger(*rig->window, qPrintable(item));

        const std::string opened = document == "<help>" ? helpPath : document.toStdString();
        QCOMPARE(shell.opened,
                 opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{opened});
        QCOMPARE(boxes->answered, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void theBundledHelpPageAndSoundReachTheProgramFolderOnce() {
        // No installed copies here: the ones inside the program serve.
        const std::string noInstall = programFolder + "no-such-folder/";
        // std::filesystem::remove returns false rather than throwing when the file is absent, so
        // this works whether or not the rig left a page there.
        std::filesystem::remove(programFolder + "Kestro.htm");
        // installBundledFiles returns the names it copied, the sound first and then the page, and
        // each copy must match its file under KESTRO_DATA_DIR.
        QCOMPARE(app::installBundledFiles(programFolder, noInstall),
                 (std::vector<std::string>{"alertB.wav", "Kestro.htm"}));
        QCOMPARE(readFile(programFolder + "alertB.wav"), readFile(KESTRO_DATA_DIR "/alertB.wav"));
        QCOMPARE(readFile(programFolder + "Kestro.htm"),
                 readFile(KESTRO_DATA_DIR "/help/Kestro.htm"));
        // The copy must be writable by its owner, which the following writeFile of "my notes"
        // relies on.
        QVERIFY(std::filesystem::status(programFolder + "Kestro.htm").permissions() &
                std::filesystem::perms::owner_write);

        // The user's own page stays; only the deleted sound comes back.
        writeFile(programFolder + "Kestro.htm", "my notes");
        std::filesystem::remove(programFolder + "alertB.wav");
        // A file already present is not overwritten. Only the removed sound is copied back, the
        // edited page keeps "my notes", and a third call with both files in place copies nothing
        // and returns an empty list.
        QCOMPARE(app::installBundledFiles(programFolder, noInstall),
                 std::vector<std::string>{"alertB.wav"});
        QCOMPARE(readFile(programFolder + "Kestro.htm"), std::string("my notes"));
        QVERIFY(app::installBundledFiles(programFolder, noInstall).empty());

        // The help item opens the path that the commands report as the help file.
        trigger(*rig->window, "mmKestroHelp");
        QCOMPARE(shell.opened, std::vector<std::string>{commands->helpFilePath()});
    }

    // The installed copies come first: a packager's page reaches the program folder. An
    // installed name that is a folder, not a file, is passed over for the copy inside.
    void theInstalledCopiesAreTakenWhereTheyAre() {
        // The directory named alertB.wav among the installed copies is passed over, so the sound
        // comes from KESTRO_DATA_DIR. The installed page is a regular file, and its text is what
        // reaches the program folder.
        const std::string installed = programFolder + "share/";
        std::filesystem::create_directories(installed + "alertB.wav");
        writeFile(installed + "Kestro.htm", "<html>installed page</html>");
        std::filesystem::remove(programFolder + "Kestro.htm");
        std::filesystem::remove(programFolder + "alertB.wav");
        QCOMPARE(app::installBundledFiles(programFolder, installed),
                 (std::vector<std::string>{"alertB.wav", "Kestro.htm"}));
        QCOMPARE(readFile(programFolder + "Kestro.htm"),
                 std::string("<html>installed page</html>"));
        QCOMPARE(readFile(programFolder + "alertB.wav"), readFile(KESTRO_DATA_DIR "/alertB.wav"));
    }

    // The help page and the sound are the program's own files, not private ones: readable by
    // all and written by the user alone, whatever the umask and the installed copies' modes.
    void theCopiesAreReadableByAllAndWrittenByTheUserWhateverTheUmask_data() {
        // Octal masks: 000 clears nothing, 022 clears write for group and others, and 077 clears
        // every group and other bit.
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 000") << 000;
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 077") << 077;
    }
    // The installed page is made read-only for all with 0444 before the copy. ScopedUmask holds
    // the row's mask only for the install call inside its block. Both copies must end at 0644
    // whatever the mask, so the copy neither takes the source's mode nor is narrowed by the umask.
    void theCopiesAreReadableByAllAndWrittenByTheUserWhateverTheUmask() {
        QFETCH(int, mask);
        const std::string installed = programFolder + "share/";
        std::filesystem::create_directories(installed);
        writeFile(installed + "Kestro.htm", "<html>installed page</html>");
        std::filesystem::permissions(installed + "Kestro.htm", std::filesystem::perms(0444));
        std::filesystem::remove(programFolder + "Kestro.htm");
        std::filesystem::remove(programFolder + "alertB.wav");
        {
            ScopedUmask scoped(static_cast<mode_t>(mask));
            QCOMPARE(app::installBundledFiles(programFolder, installed),
                     (std::vector<std::string>{"alertB.wav", "Kestro.htm"}));
        }
        QCOMPARE(permissionsOf(programFolder + "alertB.wav"), 0644);
        QCOMPARE(permissionsOf(programFolder + "Kestro.htm"), 0644);
    }

  private:
    // Built in init and dropped in cleanup for each case. shell is a plain member that cleanup
    // replaces, and commands is built with it in init.
    std::unique_ptr<ModalBoxAnswerer> boxes;
    std::unique_ptr<MainWindowRig> rig;
    FakeShell shell;
    std::string programFolder;
    std::unique_ptr<HelpCommands> commands;
    std::unique_ptr<ui::HelpMenu> menu;
};

}  // namespace kestro::test

// Widgets need a QApplication. With quitting on the last closed window turned off, closing an
// About box does not end the application between cases.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::AboutHelpTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "about_help_test.moc"
