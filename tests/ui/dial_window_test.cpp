// The dial-up window as the user meets it: its controls, shown by "Dial" and "Dial Up" and
// left with Exit, a busy line counted down and redialled, Cancel and the ways a count-down
// stops, the texts of dial errors, a connection that hides the window and brings one
// Disconnect item into the tray's popup, and the hang-up from that item.

#include <QAction>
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
#include "ui/kestro_application.h"

namespace kestro::test {

namespace {

const QString kDisconnection = "Disconnection occurred, please wait if no mouse-click response.";
const QString kUserDisconnected = "The port was disconnected by the user.";  // 631

enum class CountdownStop { Exit, MouseDownOnConnect, PasswordEdited };

}  // namespace

class DialWindowTest final : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        boxes = std::make_unique<ModalBoxAnswerer>();
        rig = std::make_unique<DialWindowRig>();
    }
    void cleanup() {
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        rig.reset();
        boxes.reset();
    }

    void controlsAtStartAndTheEntryList() {
        rig->addEntry("Office", {}, "anna");
        rig->addEntry("Home", {}, "bert");
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        QCOMPARE(d.objectName(), QString("TDial"));
        QCOMPARE(d.windowTitle(), QString("Qor Kestro Dial-Up"));
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(d.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(!d.isVisible());
        for (const char* name : {"lstentries", "lblAccount", "lblUserName", "txtUserName",
                                 "lblPassword", "txtPassword", "btnDialEntry", "btnHangup",
                                 "btnExit", "lblStatus", "edErrCode", "lstErrMsg", "btnRefresh"}) {
            QVERIFY2(d.findChild<QWidget*>(name) != nullptr, name);
        }
        QCOMPARE(d.lblAccount->text(), QString("Account :"));
        QCOMPARE(d.lblUserName->text(), QString("User Name :"));
        QCOMPARE(d.lblPassword->text(), QString("Password :"));
        QCOMPARE(d.btnDialEntry->toolTip(), QString("Connect to the remote computer"));
        QCOMPARE(d.btnHangup->text(), QString("Hang up"));
        QCOMPARE(d.btnHangup->toolTip(), QString("Hang up current connection"));
        QVERIFY(!d.btnHangup->isEnabled());
        QCOMPARE(d.btnExit->text(), QString("E&xit"));
        QCOMPARE(d.btnRefresh->text(), QString("Refresh"));
        QVERIFY(!d.lstentries->isEditable());
        QCOMPARE(d.txtPassword->echoMode(), QLineEdit::Password);
        QVERIFY(d.edErrCode->isReadOnly());
        QVERIFY(!d.edErrCode->isVisibleTo(&d));
        QVERIFY(d.lblStatus->wordWrap());
        QCOMPARE(d.ActiveTimer->objectName(), QString("ActiveTimer"));
        QVERIFY(d.ActiveTimer->isActive());
        QVERIFY(!d.RedialTimer->isActive());

        QCOMPARE(d.lstentries->count(), 2);
        QCOMPARE(d.lstentries->currentText(), QString("Office"));
        QCOMPARE(d.txtUserName->text(), QString("anna"));
        d.lstentries->setCurrentIndex(1);
        emit d.lstentries->activated(1);
        QCOMPARE(d.txtUserName->text(), QString("bert"));
        QCOMPARE(rig->model().entries.itemIndex, 1);

        rig->addEntry("Mobile", {}, "carl");
        d.btnRefresh->click();
        QCOMPARE(d.lstentries->count(), 3);
        QCOMPARE(d.lstentries->itemText(2), QString("Mobile"));
        QCOMPARE(d.lstentries->currentText(), QString("Office"));
    }

    void dialMenusShowTheWindowAndExitHidesIt_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("main menu Dial") << "mmDial";
        QTest::newRow("tray Dial Up") << "mnuDialUp";
    }
    void dialMenusShowTheWindowAndExitHidesIt() {
        QFETCH(QString, item);
        rig->addEntry("Office");
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        rig->menu("mmClose");  // the main window goes into the tray
        rig->menu(qPrintable(item));
        QVERIFY(d.isVisible());
        QVERIFY(rig->model().showing);
        QVERIFY(rig->program->mainWindow().window.taskbarButton);
        d.close();  // the window has no Close command
        QVERIFY(d.isVisible());

        QTest::keyClicks(d.txtPassword, "secret");
        d.btnExit->click();
        QVERIFY(!d.isVisible());
        QVERIFY(!rig->model().showing);
        QCOMPARE(d.txtPassword->text(), QString());
        QVERIFY(!rig->program->mainWindow().window.taskbarButton);

        rig->menu(qPrintable(item));
        QVERIFY(d.isVisible());
        QVERIFY(rig->model().showing);
        QVERIFY(d.ActiveTimer->isActive());  // the watch ran all the while
    }

    // A busy line: the Connect button counts down and the entry is dialled again, at most
    // five times. "Redial 0" is written and replaced by "Connect" in the same tick, when the
    // redial starts, so the button never shows it.
    void busyLineIsCountedDownAndRedialled_data() {
        QTest::addColumn<int>("busyTimes");
        QTest::addColumn<int>("dials");
        QTest::addColumn<QString>("lastLogLine");
        QTest::addColumn<bool>("connected");
        QTest::newRow("busy once, then connected") << 1 << 2 << "Times of redialing = 1" << true;
        QTest::newRow("busy after five redials") << 6 << 6 << "The line is still busy" << false;
    }
    void busyLineIsCountedDownAndRedialled() {
        QFETCH(int, busyTimes);
        QFETCH(int, dials);
        QFETCH(QString, lastLogLine);
        QFETCH(bool, connected);
        rig->addEntry("Office", {.busyTimes = busyTimes, .connectAfter = 3});
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        rig->menu("mmDial");
        rig->connectWith("pw");
        QVERIFY(!d.ActiveTimer->isActive());
        QVERIFY(rig->secondsUntil([&] { return d.RedialTimer->isActive(); }));
        QCOMPARE(d.lblStatus->text(), QString("The line is busy."));
        QVERIFY(d.btnDialEntry->isEnabled());

        QStringList captions;
        for (int i = 0; i < 6; ++i) {
            rig->second();
            captions << d.btnDialEntry->text();
        }
        QCOMPARE(captions, QStringList({"Redial 5", "Redial 4", "Redial 3", "Redial 2", "Redial 1",
                                        "Connect"}));
        QCOMPARE(rig->ras.dials.size(), std::size_t{2});
        QVERIFY(rig->log().contains("Times of redialing = 1"));

        QVERIFY(rig->secondsUntil(
            [&] { return !d.isVisible() || rig->log().contains("The line is still busy"); }, 120));
        rig->seconds(2);
        QCOMPARE(rig->ras.dials.size(), std::size_t(dials));
        QCOMPARE(rig->log().last(), lastLogLine);
        QCOMPARE(d.btnDialEntry->text(), QString("Connect"));
        QVERIFY(!d.RedialTimer->isActive());
        QCOMPARE(d.isVisible(), !connected);
        QCOMPARE(rig->program->dialup().isConnected(), connected);
    }

    void cancelWhileDiallingHangsUpOnce_data() {
        QTest::addColumn<int>("busyTimes");
        QTest::newRow("the first dial") << 0;
        QTest::newRow("a redial") << 1;
    }
    void cancelWhileDiallingHangsUpOnce() {
        QFETCH(int, busyTimes);
        rig->addEntry("Office", {.busyTimes = busyTimes, .connectAfter = 8});
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        rig->menu("mmDial");
        rig->connectWith("pw");
        const std::size_t dials = static_cast<std::size_t>(busyTimes) + 1;
        QVERIFY(rig->secondsUntil([&] { return rig->ras.dials.size() == dials; }));
        rig->second();
        QCOMPARE(d.btnExit->text(), QString("Cancel"));
        QVERIFY(!d.btnDialEntry->isEnabled());
        QVERIFY(!d.txtPassword->isEnabled());
        QVERIFY(d.btnHangup->isEnabled());
        const std::size_t hangUps = rig->ras.hangUps.size();

        d.btnExit->click();
        QVERIFY(d.isVisible());
        const QStringList log = rig->log();
        QCOMPARE(log.mid(log.size() - 2), QStringList({"Received cancel command", kDisconnection}));
        rig->settle();  // the service's answer to the hang-up: 631
        QCOMPARE(d.lblStatus->text(), kUserDisconnected);
        QCOMPARE(rig->ras.hangUps.size(), hangUps + 1);
        QCOMPARE(d.btnExit->text(), QString("Exit"));
        QVERIFY(!d.btnHangup->isEnabled());
        QVERIFY(d.btnDialEntry->isEnabled());
        QVERIFY(d.ActiveTimer->isActive());

        rig->seconds(10);
        QCOMPARE(rig->ras.dials.size(), dials);
        QVERIFY(!d.RedialTimer->isActive());
        QCOMPARE(d.lblStatus->text(), QString("Not connected"));
    }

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
        rig->addEntry("Office", {.noAnswer = true});
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        rig->menu("mnuDialUp");
        rig->connectWith("pw");
        QVERIFY(rig->secondsUntil([&] { return d.RedialTimer->isActive(); }));
        rig->seconds(2);
        QCOMPARE(d.btnDialEntry->text(), QString("Redial 4"));

        switch (stop) {
            case CountdownStop::Exit:
                d.btnExit->click();
                break;
            case CountdownStop::MouseDownOnConnect:
                QTest::mousePress(d.btnDialEntry, Qt::LeftButton);
                break;
            case CountdownStop::PasswordEdited:
                QTest::keyClick(d.txtPassword, Qt::Key_Backspace);
                break;
        }
        QVERIFY(!d.RedialTimer->isActive());
        QCOMPARE(d.btnDialEntry->text(), QString("Connect"));
        QCOMPARE(rig->program->dialup().redialSecond(), std::uint8_t{0});
        QCOMPARE(d.isVisible(), shown);
        rig->seconds(8);
        QCOMPARE(rig->ras.dials.size(), std::size_t{1});
        if (stop == CountdownStop::MouseDownOnConnect) {
            QTest::mouseRelease(d.btnDialEntry, Qt::LeftButton);  // the click dials by hand
            QCOMPARE(rig->ras.dials.size(), std::size_t{2});
        }
    }

    void dialErrorsShowTheirTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("logLine");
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
        ui::DialWindow& d = rig->d();
        rig->menu("mmDial");
        rig->connectWith("pw");
        QVERIFY(rig->secondsUntil([&] { return d.btnExit->text() == "Exit"; }));
        QCOMPARE(d.lblStatus->text(), status);
        QCOMPARE(d.edErrCode->text(), QString::number(code));
        const QStringList expectedLog =
            logLine.isEmpty() ? QStringList{kDisconnection} : QStringList{logLine, kDisconnection};
        QCOMPARE(rig->log(), expectedLog);
        QVERIFY(!d.btnHangup->isEnabled());
        QVERIFY(d.btnDialEntry->isEnabled());
        rig->seconds(8);
        QVERIFY(!d.RedialTimer->isActive());
        QCOMPARE(rig->ras.dials.size(), std::size_t{1});
    }

    void passwordIsAskedForAndEnterDials() {
        rig->addEntry("Office", {.connectAfter = 30});
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        rig->menu("mmDial");
        boxes->expectBox();
        d.btnDialEntry->click();
        QCOMPARE(boxes->answered, QStringList{"Please enter password"});
        QVERIFY(!d.ActiveTimer->isActive());  // the watch waits for the next dial or hang-up
        QVERIFY(rig->ras.dials.empty());

        QTest::keyClick(d.txtPassword, Qt::Key_Return);
        QVERIFY(rig->ras.dials.empty());
        QTest::keyClicks(d.txtPassword, "pw");
        QTest::keyClick(d.txtPassword, Qt::Key_Return);
        QCOMPARE(rig->ras.dials.size(), std::size_t{1});
        QCOMPARE(rig->ras.dials[0].password, std::string("pw"));
        QCOMPARE(d.btnExit->text(), QString("Cancel"));
    }

    void emptyPhoneBookTellsThereIsNoEntry() {
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        rig->menu("mmDial");
        rig->second();  // the watch enables Connect
        QCOMPARE(d.lstentries->count(), 0);
        boxes->expectBox();
        d.btnDialEntry->click();
        QCOMPARE(boxes->answered, QStringList{"No phone book entry"});
    }

    // The dial's notices come from the service's own thread here.
    void connectionHidesTheWindowAndAddsOneDisconnectItem() {
        rig->addEntry("Office", {.connectAfter = 3}, "anna");
        rig->ras.notifyFromThread = true;
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        ui::MainWindow& w = rig->w();
        const qsizetype fixedItems = w.PopupMenu1->actions().size();
        rig->menu("mmClose");
        rig->menu("mnuDialUp");
        rig->connectWith("pw");
        QVERIFY(rig->secondsUntil([&] { return !d.isVisible(); }));
        QCOMPARE(d.lblStatus->text(), QString("Connected"));
        QVERIFY(!rig->model().showing);
        QCOMPARE(d.txtPassword->text(), QString());
        QCOMPARE(d.btnExit->text(), QString("Exit"));
        QVERIFY(!rig->ras.phoneBook[0].stored.passwordSaved);
        QCOMPARE(rig->ras.phoneBook[0].stored.userName, std::string("anna"));
        QVERIFY(!rig->program->mainWindow().window.taskbarButton);

        rig->seconds(2);
        QVERIFY(rig->program->dialup().isConnected());
        QCOMPARE(rig->disconnectItems(), QStringList{"Disconnect Office"});
        QCOMPARE(w.PopupMenu1->actions().last()->text(), QString("Disconnect Office"));
        QVERIFY(!d.btnDialEntry->isEnabled());
        QVERIFY(!d.btnRefresh->isEnabled());
        QVERIFY(d.btnHangup->isEnabled());

        w.chkInTray->click();
        w.chkInTray->click();
        rig->seconds(2);
        QCOMPARE(rig->disconnectItems(), QStringList{"Disconnect Office"});
        QCOMPARE(w.PopupMenu1->actions().size(), fixedItems + 1);

        const RasHandle line = rig->program->dialup().connection().handle;
        w.mnuDisconnect->trigger();
        QCOMPARE(rig->ras.hangUps, std::vector<RasHandle>{line});
        QVERIFY(rig->disconnectItems().isEmpty());
        rig->second();
        QCOMPARE(d.lblStatus->text(), QString("Not connected"));
        QVERIFY(!rig->program->dialup().isConnected());
        QVERIFY(d.btnDialEntry->isEnabled());
        QVERIFY(!d.btnHangup->isEnabled());
        QCOMPARE(w.PopupMenu1->actions().size(), fixedItems);
    }

    void aConnectionMadeElsewhereHidesTheShownWindow() {
        rig->addEntry("Office");
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        rig->menu("mmDial");
        QVERIFY(d.isVisible());
        rig->ras.addConnection("Office");
        rig->second();
        QVERIFY(!d.isVisible());
        QVERIFY(!rig->model().showing);
        QCOMPARE(rig->disconnectItems(), QStringList{"Disconnect Office"});
        rig->menu("mmDial");  // shown again on request, connected
        QVERIFY(d.isVisible());
        QVERIFY(!d.btnDialEntry->isEnabled());
    }

    void theWatchStopsWhenTheProgramEnds() {
        rig->addEntry("Office");
        QVERIFY(rig->startParked());
        ui::DialWindow& d = rig->d();
        rig->menu("mmDial");
        QVERIFY(d.ActiveTimer->isActive());
        rig->menu("mnuRemove");
        QVERIFY(!d.ActiveTimer->isActive());
        QVERIFY(!d.isVisible());
        const int watched = rig->ras.enumConnectionsCalls;
        d.watchTick();
        QCOMPARE(rig->ras.enumConnectionsCalls, watched);
    }

  private:
    std::unique_ptr<DialWindowRig> rig;
    std::unique_ptr<ModalBoxAnswerer> boxes;
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::DialWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dial_window_test.moc"
