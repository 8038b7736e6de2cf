// The dial-up window as the user meets it: its controls, shown by "Dial" and "Dial Up" in the
// middle of the screen and left with Exit, a busy line counted down and redialled, Cancel and the
// ways a count-down stops, the texts of dial errors, a connection that hides the window and brings
// one Disconnect item into the tray's popup, and the hang-up from that item.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "dial_window_rig.h"
#include "modal_box_answerer.h"
#include "screen_centre_check.h"
#include "ui/kestro_application.h"

namespace kestro::test {

namespace {

// The log line that ends every dial in these tests, whether cancelled or refused; the cancel and
// error tests expect it as the last or only line.
const QString kDisconnection = "Disconnection occurred, please wait if no mouse-click response.";
// The status shown once the service's answer to a hang-up asked for by Cancel has been processed.
const QString kUserDisconnected = "The port was disconnected by the user.";  // 631

// The three ways countdownStops interrupts a redial count-down; the data column carries it as an
// int and the test casts it back.
enum class CountdownStop { Exit, MouseDownOnConnect, PasswordEdited };

// What happened in the program before the dial-up window was first asked for.
enum class History { Nothing, DialRefused, ConnectedElsewhere, ConnectionDropped, LineStillBusy };

// The widgets of the dial-up window, of any that exists: the window, its controls and layout.
int dialWindowWidgets() {
    // Counts every widget whose top-level window is named "TDial", so 0 means no dial-up window
    // exists, and more than 1 means the window and its controls exist.
    const QWidgetList all = QApplication::allWidgets();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const QWidget* widget) {
        return widget->window()->objectName() == "TDial";
    }));
}

// Everything the user sees of the window, a line each, named.
QStringList fieldsOf(ui::DialWindow& d) {
    // Renders the window's visible state as named lines, so that two windows can be compared with
    // one QCOMPARE and a mismatch shows exactly which line differs.
    QStringList all;
    const auto* entries = child<QComboBox>(d, "lstentries");
    for (int i = 0; i < entries->count(); ++i) {
        all << "lstentries item " + entries->itemText(i);
    }
    // Holds both the chosen index and whether the list can be used, since a connection disables
    // parts of the window.
    all << QString("lstentries index %1 enabled %2")
               .arg(entries->currentIndex())
               .arg(entries->isEnabled());
    // isVisibleTo(&d) gives whether each edit would show within the window, independent of whether
    // the window itself is shown.
    for (const char* name : {"txtUserName", "txtPassword", "edErrCode"}) {
        const auto* edit = child<QLineEdit>(d, name);
        all << QString("%1 \"%2\" enabled %3 shown %4")
                   .arg(name, edit->text())
                   .arg(edit->isEnabled())
                   .arg(edit->isVisibleTo(&d));
    }
    // Each button's caption and enabled state; captions change with the dial's phase, e.g. Exit
    // becomes Cancel while dialling.
    for (const char* name : {"btnDialEntry", "btnHangup", "btnExit", "btnRefresh"}) {
        const auto* button = child<QPushButton>(d, name);
        all << QString("%1 \"%2\" enabled %3").arg(name, button->text()).arg(button->isEnabled());
    }
    all << "lblStatus " + child<QLabel>(d, "lblStatus")->text();
    // Every log line in order, then which row sits at the top of the viewport, so a window built
    // late must also scroll to the same place.
    auto* log = child<QListWidget>(d, "lstErrMsg");
    for (int i = 0; i < log->count(); ++i) {
        all << "lstErrMsg line " + log->item(i)->text();
    }
    all << QString("lstErrMsg first shown line %1, selected %2")
               .arg(log->row(log->itemAt(1, 1)))
               .arg(log->selectedItems().size());
    // Place, size and minimized state, so a window built late must land where the one built at
    // start sits.
    all << QString("window shown %1 minimized %2 at %3,%4 size %5x%6")
               .arg(d.isVisible())
               .arg(d.isMinimized())
               .arg(d.x())
               .arg(d.y())
               .arg(d.width())
               .arg(d.height());
    return all;
}

}  // namespace

class DialWindowTest final : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test function and each data row, so every case starts with a fresh program
    // and an answerer that has seen no boxes; the answerer exists before the program starts.
    void init() {
        boxes = std::make_unique<ModalBoxAnswerer>();
        rig = std::make_unique<DialWindowRig>();
    }
    // Fails the case if any modal box appeared that no test expected; the program is destroyed
    // before the answerer, so the answerer still exists while the windows go away.
    void cleanup() {
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        rig.reset();
        boxes.reset();
    }

    // The window as one built at start has it, hidden; the program builds the same window
    // later, when it is first needed.
    void controlsAtStartAndTheEntryList() {
        // Builds the dial-up window at start, so d() is valid before any menu is used; without
        // this, d() would stop the test with qFatal.
        rig->dialWindowBuild = ui::DialController::WindowBuild::Now;
        rig->addEntry("Office", {}, "anna");
        rig->addEntry("Home", {}, "bert");
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        QCOMPARE(d.objectName(), QString("TDial"));
        QCOMPARE(d.windowTitle(), QString("Qor Kestro Dial-Up"));
        // The window offers no close, minimize or maximize buttons; Exit is its only way out.
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(d.windowFlags() & Qt::WindowMinMaxButtonsHint));
        // Built at start but kept hidden until a menu asks for it.
        QVERIFY(!d.isVisible());
        for (const char* name : {"lstentries", "lblAccount", "lblUserName", "txtUserName",
                                 "lblPassword", "txtPassword", "btnDialEntry", "btnHangup",
                                 "btnExit", "lblStatus", "edErrCode", "lstErrMsg", "btnRefresh"}) {
            // The name goes into the failure message, so a missing control is named.
            QVERIFY2(d.findChild<QWidget*>(name) != nullptr, name);
        }
        QCOMPARE(child<QLabel>(d, "lblAccount")->text(), QString("Account :"));
        QCOMPARE(child<QLabel>(d, "lblUserName")->text(), QString("User Name :"));
        QCOMPARE(child<QLabel>(d, "lblPassword")->text(), QString("Password :"));
        QCOMPARE(child<QPushButton>(d, "btnDialEntry")->toolTip(),
                 QString("Connect to the remote computer"));
        QCOMPARE(child<QPushButton>(d, "btnHangup")->text(), QString("Hang up"));
        QCOMPARE(child<QPushButton>(d, "btnHangup")->toolTip(),
                 QString("Hang up current connection"));
        QVERIFY(!child<QPushButton>(d, "btnHangup")->isEnabled());
        QCOMPARE(child<QPushButton>(d, "btnExit")->text(), QString("E&xit"));
        QCOMPARE(child<QPushButton>(d, "btnRefresh")->text(), QString("Refresh"));
        QVERIFY(!child<QComboBox>(d, "lstentries")->isEditable());
        QCOMPARE(child<QLineEdit>(d, "txtPassword")->echoMode(), QLineEdit::Password);
        QVERIFY(child<QLineEdit>(d, "edErrCode")->isReadOnly());
        // The error code box exists but stays hidden within the window until a dial fails.
        QVERIFY(!child<QLineEdit>(d, "edErrCode")->isVisibleTo(&d));
        QVERIFY(child<QLabel>(d, "lblStatus")->wordWrap());
        // At start the connection watch runs and the redial count-down does not; parking changed
        // only their intervals, not whether they are active.
        QVERIFY(child<QTimer>(rig->controller(), "ActiveTimer")->isActive());
        QVERIFY(!child<QTimer>(rig->controller(), "RedialTimer")->isActive());

        QCOMPARE(child<QComboBox>(d, "lstentries")->count(), 2);
        QCOMPARE(child<QComboBox>(d, "lstentries")->currentText(), QString("Office"));
        QCOMPARE(child<QLineEdit>(d, "txtUserName")->text(), QString("anna"));
        // setCurrentIndex does not emit activated, which only a user's choice sends, so the signal
        // is emitted by hand; the user name then follows the entry, from anna to bert.
        child<QComboBox>(d, "lstentries")->setCurrentIndex(1);
        emit child<QComboBox>(d, "lstentries")->activated(1);
        QCOMPARE(child<QLineEdit>(d, "txtUserName")->text(), QString("bert"));
        QCOMPARE(rig->model().entries.itemIndex, 1);

        // An entry added after start appears only after Refresh; the refilled list comes back on
        // its first entry, Office, though Home had been chosen.
        rig->addEntry("Mobile", {}, "carl");
        child<QPushButton>(d, "btnRefresh")->click();
        QCOMPARE(child<QComboBox>(d, "lstentries")->count(), 3);
        QCOMPARE(child<QComboBox>(d, "lstentries")->itemText(2), QString("Mobile"));
        QCOMPARE(child<QComboBox>(d, "lstentries")->currentText(), QString("Office"));
    }

    // The object names of the two actions that show the dial-up window: the main menu's Dial and
    // the tray's Dial Up.
    void dialMenusShowTheWindowAndExitHidesIt_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("main menu Dial") << "mmDial";
        QTest::newRow("tray Dial Up") << "mnuDialUp";
    }
    void dialMenusShowTheWindowAndExitHidesIt() {
        QFETCH(QString, item);
        rig->addEntry("Office");
        QVERIFY(rig->startParked());
        // The main window is sent to the tray first, so the dial-up window is the only one shown,
        // and the taskbar button checks below depend on it.
        rig->menu("mmClose");  // the main window goes into the tray
        rig->menu(qPrintable(item));
        ui::DialWindow& d = rig->d();
        QVERIFY(d.isVisible());
        // placeOf supplies the window's geometry for the failure message.
        QVERIFY2(centredOnScreen(d), qPrintable(placeOf(d)));
        QVERIFY(rig->model().showing);
        // While the dial-up window shows and the main window is in the tray, the program keeps a
        // taskbar button.
        QVERIFY(rig->program->mainWindow().window().taskbarButton);
        // close() is ignored here: the window stays visible.
        d.close();  // the window has no Close command
        QVERIFY(d.isVisible());
        const QPoint left(40, 30);
        d.move(left);  // the user puts it elsewhere

        QTest::keyClicks(child<QLineEdit>(d, "txtPassword"), "secret");
        // Exit hides the window, clears the typed password, marks the model not showing and drops
        // the taskbar button.
        child<QPushButton>(d, "btnExit")->click();
        QVERIFY(!d.isVisible());
        QVERIFY(!rig->model().showing);
        QCOMPARE(child<QLineEdit>(d, "txtPassword")->text(), QString());
        QVERIFY(!rig->program->mainWindow().window().taskbarButton);

        rig->menu(qPrintable(item));
        QVERIFY(d.isVisible());
        // Shown again, the window keeps the position the user gave it and is not centred anew.
        QCOMPARE(d.pos(), left);  // back where the user left it
        QVERIFY(rig->model().showing);
        // The watch ran all the while.
        QVERIFY(child<QTimer>(rig->controller(), "ActiveTimer")->isActive());
    }

    // A busy line: the Connect button counts down and the entry is dialled again, at most
    // five times. "Redial 0" is written and replaced by "Connect" in the same tick, when the
    // redial starts, so the button never shows it.
    void busyLineIsCountedDownAndRedialled_data() {
        // busyTimes is how many dials the service answers as busy, dials the expected total of
        // dials, then the last log line and whether the program ends connected.
        QTest::addColumn<int>("busyTimes");
        QTest::addColumn<int>("dials");
        QTest::addColumn<QString>("lastLogLine");
        QTest::addColumn<bool>("connected");
        // Busy once: the first dial is busy, the count-down runs, the redial connects after 3
        // seconds; that makes 2 dials and the log's "Times of redialing = 1".
        QTest::newRow("busy once, then connected") << 1 << 2 << "Times of redialing = 1" << true;
        // Busy six times: the first dial and all five redials are busy, 6 dials in all, and the
        // program gives up with "The line is still busy".
        QTest::newRow("busy after five redials") << 6 << 6 << "The line is still busy" << false;
    }
    void busyLineIsCountedDownAndRedialled() {
        QFETCH(int, busyTimes);
        QFETCH(int, dials);
        QFETCH(QString, lastLogLine);
        QFETCH(bool, connected);
        rig->addEntry("Office", {.busyTimes = busyTimes, .connectAfter = 3});
        QVERIFY(rig->startParked());
        rig->menu("mmDial");
        ui::DialWindow& d = rig->d();
        rig->connectWith("pw");
        // The connection watch stops while a dial is in progress.
        QVERIFY(!child<QTimer>(rig->controller(), "ActiveTimer")->isActive());
        // Ticks until the busy answer starts the redial count-down; the status then says the line
        // is busy and Connect stays enabled for a dial by hand.
        QVERIFY(rig->secondsUntil(
            [&] { return child<QTimer>(rig->controller(), "RedialTimer")->isActive(); }));
        QCOMPARE(child<QLabel>(d, "lblStatus")->text(), QString("The line is busy."));
        QVERIFY(child<QPushButton>(d, "btnDialEntry")->isEnabled());

        // Six ticks from the start of the count-down: five count-down captions, and on the sixth
        // the redial is made, which raises the dial count to 2.
        QStringList captions;
        for (int i = 0; i < 6; ++i) {
            rig->second();
            captions << child<QPushButton>(d, "btnDialEntry")->text();
        }
        QCOMPARE(captions, QStringList({"Redial 5", "Redial 4", "Redial 3", "Redial 2", "Redial 1",
                                        "Connect"}));
        QCOMPARE(rig->ras.dials.size(), std::size_t{2});
        QVERIFY(rig->log().contains("Times of redialing = 1"));

        // Waits up to 120 seconds for either outcome: a connection, which hides the window, or the
        // final give-up in the log.
        QVERIFY(rig->secondsUntil(
            [&] { return !d.isVisible() || rig->log().contains("The line is still busy"); }, 120));
        // Two more seconds show that nothing further happens: no new dial and no new count-down.
        rig->seconds(2);
        QCOMPARE(rig->ras.dials.size(), std::size_t(dials));
        QCOMPARE(rig->log().last(), lastLogLine);
        QCOMPARE(child<QPushButton>(d, "btnDialEntry")->text(), QString("Connect"));
        QVERIFY(!child<QTimer>(rig->controller(), "RedialTimer")->isActive());
        // The window hides exactly when the dial ends connected.
        QCOMPARE(d.isVisible(), !connected);
        QCOMPARE(rig->program->dialup().isConnected(), connected);
    }

    // Cancel during the first dial, or during the redial that follows one busy answer.
    void cancelWhileDiallingHangsUpOnce_data() {
        QTest::addColumn<int>("busyTimes");
        QTest::newRow("the first dial") << 0;
        QTest::newRow("a redial") << 1;
    }
    void cancelWhileDiallingHangsUpOnce() {
        QFETCH(int, busyTimes);
        // connectAfter = 8 keeps the dial in progress long enough for Cancel to land before it
        // connects.
        rig->addEntry("Office", {.busyTimes = busyTimes, .connectAfter = 8});
        QVERIFY(rig->startParked());
        rig->menu("mmDial");
        ui::DialWindow& d = rig->d();
        rig->connectWith("pw");
        // The dial to cancel is the last one: with busyTimes 1 the first dial is busy and the
        // redial is dial number 2.
        const std::size_t dials = static_cast<std::size_t>(busyTimes) + 1;
        QVERIFY(rig->secondsUntil([&] { return rig->ras.dials.size() == dials; }));
        // One more tick, so the window shows the dialling state: Cancel in place of Exit, Connect
        // and the password disabled, Hang up enabled.
        rig->second();
        QCOMPARE(child<QPushButton>(d, "btnExit")->text(), QString("Cancel"));
        QVERIFY(!child<QPushButton>(d, "btnDialEntry")->isEnabled());
        QVERIFY(!child<QLineEdit>(d, "txtPassword")->isEnabled());
        QVERIFY(child<QPushButton>(d, "btnHangup")->isEnabled());
        // Hang-ups are counted before Cancel, so the check below proves Cancel adds exactly one.
        const std::size_t hangUps = rig->ras.hangUps.size();

        child<QPushButton>(d, "btnExit")->click();
        // Unlike Exit, Cancel during a dial leaves the window shown.
        QVERIFY(d.isVisible());
        const QStringList log = rig->log();
        QCOMPARE(log.mid(log.size() - 2), QStringList({"Received cancel command", kDisconnection}));
        // The hang-up's answer arrives as a queued notice, so the status changes only after events
        // are processed.
        rig->settle();  // the service's answer to the hang-up: 631
        QCOMPARE(child<QLabel>(d, "lblStatus")->text(), kUserDisconnected);
        QCOMPARE(rig->ras.hangUps.size(), hangUps + 1);
        QCOMPARE(child<QPushButton>(d, "btnExit")->text(), QString("Exit"));
        QVERIFY(!child<QPushButton>(d, "btnHangup")->isEnabled());
        QVERIFY(child<QPushButton>(d, "btnDialEntry")->isEnabled());
        // After Cancel the connection watch runs again.
        QVERIFY(child<QTimer>(rig->controller(), "ActiveTimer")->isActive());

        // Ten seconds, longer than a count-down, with no new dial: Cancel leaves nothing to
        // redial, and the watch brings the status back to "Not connected".
        rig->seconds(10);
        QCOMPARE(rig->ras.dials.size(), dials);
        QVERIFY(!child<QTimer>(rig->controller(), "RedialTimer")->isActive());
        QCOMPARE(child<QLabel>(d, "lblStatus")->text(), QString("Not connected"));
    }

    // shown is whether the window is still visible after the stop: only Exit hides it.
    void countdownStops_data() {
        QTest::addColumn<int>("stopRow");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Exit") << int(CountdownStop::Exit) << false;
        QTest::newRow("mouse down on Connect") << int(CountdownStop::MouseDownOnConnect) << true;
        QTest::newRow("password edited") << int(CountdownStop::PasswordEdited) << true;
    }
    void countdownStops() {
        QFETCH(int, stopRow);
        const auto stop = static_cast<CountdownStop>(stopRow);
        QFETCH(bool, shown);
        // An entry that never answers, which the program treats as a reason to count down and
        // redial.
        rig->addEntry("Office", {.noAnswer = true});
        QVERIFY(rig->startParked());
        rig->menu("mnuDialUp");
        ui::DialWindow& d = rig->d();
        rig->connectWith("pw");
        QVERIFY(rig->secondsUntil(
            [&] { return child<QTimer>(rig->controller(), "RedialTimer")->isActive(); }));
        // Two ticks into the count-down: "Redial 5" then "Redial 4".
        rig->seconds(2);
        QCOMPARE(child<QPushButton>(d, "btnDialEntry")->text(), QString("Redial 4"));

        switch (stop) {
            case CountdownStop::Exit:
                child<QPushButton>(d, "btnExit")->click();
                break;
            case CountdownStop::MouseDownOnConnect:
                // Only the press: pressing the mouse on Connect already stops the count-down,
                // before any click completes.
                QTest::mousePress(child<QPushButton>(d, "btnDialEntry"), Qt::LeftButton);
                break;
            case CountdownStop::PasswordEdited:
                QTest::keyClick(child<QLineEdit>(d, "txtPassword"), Qt::Key_Backspace);
                break;
        }
        QVERIFY(!child<QTimer>(rig->controller(), "RedialTimer")->isActive());
        QCOMPARE(child<QPushButton>(d, "btnDialEntry")->text(), QString("Connect"));
        // Each stop also resets the model's count-down second to 0.
        QCOMPARE(rig->program->dialup().redialSecond(), std::uint8_t{0});
        QCOMPARE(d.isVisible(), shown);
        // Eight more seconds, beyond what the count-down had left, and still only the first dial.
        rig->seconds(8);
        QCOMPARE(rig->ras.dials.size(), std::size_t{1});
        if (stop == CountdownStop::MouseDownOnConnect) {
            QTest::mouseRelease(child<QPushButton>(d, "btnDialEntry"),
                                Qt::LeftButton);  // the click dials by hand
            QCOMPARE(rig->ras.dials.size(), std::size_t{2});
        }
    }

    // Each row gives a service code, the status the window shows for it, and the log line written
    // before the disconnection line, or none.
    void dialErrorsShowTheirTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("logLine");
        // 797 has a text of its own, 800 lies above the described codes and gets the generic text,
        // and 691 takes the service's own text, which is also logged with its code.
        QTest::newRow("797: no device") << 797 << "Modem or other connecting device not found"
                                        << "";
        QTest::newRow("800: above the described codes") << 800 << "Error, code = 800"
                                                        << "";
        QTest::newRow("691: the service's text") << 691 << "Dial-up error 691."
                                                 << "Dial-up error 691.  Error code = 691";
    }
    void dialErrorsShowTheirTexts() {
        QFETCH(int, code);
        QFETCH(QString, status);
        QFETCH(QString, logLine);
        rig->addEntry("Office", {.failWith = static_cast<RasCode>(code)});
        QVERIFY(rig->startParked());
        rig->menu("mmDial");
        ui::DialWindow& d = rig->d();
        rig->connectWith("pw");
        QVERIFY(
            rig->secondsUntil([&] { return child<QPushButton>(d, "btnExit")->text() == "Exit"; }));
        QCOMPARE(child<QLabel>(d, "lblStatus")->text(), status);
        QCOMPARE(child<QLineEdit>(d, "edErrCode")->text(), QString::number(code));
        // The log holds only the disconnection line, unless a row expects a log line, which comes
        // just before it.
        const QStringList expectedLog =
            logLine.isEmpty() ? QStringList{kDisconnection} : QStringList{logLine, kDisconnection};
        QCOMPARE(rig->log(), expectedLog);
        QVERIFY(!child<QPushButton>(d, "btnHangup")->isEnabled());
        QVERIFY(child<QPushButton>(d, "btnDialEntry")->isEnabled());
        // A refused dial is not redialled: no count-down starts and the service sees one dial.
        rig->seconds(8);
        QVERIFY(!child<QTimer>(rig->controller(), "RedialTimer")->isActive());
        QCOMPARE(rig->ras.dials.size(), std::size_t{1});
    }

    void passwordIsAskedForAndEnterDials() {
        rig->addEntry("Office", {.connectAfter = 30});
        QVERIFY(rig->startParked());
        rig->menu("mmDial");
        ui::DialWindow& d = rig->d();
        // Exactly one box is expected; the answerer records the text of each box it answers.
        boxes->expectBox();
        child<QPushButton>(d, "btnDialEntry")->click();
        QCOMPARE(boxes->answered, QStringList{"Please enter password"});
        QVERIFY(!child<QTimer>(rig->controller(), "ActiveTimer")
                     ->isActive());  // the watch waits for the next dial or hang-up
        QVERIFY(rig->ras.dials.empty());

        // Return with the password still empty dials nothing; Return after typing "pw" dials once,
        // with that password.
        QTest::keyClick(child<QLineEdit>(d, "txtPassword"), Qt::Key_Return);
        QVERIFY(rig->ras.dials.empty());
        QTest::keyClicks(child<QLineEdit>(d, "txtPassword"), "pw");
        QTest::keyClick(child<QLineEdit>(d, "txtPassword"), Qt::Key_Return);
        QCOMPARE(rig->ras.dials.size(), std::size_t{1});
        QCOMPARE(rig->ras.dials[0].password, std::string("pw"));
        QCOMPARE(child<QPushButton>(d, "btnExit")->text(), QString("Cancel"));
    }

    // No entry is added, so the phone book is empty.
    void emptyPhoneBookTellsThereIsNoEntry() {
        QVERIFY(rig->startParked());
        rig->menu("mmDial");
        ui::DialWindow& d = rig->d();
        rig->second();  // the watch enables Connect
        QCOMPARE(child<QComboBox>(d, "lstentries")->count(), 0);
        boxes->expectBox();
        child<QPushButton>(d, "btnDialEntry")->click();
        // Connect with no entry shows a box instead of dialling.
        QCOMPARE(boxes->answered, QStringList{"No phone book entry"});
    }

    // The dial's notices come from the service's own thread here.
    void connectionHidesTheWindowAndAddsOneDisconnectItem() {
        rig->addEntry("Office", {.connectAfter = 3}, "anna");
        // The service posts its dial notices from its own thread, so they reach the window only as
        // events processed by settle().
        rig->ras.notifyFromThread = true;
        QVERIFY(rig->startParked());
        ui::MainWindow& w = rig->w();
        // Counts the popup's items before any connection, so exactly one item can be checked as
        // added and later removed.
        const qsizetype fixedItems = child<QMenu>(w, "PopupMenu1")->actions().size();
        rig->menu("mmClose");
        rig->menu("mnuDialUp");
        ui::DialWindow& d = rig->d();
        rig->connectWith("pw");
        // A connection hides the dial-up window; the password is cleared and the taskbar button
        // goes.
        QVERIFY(rig->secondsUntil([&] { return !d.isVisible(); }));
        QCOMPARE(child<QLabel>(d, "lblStatus")->text(), QString("Connected"));
        QVERIFY(!rig->model().showing);
        QCOMPARE(child<QLineEdit>(d, "txtPassword")->text(), QString());
        QCOMPARE(child<QPushButton>(d, "btnExit")->text(), QString("Exit"));
        // The phone book stores the user name but not the password.
        QVERIFY(!rig->ras.phoneBook[0].stored.passwordSaved);
        QCOMPARE(rig->ras.phoneBook[0].stored.userName, std::string("anna"));
        QVERIFY(!rig->program->mainWindow().window().taskbarButton);

        // Two ticks let the watch see the connection and add its item to the tray's popup.
        rig->seconds(2);
        QVERIFY(rig->program->dialup().isConnected());
        QCOMPARE(rig->disconnectItems(), QStringList{"Disconnect Office"});
        // The Disconnect item is appended after the popup's fixed items.
        QCOMPARE(child<QMenu>(w, "PopupMenu1")->actions().last()->text(),
                 QString("Disconnect Office"));
        QVERIFY(!child<QPushButton>(d, "btnDialEntry")->isEnabled());
        QVERIFY(!child<QPushButton>(d, "btnRefresh")->isEnabled());
        QVERIFY(child<QPushButton>(d, "btnHangup")->isEnabled());

        // Turning the tray option off and on again must not add a second Disconnect item for the
        // same connection.
        child<QCheckBox>(w, "chkInTray")->click();
        child<QCheckBox>(w, "chkInTray")->click();
        rig->seconds(2);
        QCOMPARE(rig->disconnectItems(), QStringList{"Disconnect Office"});
        QCOMPARE(child<QMenu>(w, "PopupMenu1")->actions().size(), fixedItems + 1);

        // The handle is taken before disconnecting, so the hang-up can be checked against this
        // very connection.
        const RasHandle line = rig->program->dialup().connection().handle;
        child<QAction>(w, "mnuDisconnect")->trigger();
        // Exactly one hang-up, of the connected line.
        QCOMPARE(rig->ras.hangUps, std::vector<RasHandle>{line});
        // The item leaves the popup at once, before the next tick.
        QVERIFY(rig->disconnectItems().isEmpty());
        // One tick lets the watch see the line gone and update the status and buttons.
        rig->second();
        QCOMPARE(child<QLabel>(d, "lblStatus")->text(), QString("Not connected"));
        QVERIFY(!rig->program->dialup().isConnected());
        QVERIFY(child<QPushButton>(d, "btnDialEntry")->isEnabled());
        QVERIFY(!child<QPushButton>(d, "btnHangup")->isEnabled());
        QCOMPARE(child<QMenu>(w, "PopupMenu1")->actions().size(), fixedItems);
    }

    // A connection the service reports without any dial from this program.
    void aConnectionMadeElsewhereHidesTheShownWindow() {
        rig->addEntry("Office");
        QVERIFY(rig->startParked());
        rig->menu("mmDial");
        ui::DialWindow& d = rig->d();
        QVERIFY(d.isVisible());
        rig->ras.addConnection("Office");
        // The watch's next tick finds the connection and hides the window.
        rig->second();
        QVERIFY(!d.isVisible());
        QVERIFY(!rig->model().showing);
        QCOMPARE(rig->disconnectItems(), QStringList{"Disconnect Office"});
        // The window is shown again on request, yet Connect stays disabled while the connection is
        // up.
        rig->menu("mmDial");  // shown again on request, connected
        QVERIFY(d.isVisible());
        QVERIFY(!child<QPushButton>(d, "btnDialEntry")->isEnabled());
    }

    void theWatchStopsWhenTheProgramEnds() {
        rig->addEntry("Office");
        QVERIFY(rig->startParked());
        rig->menu("mmDial");
        ui::DialWindow& d = rig->d();
        QVERIFY(child<QTimer>(rig->controller(), "ActiveTimer")->isActive());
        // Removing the program stops the watch and hides the window.
        rig->menu("mnuRemove");
        QVERIFY(!child<QTimer>(rig->controller(), "ActiveTimer")->isActive());
        QVERIFY(!d.isVisible());
        // A tick run by hand after removal makes no query to the service.
        const int watched = rig->ras.enumConnectionsCalls;
        rig->controller().watchTick();
        QCOMPARE(rig->ras.enumConnectionsCalls, watched);
    }

    // A program that lives in the tray and is never asked for the dial-up window builds none,
    // yet its connection watch and redial count-down run and reach the main window: a
    // connection made elsewhere and its drop come and go in the tray's popup, and a busy dial
    // handed to the dial-up side is counted down, redialled and connected.
    void theWatchAndTheCountDownRunWithNoWindow() {
        // One busy answer, a connection 3 seconds into the redial, and a drop 3 seconds after
        // connecting.
        rig->addEntry("Office", {.busyTimes = 1, .connectAfter = 3, .dropAfter = 3});
        rig->ras.notifyFromThread = true;
        QVERIFY(rig->start());
        // Before parking, both timers tick once a second.
        for (const char* name : {"ActiveTimer", "RedialTimer"}) {
            QCOMPARE(child<QTimer>(rig->controller(), name)->interval(), 1000);
        }
        rig->park();
        rig->menu("mmClose");  // the main window goes into the tray
        // Closing to the tray builds no dial-up window, yet the watch runs.
        QVERIFY(rig->controller().window() == nullptr);
        QCOMPARE(dialWindowWidgets(), 0);
        QVERIFY(child<QTimer>(rig->controller(), "ActiveTimer")->isActive());

        // A connection made outside the program shows up in the tray's popup after one tick, and
        // leaves it once dropped.
        const RasHandle elsewhere = rig->ras.addConnection("Office");
        rig->second();
        QVERIFY(rig->program->dialup().isConnected());
        QCOMPARE(rig->disconnectItems(), QStringList{"Disconnect Office"});
        rig->ras.dropConnection(elsewhere);
        rig->second();
        QVERIFY(!rig->program->dialup().isConnected());
        QVERIFY(rig->disconnectItems().isEmpty());

        DialModel& dial = rig->program->dialup();
        // The model is driven through the controller with no window, as a dial handed to the
        // dial-up side; settle() delivers the resulting notices.
        rig->controller().handle([&] {
            dial.passwordEdited("pw");
            dial.dialChosenEntry();
        });
        rig->settle();
        QVERIFY(!child<QTimer>(rig->controller(), "ActiveTimer")->isActive());  // dialling
        QVERIFY(rig->secondsUntil(
            [&] { return child<QTimer>(rig->controller(), "RedialTimer")->isActive(); }));
        // The redial is the second dial and comes within ten seconds of the count-down's start.
        QVERIFY(rig->secondsUntil([&] { return rig->ras.dials.size() == 2; }, 10));
        QVERIFY(rig->secondsUntil([&] { return rig->disconnectItems().size() == 1; }));
        QVERIFY(dial.isConnected());
        QVERIFY(!child<QTimer>(rig->controller(), "RedialTimer")->isActive());
        // Once connected, the count-down is off and the watch runs again.
        QVERIFY(child<QTimer>(rig->controller(), "ActiveTimer")->isActive());
        QVERIFY(rig->secondsUntil([&] { return rig->disconnectItems().isEmpty(); }));  // dropped
        QVERIFY(!dial.isConnected());
        QCOMPARE(rig->ras.dials.size(), std::size_t{2});

        // Through all of this no dial-up window or widget of it was ever built.
        QVERIFY(rig->controller().window() == nullptr);
        QCOMPARE(dialWindowWidgets(), 0);
        rig->menu("mnuDialUp");  // first asked for now
        QVERIFY(rig->controller().window() != nullptr);
        QVERIFY(rig->d().isVisible());
        // The window is built on first request and shows the state as it is now.
        QVERIFY(dialWindowWidgets() > 1);
        QCOMPARE(child<QLabel>(rig->d(), "lblStatus")->text(), QString("Not connected"));
    }

    // The window built the first time it is needed shows what one built at start and kept
    // hidden all along shows: entries, user name, buttons, status, error code, log and where
    // it scrolled, place and size, and the application's icon.
    void aWindowFirstNeededShowsTheStateOfNow_data() {
        // history chooses what happens before the request, seconds how long it runs, and item the
        // menu action that asks for the window.
        QTest::addColumn<int>("history");
        QTest::addColumn<int>("seconds");  // from the history's start to the request
        QTest::addColumn<QString>("item");
        QTest::newRow("nothing yet, Dial") << int(History::Nothing) << 1 << "mmDial";
        QTest::newRow("a dial refused, Dial Up") << int(History::DialRefused) << 3 << "mnuDialUp";
        QTest::newRow("connected elsewhere, Dial")
            << int(History::ConnectedElsewhere) << 2 << "mmDial";
        QTest::newRow("a dropped connection, Dial Up")
            << int(History::ConnectionDropped) << 8 << "mnuDialUp";
        QTest::newRow("a busy line in its count-down, Dial")
            << int(History::LineStillBusy) << 6 << "mmDial";
        // 6 seconds stops inside the first count-down; 45 seconds reaches the final give-up after
        // six busy answers.
        QTest::newRow("a line still busy, Dial") << int(History::LineStillBusy) << 45 << "mmDial";
    }
    void aWindowFirstNeededShowsTheStateOfNow() {
        QFETCH(int, history);
        QFETCH(int, seconds);
        QFETCH(QString, item);
        // lazy is the test's own rig; eager is a second program local to this case, with its
        // window built at start.
        DialWindowRig& lazy = *rig;
        DialWindowRig eager;  // the same program with its dial-up window built at start
        eager.dialWindowBuild = ui::DialController::WindowBuild::Now;
        // Both programs get the same two entries; Office, at index 1, carries the row's history.
        for (DialWindowRig* r : {&lazy, &eager}) {
            r->addEntry("Home", {}, "bert");
            switch (static_cast<History>(history)) {
                case History::DialRefused:
                    r->addEntry("Office", {.failWith = 691}, "anna");
                    break;
                case History::ConnectionDropped:
                    r->addEntry("Office", {.connectAfter = 2, .dropAfter = 2}, "anna");
                    break;
                case History::LineStillBusy:
                    r->addEntry("Office", {.busyTimes = 6}, "anna");
                    break;
                default:
                    r->addEntry("Office", {}, "anna");
            }
            QVERIFY(r->startParked());
            r->menu("mmClose");
        }
        QVERIFY(lazy.controller().window() == nullptr);
        QVERIFY(eager.controller().window() != nullptr);
        // The eager window exists from the start but stays hidden.
        QVERIFY(!eager.d().isVisible());

        for (DialWindowRig* r : {&lazy, &eager}) {
            DialModel& dial = r->program->dialup();
            if (static_cast<History>(history) == History::ConnectedElsewhere) {
                r->ras.addConnection("Home");
            } else if (static_cast<History>(history) != History::Nothing) {
                // Chooses Office and dials it through the model, with no window, the same way in
                // both programs.
                r->controller().handle([&] {
                    dial.chooseEntry(1);
                    dial.entryClicked();
                    dial.passwordEdited("pw");
                    dial.dialChosenEntry();
                });
            }
            // Both run for the same number of seconds, so their states agree when the window is
            // asked for.
            r->seconds(seconds);
        }
        QVERIFY(lazy.controller().window() == nullptr);  // still never needed

        lazy.menu(qPrintable(item));
        eager.menu(qPrintable(item));
        QVERIFY(lazy.controller().window() != nullptr);
        QVERIFY(lazy.d().isVisible());
        const QStringList fields = fieldsOf(lazy.d());
        // The window built on request must show line for line what the window built at start
        // shows.
        QCOMPARE(fields, fieldsOf(eager.d()));
        QVERIFY2(centredOnScreen(lazy.d()), qPrintable(placeOf(lazy.d())));
        QVERIFY(!lazy.d().windowIcon().isNull());
        // The icons are compared as 32-pixel images, since QIcon itself cannot be compared.
        QCOMPARE(lazy.d().windowIcon().pixmap(32).toImage(),
                 eager.d().windowIcon().pixmap(32).toImage());
    }

  private:
    std::unique_ptr<DialWindowRig> rig;
    std::unique_ptr<ModalBoxAnswerer> boxes;
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    // Hiding or closing windows, as Exit and the tray do, must not end the application while tests
    // still run.
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::DialWindowTest test;
    // Runs every private slot as a test, with init and cleanup around each case and each data row.
    return QTest::qExec(&test, argc, argv);
}

#include "dial_window_test.moc"
