// The main window as the user meets it: its state after start-up, Stop and Disabled, Close
// with and without the tray and without a notification area, a log-off, a span showing up in
// the fields, the Position box and the run-at-logon entry, the tray pictures, and the general
// error handler.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "app/program_folders.h"
#include "core/store/stamp.h"
#include "main_window_rig.h"
#include "modal_box_answerer.h"
#include "ui/kestro_application.h"
#include "ui/tray_icon_images.h"

namespace kestro::test {

namespace {

// Renders the icon at the tray picture size and converts it to ARGB32, so two icons, or an icon
// and a drawn pixmap, compare pixel for pixel in one format.
QImage imageOf(const QIcon& icon) {
    return icon.pixmap(ui::kTrayPictureSize, ui::kTrayPictureSize)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The same format conversion for a pixmap, such as the one drawTrayPicture returns, so it compares
// equal to imageOf of an icon showing the same picture.
QImage imageOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The texts of a menu's items in order, a separator as "-".
QStringList captionsOf(const QList<QAction*>& actions) {
    QStringList captions;
    for (const QAction* action : actions) {
        captions << (action->isSeparator() ? QString("-") : action->text());
    }
    return captions;
}

// Collects, in list order, the texts of the items whose check state equals `only`; an empty list,
// or one with no such item, gives an empty result.
QStringList itemTexts(const QListWidget* list, Qt::CheckState only) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == only) {
            texts << list->item(i)->text();
        }
    }
    return texts;
}

// An object whose handler fails, the way a failure no one handles escapes an event.
class FailingObject final : public QObject {
  public:
    // Only a User event throws; every other event goes to the base handler, so the object still
    // behaves as a plain QObject for everything else it receives.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            // The message is what the error box must show, compared word for word by the test that
            // sends the User event.
            throw std::runtime_error("Disk full while saving");
        }
        return QObject::event(e);
    }
};

// Counts the Return keys that reach a widget.
class KeySpy final : public QObject {
  public:
    int returns = 0;
    // Only counts: every event is handed on to the base filter, which lets it through, so the
    // Return still reaches the watched object and whatever it passes the key to.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
            ++returns;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Runs its action when a paint event reaches the widget it watches, before the widget paints.
class PaintSpy final : public QObject {
  public:
    // The action runs on every paint event; a caller that wants only the first paint must guard it
    // itself, as the hidden-run test does with its empty check.
    explicit PaintSpy(std::function<void()> action) : action_(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            action_();
        }
        // Passing the event on lets the widget still paint after the action has read its state.
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> action_;
};

// Counts the paints of every widget of the application, by object name.
// Counts the events of one type each object receives, by its name.
class EventCounter final : public QObject {
  public:
    // The filter sits on the application, so it sees the events of every object; it is installed
    // for exactly the counter's lifetime, so a counter declared in a block counts only what
    // happens in that block.
    explicit EventCounter(QEvent::Type type) : type_(type) { qApp->installEventFilter(this); }
    ~EventCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) {
            // Objects without a name all count under the empty name.
            ++counts[watched->objectName()];
        }
        return QObject::eventFilter(watched, event);
    }
    // Every counted name with its count, comma separated, for the failure messages.
    QString listed() const {
        QStringList all;
        for (const auto& [name, count] : counts) {
            all << QString("%1 %2").arg(name).arg(count);
        }
        return all.join(", ");
    }
    // Indexed with operator[], as the tests do, a name not yet counted is added with zero; that
    // leaves every other counter's map as it was.
    std::map<QString, int> counts;

  private:
    QEvent::Type type_;
};

}  // namespace

class MainWindowTest final : public QObject {
    Q_OBJECT

  private slots:
    // Each test gets a fresh answerer for the modal boxes the program opens.
    void init() { boxes = std::make_unique<ModalBoxAnswerer>(); }
    void cleanup() {
        // A box no test asked for fails the test that caused it, listing the text of each such
        // box.
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        // The rig goes before the answerer, so a box opened while the program and window are torn
        // down is still answered.
        rig.reset();
        boxes.reset();
    }

    // The window's state right after start with nothing stored, and the names by which the other
    // tests look up its widgets and actions.
    void startUpShowsTheMainTabWithTheDesignedControlsHidden() {
        rig = std::make_unique<MainWindowRig>();
        // start returns false only when another copy holds the lock, and the rig's lock is free
        // unless a test sets it.
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        const QTabWidget* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->currentWidget(), child<QWidget>(w, "tabMain"));
        QVERIFY(!pages->isTabVisible(pages->indexOf(child<QWidget>(w, "tabAlert"))));
        QVERIFY(!pages->isTabVisible(pages->indexOf(child<QWidget>(w, "tabSettings2"))));
        QVERIFY(pages->isTabVisible(pages->indexOf(child<QWidget>(w, "tabSettings"))));
        for (QWidget* hidden : {static_cast<QWidget*>(child<QGroupBox>(w, "gbFee")),
                                static_cast<QWidget*>(child<QGroupBox>(w, "gbRecordEntries")),
                                static_cast<QWidget*>(child<QCheckBox>(w, "chkAfterDisconnection")),
                                static_cast<QWidget*>(child<QLabel>(w, "imgPointer")),
                                static_cast<QWidget*>(child<QLabel>(w, "imgScale")),
                                static_cast<QWidget*>(child<QLabel>(w, "lblSpendingHour")),
                                static_cast<QWidget*>(child<QPushButton>(w, "Button1"))}) {
            // isVisibleTo the window tests the widget's own hidden state inside the window,
            // whether or not the window itself is on screen.
            QVERIFY2(!hidden->isVisibleTo(&w), qPrintable(hidden->objectName()));
        }
        // The main timer runs after start, repeating once a second.
        QVERIFY(child<QTimer>(w, "MainTimer")->isActive());
        QCOMPARE(child<QTimer>(w, "MainTimer")->interval(), 1000);
        QCOMPARE(child<QPushButton>(w, "btnDisabled")->text(), QString("Sto&p"));
        QCOMPARE(w.windowTitle(), QString("Qor Kestro v3.2"));
        // Nothing stored: no tray, so the window is shown.
        QVERIFY(w.isVisible());
        for (const char* name : {"lblOnlineStatus", "edStartTime",  "edEndTime",    "edElapsed",
                                 "edAdapter",       "edIP",         "edReceived",   "edSent",
                                 "lblSpendingHour", "imgScale",     "imgPointer",   "btnResetData",
                                 "btnDisabled",     "lblDayPeriod", "lblStatusBar", "lstAdapters",
                                 "rbRAS",           "rbAll",        "rbFromList",   "chkRunMe",
                                 "chkInTray",       "cbAlertPos"}) {
            // Only existence is checked here; these are the names the later tests find the widgets
            // by.
            QVERIFY2(w.findChild<QWidget*>(name) != nullptr, name);
        }
        for (const char* name :
             {"mmClose", "mmDial", "mmAbout", "mnuOpen", "mnuDisabled", "mnuRemove", "mnuDialUp"}) {
            QVERIFY2(w.findChild<QAction*>(name) != nullptr, name);
        }
    }

    void theWindowShowsItsDesignedCaptionsMenusAndGroups() {
        rig = std::make_unique<MainWindowRig>();
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        // A title bar with the system menu and a minimize box, but no close or maximize box.
        const Qt::WindowFlags flags = w.windowFlags();
        // CustomizeWindowHint makes the window manager honour only the hints that are set, so
        // leaving the close and maximize hints out removes those boxes.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

        QStringList tabs;
        for (int i = 0; i < child<QTabWidget>(w, "PageControl1")->count(); ++i) {
            tabs << child<QTabWidget>(w, "PageControl1")->tabText(i);
        }
        // Tabs are compared by their texts, the two hidden at start included.
        QCOMPARE(tabs, (QStringList{"Main", "Calculation", "Settings", "Alert", "Settings 2"}));
        QCOMPARE(captionsOf(w.menuBar()->actions()),
                 (QStringList{"Close", "Dial", "History", "Applications", "Help"}));
        QCOMPARE(captionsOf(child<QMenu>(w, "mmHelp")->actions()),
                 (QStringList{"Kestro Help", "-", "Qor's Home Page", "About"}));
        QCOMPARE(captionsOf(child<QMenu>(w, "PopupMenu1")->actions()),
                 (QStringList{"About", "Help", "-", "Dial Up", "Open", "History", "-", "Disabled",
                              "Remove"}));
        QCOMPARE(child<QLabel>(w, "lblOnlineStatus")->text(), QString("Status :"));
        QCOMPARE(child<QComboBox>(w, "cbAlertPos")->currentText(), QString("Lower Right"));

        QCOMPARE(child<QGroupBox>(w, "gbAdapters")->title(),
                 QString(" Record number of data in or out for adapters "));
        QCOMPARE(child<QRadioButton>(w, "rbRAS")->text(), QString("RAS"));
        // The RAS button is both checked and shown on its page, while rbAll is kept off the page.
        QVERIFY(child<QRadioButton>(w, "rbRAS")->isChecked() &&
                child<QRadioButton>(w, "rbRAS")->isVisibleTo(child<QWidget>(w, "tabSettings")));
        QVERIFY(!child<QRadioButton>(w, "rbAll")->isVisibleTo(child<QWidget>(w, "tabSettings")));
        QCOMPARE(child<QRadioButton>(w, "rbFromList")->text(), QString("From list"));
        QCOMPARE(child<QPushButton>(w, "btnAdaptersApply")->text(), QString("Apply"));
        QCOMPARE(child<QPushButton>(w, "btnAdaptersRefresh")->text(), QString("&Refresh"));

        // The hidden phone-book group: an empty list, "Always record data for all" ticked, and
        // its two buttons.
        QCOMPARE(child<QGroupBox>(w, "gbRecordEntries")->title(),
                 QString(" Record data for checked phone book entries only "));
        QCOMPARE(child<QListWidget>(w, "lstPhoneBook")->count(), 0);
        QVERIFY(child<QCheckBox>(w, "chkAlwaysRecord")->isChecked());
        QStringList entryButtons;
        for (const QPushButton* button :
             child<QGroupBox>(w, "gbRecordEntries")->findChildren<QPushButton*>()) {
            entryButtons << button->text();
        }
        entryButtons.sort();
        // Sorted before comparing, so the buttons' order in the group does not matter.
        QCOMPARE(entryButtons, (QStringList{"&Refresh", "&Save"}));
        auto* feeApply = child<QGroupBox>(w, "gbFee")->findChild<QPushButton*>("BitBtn1");
        QVERIFY(feeApply != nullptr);
        QCOMPARE(feeApply->text(), QString("&Apply"));
    }

    void theStoredWatchModeAndAlwaysRecordReachTheWindow_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("always");
        QTest::addColumn<QString>("checkedButton");
        QTest::addColumn<bool>("alwaysTicked");
        // Empty values are written here, and the window treats them as nothing stored: RAS checked
        // and the box ticked.
        QTest::newRow("nothing stored") << ""
                                        << ""
                                        << "rbRAS" << true;
        // Mode "2" selects From list, and an always text of "0" unticks the box.
        QTest::newRow("from list, never") << "2"
                                          << "0"
                                          << "rbFromList" << false;
        // Mode "1" selects rbAll; an always text other than "0", such as "no" here, leaves the box
        // ticked.
        QTest::newRow("all, any other text") << "1"
                                             << "no"
                                             << "rbAll" << true;
        // A mode with no button of its own, here 5, falls back to RAS.
        QTest::newRow("no tag") << "5"
                                << "1"
                                << "rbRAS" << true;
    }
    void theStoredWatchModeAndAlwaysRecordReachTheWindow() {
        QFETCH(QString, mode);
        QFETCH(QString, always);
        QFETCH(QString, checkedButton);
        QFETCH(bool, alwaysTicked);
        rig = std::make_unique<MainWindowRig>();
        rig->setting("Check Options Adapters", mode.toStdString());
        rig->setting("Check Always Record", always.toStdString());
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        for (const QRadioButton* rb :
             {child<QRadioButton>(w, "rbRAS"), child<QRadioButton>(w, "rbAll"),
              child<QRadioButton>(w, "rbFromList")}) {
            // Exactly one of the three buttons is checked: the one the row names.
            QCOMPARE(rb->isChecked(), rb->objectName() == checkedButton);
        }
        QCOMPARE(child<QCheckBox>(w, "chkAlwaysRecord")->isChecked(), alwaysTicked);
        // The model's modes follow the stored value too, not only the buttons.
        QCOMPARE(rig->program->adapters().dialupMode(), checkedButton == "rbRAS");
        QCOMPARE(rig->program->adapters().listMode(), checkedButton == "rbFromList");
    }

    void stopAndDisabledBothWays_data() {
        QTest::addColumn<QString>("by");
        QTest::newRow("Stop button") << "click";
        QTest::newRow("Stop button's accelerator") << "Alt+P";
        QTest::newRow("popup Disabled") << "popup";
    }
    void stopAndDisabledBothWays() {
        QFETCH(QString, by);
        rig = std::make_unique<MainWindowRig>();
        // The tray is on, so the Stop state can be read from the tray icon's picture.
        rig->setting("Check In Tray", "1");
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        // The accelerator reaches the button only while the window is active, so the test waits
        // for that first.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto toggle = [&] {
            if (by == "popup") {
                child<QAction>(w, "mnuDisabled")->trigger();
            } else if (by == "click") {
                child<QPushButton>(w, "btnDisabled")->click();
            } else {
                QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier);
                QTest::qWait(250);  // the button shows its press before it acts
            }
        };
        // While tracking the tray shows picture 0; Stop shows picture 13, and undoing it brings
        // back picture 0.
        QCOMPARE(imageOf(child<QSystemTrayIcon>(w, "TrayIcon")->icon()),
                 imageOf(ui::drawTrayPicture(0)));

        // First toggle: the timer stops and the button and the popup item are both checked,
        // whichever of the three ways did it.
        toggle();
        QVERIFY(!child<QTimer>(w, "MainTimer")->isActive());
        QVERIFY(child<QPushButton>(w, "btnDisabled")->isChecked());
        QVERIFY(child<QAction>(w, "mnuDisabled")->isChecked());
        QCOMPARE(imageOf(child<QSystemTrayIcon>(w, "TrayIcon")->icon()),
                 imageOf(ui::drawTrayPicture(13)));

        // The second toggle undoes the first in all three places.
        toggle();
        QVERIFY(child<QTimer>(w, "MainTimer")->isActive());
        QVERIFY(!child<QPushButton>(w, "btnDisabled")->isChecked());
        QVERIFY(!child<QAction>(w, "mnuDisabled")->isChecked());
        QCOMPARE(imageOf(child<QSystemTrayIcon>(w, "TrayIcon")->icon()),
                 imageOf(ui::drawTrayPicture(0)));
    }

    // Where the machine tells of network changes, the main timer in the tray waits for the
    // next moment the tracking needs (just past its second), a notice ticks at once, and a
    // window shown brings back the tick every second.
    void inTheTrayTheTickWaitsForWhatIsDueAndANoticeTicksAtOnce() {
        rig = std::make_unique<MainWindowRig>();
        rig->personalFile();
        // Run at logon starts the program hidden in the tray, which is where the single-shot waits
        // apply.
        rig->setting("CheckRunWhenWinStarts", "1");
        rig->setting("Check In Tray", "1");
        rig->setting("Check Options Adapters", "2");
        rig->setting("0", "eth0", "Adapters");
        rig->net.params.dnsServers = {"192.0.2.53"};
        // eth0 has no address yet, so the program is offline at start.
        rig->net.addAdapter("eth0", 2, {{"0.0.0.0", "0.0.0.0"}});
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        QTimer* timer = child<QTimer>(w, "MainTimer");
        // Turns on the ticking at network notices that the comment above the test describes.
        w.tickOnNotices(true);
        QVERIFY(!w.isVisible());
        // True when the timer is a single shot due in about `seconds` seconds: above seconds − 1
        // whole seconds and at most 20 ms past `seconds`. For 15 that is 14001 to 15020 ms.
        const auto waitsAbout = [timer](int seconds) {
            return timer->isActive() && timer->isSingleShot() &&
                   timer->interval() > (seconds - 1) * 1000 &&
                   timer->interval() <= seconds * 1000 + 20;
        };
        // Fourteen hours from 10:00:00 is the midnight.
        QVERIFY2(waitsAbout(14 * 3600), "offline at 10:00:00: the midnight");

        rig->net.adapters[0].addresses = {{"192.0.2.10", "255.255.255.0"}};
        w.networkChanged();
        w.networkChanged();  // a burst: one tick
        // The notice's tick runs from the event loop, so the span opens only once events are
        // processed.
        QTRY_VERIFY(rig->program->tracking().state().spanOpen);
        // The clock still stands at 10:00:00 and the next save second is 15, so the wait is about
        // 15 seconds.
        QVERIFY2(waitsAbout(15), "a span open at 10:00:00: the save second 15");

        child<QAction>(w, "mnuOpen")->trigger();
        QVERIFY(w.isVisible());
        // Shown, the timer goes back to repeating each second.
        QVERIFY(timer->isActive() && !timer->isSingleShot());
        QCOMPARE(timer->interval(), 1000);
        rig->net.adapters[0].addresses = {{"0.0.0.0", "0.0.0.0"}};
        w.networkChanged();
        // A short wait in which a notice's tick, had it been made, would have run.
        QTest::qWait(50);
        QVERIFY2(rig->program->tracking().state().spanOpen,
                 "with the window shown the change waits for the tick of the second");

        child<QAction>(w, "mmClose")->trigger();  // back into the tray
        QVERIFY(!w.isVisible());
        // Hidden again with the span still open: the single shot waits for save second 15 again.
        QVERIFY(waitsAbout(15));
        w.networkChanged();
        // The address taken away while shown is still unseen; this notice's tick closes the span.
        QTRY_VERIFY(!rig->program->tracking().state().spanOpen);
        QVERIFY2(waitsAbout(14 * 3600), "offline again: the midnight");
    }

    void closeHidesIntoTheTrayOrEnds_data() {
        QTest::addColumn<QString>("inTray");
        QTest::addColumn<bool>("ends");
        QTest::newRow("tray in use: hidden") << "1" << false;
        QTest::newRow("no tray: ends") << "0" << true;
    }
    void closeHidesIntoTheTrayOrEnds() {
        QFETCH(QString, inTray);
        QFETCH(bool, ends);
        rig = std::make_unique<MainWindowRig>();
        rig->setting("Check In Tray", inTray.toStdString());
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        // Open shows the window in both rows before Close is tried.
        child<QAction>(w, "mnuOpen")->trigger();
        QVERIFY(w.isVisible());
        QSignalSpy ended(&w, &ui::MainWindow::programEnded);
        child<QAction>(w, "mmClose")->trigger();
        // programEnded is emitted once when no tray is in use, and not at all when the window
        // hides into the tray.
        QCOMPARE(ended.count(), qsizetype{ends ? 1 : 0});
        QVERIFY(!w.isVisible());
        // Hidden into the tray tracking goes on; ended, the timer stops.
        QCOMPARE(child<QTimer>(w, "MainTimer")->isActive(), !ends);
        // Either way Close stores the window's top as the number of its y.
        QCOMPARE(QString::fromStdString(rig->stored("MainTop")), QString::number(w.y()));
    }

    // The alert group's desktop notifications box: unticked at first, stored at each click,
    // ticked again at the next start.
    void desktopNotificationsBoxIsStoredAndComesBack() {
        rig = std::make_unique<MainWindowRig>();
        QVERIFY(rig->start());
        auto* box = child<QCheckBox>(*rig->window, "chkDesktopNotifications");
        QCOMPARE(box->text(), QString("Also show alerts as desktop notifications"));
        QCOMPARE(box->parentWidget(), child<QGroupBox>(*rig->window, "gbAlert"));
        QVERIFY(!box->isChecked());
        box->click();
        // Each click stores the box at once, "1" when ticked, and the alert model follows it.
        QCOMPARE(QString::fromStdString(rig->stored("Check Desktop Notifications")), QString("1"));
        QVERIFY(rig->program->mainWindow().alerts().desktopNotifications());

        // The settings are copied out before the rig is replaced and copied into the new one,
        // which then starts as the next run would.
        MemorySettingsStore kept = rig->settings;
        rig = std::make_unique<MainWindowRig>();
        rig->settings = kept;
        QVERIFY(rig->start());
        QVERIFY(child<QCheckBox>(*rig->window, "chkDesktopNotifications")->isChecked());
        child<QCheckBox>(*rig->window, "chkDesktopNotifications")->click();
        // Unticking stores "0" rather than removing the value.
        QCOMPARE(QString::fromStdString(rig->stored("Check Desktop Notifications")), QString("0"));
    }

    // Activating the tray icon opens the window only where the panel shows the icon as an
    // item that a click activates; docked in a notification area, clicks other than the right
    // one do nothing.
    void trayActivationOpensTheWindowOnlyWhereThePanelActivates_data() {
        QTest::addColumn<bool>("panelActivates");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("opens");
        QTest::newRow("item, activated") << true << int(QSystemTrayIcon::Trigger) << true;
        QTest::newRow("item, middle click") << true << int(QSystemTrayIcon::MiddleClick) << false;
        QTest::newRow("docked, left click") << false << int(QSystemTrayIcon::Trigger) << false;
        QTest::newRow("docked, double click")
            << false << int(QSystemTrayIcon::DoubleClick) << false;
    }
    void trayActivationOpensTheWindowOnlyWhereThePanelActivates() {
        QFETCH(bool, panelActivates);
        QFETCH(int, reason);
        QFETCH(bool, opens);
        rig = std::make_unique<MainWindowRig>();
        // Started at logon, the window begins hidden, so any showing comes from the activation.
        rig->setting("CheckRunWhenWinStarts", "1");
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        // Tells the window whether the panel shows the icon as an item that a click activates; the
        // rows vary it.
        w.openOnTrayActivation(panelActivates);
        QVERIFY(!w.isVisible());
        // The signal is emitted by hand, as the tray would emit it for the row's reason.
        emit child<QSystemTrayIcon>(w, "TrayIcon")
            ->activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
        QCOMPARE(w.isVisible(), opens);
        // Whatever the activation, the icon stays in the tray.
        QVERIFY(child<QSystemTrayIcon>(w, "TrayIcon")->isVisible());
    }

    void aSpanShowsInTheFieldsWhenTheWatchedAdapterGoesOnline() {
        rig = std::make_unique<MainWindowRig>();
        rig->personalFile();
        rig->setting("Check In Tray", "1");
        rig->setting("Check Options Adapters", "2");
        rig->setting("0", "eth0", "Adapters");
        rig->net.params.dnsServers = {"192.0.2.53"};
        rig->net.addAdapter("eth0", 2, {{"0.0.0.0", "0.0.0.0"}}, 5000, 700);
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        // The one adapter is listed and ticked, since its name is stored under the Adapters
        // subkey.
        QCOMPARE(child<QListWidget>(w, "lstAdapters")->count(), 1);
        QCOMPARE(child<QListWidget>(w, "lstAdapters")->item(0)->checkState(), Qt::Checked);
        QVERIFY(child<QRadioButton>(w, "rbFromList")->isChecked());
        // A 5 ms timer whose every timeout moves the fake clock a second runs many tracked seconds
        // in little real time.
        child<QTimer>(w, "MainTimer")->setInterval(5);
        QObject::connect(child<QTimer>(w, "MainTimer"), &QTimer::timeout,
                         [this] { rig->clock.advanceSeconds(1); });
        QTest::qWait(50);
        // Offline, the ticks so far leave the start time empty.
        QVERIFY(child<QLineEdit>(w, "edStartTime")->text().isEmpty());

        // The next tick sees the new address and opens the span.
        rig->net.adapters[0].addresses = {{"192.0.2.10", "255.255.255.0"}};
        QTRY_VERIFY_WITH_TIMEOUT(!child<QLineEdit>(w, "edStartTime")->text().isEmpty(), 3000);
        // The header record and the new span's record.
        QCOMPARE(rig->recordsOnDisk(), std::uintmax_t{2});
        QVERIFY(child<QLabel>(w, "imgPointer")->isVisibleTo(&w));
        // Online, the tray shows picture 1.
        QCOMPARE(imageOf(child<QSystemTrayIcon>(w, "TrayIcon")->icon()),
                 imageOf(ui::drawTrayPicture(1)));
        // The later ticks fill the span's fields.
        QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>(w, "edAdapter")->text().contains("eth0"), 3000);
        QVERIFY(child<QLineEdit>(w, "edIP")->text().contains("192.0.2.10"));
        QVERIFY(!child<QLineEdit>(w, "edElapsed")->text().isEmpty());
        QVERIFY(!child<QLineEdit>(w, "edReceived")->text().isEmpty());
    }

    // A shown window online: each second only the fields that change are painted again, not
    // the page, frames and group boxes behind them, and the window looks exactly as it did
    // when they were see-through.
    void aShownWindowPaintsOnlyTheFieldsThatChange() {
        rig = std::make_unique<MainWindowRig>();
        MainWindowRig& r = *rig;
        // Online before start, so the first tick opens a span.
        onlineOnEth0(r);
        QVERIFY(r.start());
        ui::MainWindow& w = *r.window;
        QVERIFY(w.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* elapsed = child<QLineEdit>(w, "edElapsed");
        QWidget* statusSlot = child<QLabel>(w, "lblOnlineStatus")->parentWidget();
        const std::vector<QWidget*> live = {elapsed, child<QLineEdit>(w, "edReceived"),
                                            child<QLineEdit>(w, "edSent"), statusSlot};
        // The window turns on background filling for these fields only once it has judged their
        // ground, so QTRY waits for that.
        QTRY_VERIFY(std::all_of(live.begin(), live.end(),
                                [](QWidget* f) { return f->autoFillBackground(); }));

        // What the user sees is what the plain style draws on see-through fields.
        auto* pages = child<QTabWidget>(w, "PageControl1");
        // The settled look, with the fields filling their own background.
        const QImage settled = pages->grab().toImage();
        std::vector<QStyle*> ownStyles;
        for (QWidget* field : live) {
            ownStyles.push_back(field->style());
            field->setAutoFillBackground(false);
            // Each field's own style is kept and swapped for the application's style only for the
            // second grab, then put back below.
            field->setStyle(QApplication::style());
        }
        QCOMPARE(settled, pages->grab().toImage());  // not one pixel differs
        for (std::size_t i = 0; i < live.size(); ++i) {
            live[i]->setStyle(ownStyles[i]);
            // Restored, so the paint counting below measures the window's own setup.
            live[i]->setAutoFillBackground(true);
        }

        // Each tick adds 1500 received octets, so the received field changes every second, then
        // sets the clock, ticks the model, refreshes the window and lets 30 ms of events, paints
        // included, run.
        auto tickAt = [&](int second) {
            r.net.interfaces[0].inOctets += 1500;
            r.clock.set(timeAt(second));
            r.program->tick();
            w.refresh();
            QTest::qWait(30);
        };
        // The span opens: its start, adapter and address are shown once; the status dots
        // go once round, so the status slot has taken the room of its widest text.
        for (int second = 1; second <= 5; ++second) {
            tickAt(second);
        }
        // The counters start after the first five ticks, so the span's one-time updates are not
        // counted.
        EventCounter paints(QEvent::Paint);
        EventCounter layoutRequests(QEvent::LayoutRequest);
        for (int second = 6; second <= 10; ++second) {
            tickAt(second);
        }
        // The span opened at second 1; at second 10 nine seconds have passed.
        QCOMPARE(elapsed->text(), "0:0:9");
        // At least four of the five counted seconds repaint the elapsed field.
        QVERIFY(paints.counts["edElapsed"] >= 4);
        QVERIFY(paints.counts["lblOnlineStatus"] >= 4);  // its dots move
        for (const char* behind : {"PageControl1", "tabMain", "gbCurrentStatus", "gbOthers",
                                   "qt_tabwidget_stackedwidget", "MainWindow"}) {
            // Reading counts[behind] adds a zero entry for an unpainted name, which is what
            // passes.
            QVERIFY2(paints.counts[behind] == 0, qPrintable("painted: " + paints.listed()));
        }
        // Nor does a new text ask for a layout, which would be one more event every second.
        QVERIFY2(layoutRequests.counts.empty(), qPrintable(layoutRequests.listed()));
    }

    // A status text wider than any before it gets the room to show all of it.
    void theStatusSlotWidensForALongerText() {
        rig = std::make_unique<MainWindowRig>();
        onlineOnEth0(*rig);
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* status = child<QLabel>(w, "lblOnlineStatus");
        // Ticks second by second until the dots reach their longest text; failing after nine ticks
        // keeps the loop from running forever.
        for (int second = 1; !status->text().endsWith("..."); ++second) {
            QVERIFY(second < 10);
            rig->clock.set(timeAt(second));
            rig->program->tick();
            w.refresh();
        }
        // However narrow the window, its layout gives the slot the room the slot asks for.
        const int textWidth = status->fontMetrics().horizontalAdvance(status->text());
        // The parent's minimum size hint is what the layout honours however narrow the window is
        // made.
        QVERIFY2(status->parentWidget()->minimumSizeHint().width() >= textWidth,
                 qPrintable(status->text()));
        // The label's width follows once the layout has run, so QTRY waits for it.
        QTRY_VERIFY(status->width() >= textWidth);
    }

    // Where the ground is not one plain colour the fields stay see-through.
    void fieldsOnAPatternedGroundStaySeeThrough() {
        rig = std::make_unique<MainWindowRig>();
        rig->personalFile();
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        // Hidden first, so the patterned ground is in place before the window is shown and judges
        // its fields.
        w.hide();
        auto* others = child<QGroupBox>(w, "gbOthers");
        // A vertical gradient from white to dark gray over 200 pixels: not one plain colour.
        QLinearGradient shade(0, 0, 0, 200);
        shade.setColorAt(0, Qt::white);
        shade.setColorAt(1, Qt::darkGray);
        QPalette palette = others->palette();
        palette.setBrush(QPalette::Window, shade);
        others->setPalette(palette);
        others->setAutoFillBackground(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* statusSlot = child<QLabel>(w, "lblOnlineStatus")->parentWidget();
        // The status slot's group box keeps a plain ground, so that slot still fills its
        // background.
        QTRY_VERIFY(statusSlot->autoFillBackground());  // its own group box is plain
        // The elapsed and sent fields sit on the patterned box, so they fill none of their own.
        QVERIFY(!child<QLineEdit>(w, "edElapsed")->autoFillBackground());
        QVERIFY(!child<QLineEdit>(w, "edSent")->autoFillBackground());
    }

    // Living in the tray with a span open, the window is shown after a long hidden run: the
    // moment it is first painted, every field shows what a window shown all along shows after
    // the same ticks, and the span was saved at every save second meanwhile.
    void aWindowShownAfterALongHiddenRunShowsTheFieldsOfNow_data() {
        QTest::addColumn<int>("hiddenSeconds");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<bool>("builtWhenShown");  // the program's way: widgets at first show
        QTest::newRow("a second") << 1 << "0:0:1" << false;
        QTest::newRow("a minute and a half") << 90 << "0:1:30" << false;
        // 3615 seconds is an hour and 15 seconds, which is also a save second.
        QTest::newRow("an hour and a save second") << 3615 << "1:0:15" << false;
        QTest::newRow("a second, built when shown") << 1 << "0:0:1" << true;
        QTest::newRow("an hour, built when shown") << 3600 << "1:0:0" << true;
    }
    void aWindowShownAfterALongHiddenRunShowsTheFieldsOfNow() {
        QFETCH(int, hiddenSeconds);
        QFETCH(QString, elapsed);
        QFETCH(bool, builtWhenShown);
        rig = std::make_unique<MainWindowRig>();
        // The build mode applies only to the hidden rig; the shown one always builds its widgets
        // at once.
        rig->widgetBuild = builtWhenShown ? ui::MainWindow::WidgetBuild::WhenFirstShown
                                          : ui::MainWindow::WidgetBuild::Now;
        MainWindowRig& hidden = *rig;
        // A second rig on the stack, destroyed when the test returns, before cleanup resets `rig`.
        MainWindowRig shown;  // the same program with its window shown all along
        for (MainWindowRig* r : {&hidden, &shown}) {
            onlineOnEth0(*r);
            r->setting("Check In Tray", "1");
        }
        // Only the hidden program starts at logon; the shown one, tray on, shows its window at
        // start.
        hidden.setting("CheckRunWhenWinStarts", "1");  // started at logon: hidden in the tray
        QVERIFY(hidden.start());
        QVERIFY(shown.start());
        // The test ticks both programs by hand: a tick of the real timer, overdue once the
        // loop below has run longer than a second, would move one program a tick ahead.
        for (MainWindowRig* r : {&hidden, &shown}) {
            // An hour's interval keeps both timers running but lets neither fire during the test.
            child<QTimer>(*r->window, "MainTimer")->setInterval(std::chrono::hours(1));
        }
        ui::MainWindow& w = *hidden.window;
        QVERIFY(!w.isVisible());
        QVERIFY(shown.window->isVisible());

        const char* const fields[] = {"edStartTime", "edEndTime", "edElapsed", "edAdapter",
                                      "edReceived",  "edSent",    "edIP"};
        const char* const labels[] = {"lblOnlineStatus", "lblStatusBar", "lblDayPeriod",
                                      "lblSpendingHour"};
        auto texts = [&](QWidget& window) {
            QStringList all;
            for (const char* name : fields) {
                all << child<QLineEdit>(window, name)->text();
            }
            for (const char* name : labels) {
                all << child<QLabel>(window, name)->text();
            }
            // The pointer's position and visibility are compared as text along with the fields.
            all << QString::number(child<QLabel>(window, "imgPointer")->x());
            all << QString::number(child<QLabel>(window, "imgPointer")->isVisibleTo(&window));
            return all;
        };
        // Seconds 0 to hiddenSeconds inclusive, both programs getting the same octets, clock and
        // tick each second.
        for (int second = 0; second <= hiddenSeconds; ++second) {
            for (MainWindowRig* r : {&hidden, &shown}) {
                r->net.interfaces[0].inOctets += 1500;
                r->net.interfaces[0].outOctets += 200;
                r->clock.set(timeAt(second));
                r->program->tick();
                r->window->refresh();
            }
            // The tray shows the span the whole time, as it did before.
            QCOMPARE(child<QSystemTrayIcon>(w, "TrayIcon")->toolTip(),
                     child<QSystemTrayIcon>(*shown.window, "TrayIcon")->toolTip());
        }
        QCOMPARE(imageOf(child<QSystemTrayIcon>(w, "TrayIcon")->icon()),
                 imageOf(child<QSystemTrayIcon>(*shown.window, "TrayIcon")->icon()));
        // Saved at the last save second, as often as the shown one was.
        const int lastSave = hiddenSeconds / 15 * 15;
        // Record 1 is the span's, the one after the header.
        QCOMPARE(hidden.recordOnDisk(1).endStamp, formatStamp(timeAt(lastSave)));
        QCOMPARE(hidden.recordOnDisk(1), shown.recordOnDisk(1));

        QVERIFY(!w.isVisible());  // hidden the whole time
        // Built when shown, the fields do not exist while the window has never been shown.
        QCOMPARE(w.findChild<QLineEdit*>("edElapsed") == nullptr, builtWhenShown);

        // What the user first sees of the window: its fields as they are painted first.
        QStringList firstPainted;
        // Captures the texts only at the first paint of the elapsed field, the moment the user
        // first sees the values.
        PaintSpy spy([&] {
            if (firstPainted.isEmpty()) {
                firstPainted = texts(w);
            }
        });
        // Built at first show, the field appears only during the show; the refreshed signal
        // installs the spy once it exists, and the empty check keeps the first capture only.
        QObject::connect(&w, &ui::MainWindow::refreshed, &spy, [&] {
            if (auto* field = w.findChild<QLineEdit*>("edElapsed")) {
                field->installEventFilter(&spy);  // once built
            }
        });
        // Built at once, the field exists already and gets the spy before the window opens.
        if (auto* field = w.findChild<QLineEdit*>("edElapsed")) {
            field->installEventFilter(&spy);
        }
        child<QAction>(w, "mnuOpen")->trigger();
        QVERIFY(w.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Waits until that first paint has been seen.
        QTRY_VERIFY(!firstPainted.isEmpty());
        QCOMPARE(child<QLineEdit>(w, "edElapsed")->text(), elapsed);
        // The first painted values already match the shown window's, so no older values flash
        // before a refresh.
        QCOMPARE(firstPainted, texts(*shown.window));
        QCOMPARE(texts(w), texts(*shown.window));
    }

    // The hidden test controls' automatic minute: its 200 ms timer runs only while it is on.
    void theAutomaticMinuteTimerRunsOnlyWhileItIsOn() {
        rig = std::make_unique<MainWindowRig>();
        onlineOnEth0(*rig);
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        auto* timer = child<QTimer>(w, "tmAutoPlusTime");
        // The automatic minute's timer is off after start, and a tick alone does not start it.
        QVERIFY(!timer->isActive());
        tickAt(0);
        QVERIFY(!timer->isActive());
        // Button3 turns the automatic minute on and, clicked again, off.
        child<QPushButton>(w, "Button3")->click();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 200);
        const auto minute = rig->program->tracking().state().lastMinute;
        // While it runs, the tracked last minute moves without any tick of the main timer.
        QTRY_VERIFY(rig->program->tracking().state().lastMinute != minute);  // it moves the minute
        child<QPushButton>(w, "Button3")->click();
        QVERIFY(!timer->isActive());
    }

    // The whole way from the tick to the screen: the sixtieth counted minute of a span slides
    // the alert window in, telling the hour and the bytes the main window shows.
    void anHourOnlineSlidesInTheAlertWindow() {
        rig = std::make_unique<MainWindowRig>();
        onlineOnEth0(*rig);
        // The alert comes at sixty minutes, and without a sound.
        rig->setting("CheckSixtyMinsToAlert", "1");
        rig->setting("CheckAlertNoSound", "1");
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        // A 5 ms timer; the connection below makes each of its ticks a minute later on the fake
        // clock.
        child<QTimer>(w, "MainTimer")->setInterval(5);
        // Every tick is a minute later: each one counts a minute of the span.
        QObject::connect(child<QTimer>(w, "MainTimer"), &QTimer::timeout,
                         [this] { rig->clock.advanceSeconds(60); });
        QTRY_VERIFY_WITH_TIMEOUT(!child<QLineEdit>(w, "edStartTime")->text().isEmpty(), 3000);

        // Sixty ticks of a minute each bring the alert; the 10 s timeout leaves room for them at 5
        // ms apiece.
        QTRY_COMPARE_WITH_TIMEOUT(rig->alertHost.alertWindows().size(), qsizetype{1}, 10000);
        ui::AlertWindow* alert = rig->alertHost.alertWindows().front();
        QVERIFY(alert->isVisible());
        QVERIFY(alert->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        const QString message = child<QTextEdit>(*alert, "mMsg")->toPlainText();
        // The message begins with the hour and tells the downloaded bytes.
        QVERIFY2(message.startsWith("1 hour"), qPrintable(message));
        QVERIFY2(message.contains("Downloaded Bytes: "), qPrintable(message));
        // CheckAlertNoSound keeps the sound player's list of requests empty.
        QVERIFY2(rig->sound.requested.empty(), "no sound was asked for");
        QTest::qWait(50);
        QCOMPARE(rig->alertHost.alertWindows().size(), qsizetype{1});  // one alert for the hour
        // Closed so the alert window does not outlive the test.
        alert->close();
    }

    void aDialUpConnectionPutsItsDisconnectItemIntoThePopup() {
        rig = std::make_unique<MainWindowRig>();
        rig->setting("Check In Tray", "1");
        // A phone-book entry named Office; the connection added below is made for that entry.
        rig->ras.phoneBook.push_back({"Office", {}, {}});
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        // Without a span the tray's tooltip is the program's title.
        QCOMPARE(child<QSystemTrayIcon>(w, "TrayIcon")->toolTip(), QString("Qor Kestro v3.2"));
        // The popup's fixed items, counted before any dial-up connection exists.
        const qsizetype fixedItems = child<QMenu>(w, "PopupMenu1")->actions().size();
        // The dial controller's ActiveTimer drives its watch of the dial-up service; 5 ms makes it
        // see the connection quickly.
        child<QTimer>(*rig->dial, "ActiveTimer")->setInterval(5);
        const RasHandle line = rig->ras.addConnection("Office");
        QTRY_VERIFY_WITH_TIMEOUT(
            child<QMenu>(w, "PopupMenu1")->actions().contains(child<QAction>(w, "mnuDisconnect")),
            3000);
        QCOMPARE(child<QMenu>(w, "PopupMenu1")->actions().size(), fixedItems + 1);
        // The disconnect item goes last and carries the entry's name.
        QCOMPARE(child<QMenu>(w, "PopupMenu1")->actions().last()->text(),
                 QString("Disconnect Office"));

        child<QAction>(w, "mnuDisconnect")->trigger();
        // Triggering it asks the service to hang up exactly this connection, once.
        QCOMPARE(rig->ras.hangUps, std::vector<RasHandle>{line});
        // The hang-up alone leaves the scripted connection; dropping it ends it, and the watch
        // then takes the item out again.
        rig->ras.dropConnection(line);
        QTRY_VERIFY_WITH_TIMEOUT(
            !child<QMenu>(w, "PopupMenu1")->actions().contains(child<QAction>(w, "mnuDisconnect")),
            3000);
        // Back to the fixed items only.
        QCOMPARE(child<QMenu>(w, "PopupMenu1")->actions().size(), fixedItems);
    }

    void showIconInTrayWhileConnectedAddsOneDisconnectItemAndTheClock_data() {
        QTest::addColumn<bool>("stopDown");
        QTest::newRow("tracking") << false;
        QTest::newRow("Stop down") << true;
    }
    void showIconInTrayWhileConnectedAddsOneDisconnectItemAndTheClock() {
        QFETCH(bool, stopDown);
        rig = std::make_unique<MainWindowRig>();
        rig->ras.phoneBook.push_back({"Office", {}, {}});
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        child<QTimer>(*rig->dial, "ActiveTimer")->setInterval(5);
        rig->ras.addConnection("Office");
        QTRY_VERIFY_WITH_TIMEOUT(rig->program->dialup().isConnected(), 3000);
        // The tray is off by default: no icon, and no disconnect item even though connected.
        QVERIFY(!child<QSystemTrayIcon>(w, "TrayIcon")->isVisible());
        QVERIFY(
            !child<QMenu>(w, "PopupMenu1")->actions().contains(child<QAction>(w, "mnuDisconnect")));
        if (stopDown) {
            // In the second row Stop is pressed before the tray is turned on.
            child<QPushButton>(w, "btnDisabled")->click();
        }

        // Turning the tray on while connected shows the icon with picture 1, with Stop down as
        // well, and adds the disconnect item.
        child<QCheckBox>(w, "chkInTray")->click();
        QVERIFY(child<QSystemTrayIcon>(w, "TrayIcon")->isVisible());
        QCOMPARE(imageOf(child<QSystemTrayIcon>(w, "TrayIcon")->icon()),
                 imageOf(ui::drawTrayPicture(1)));
        QTest::qWait(60);  // the watch goes on seeing the connection
        // One item, not one more each time the watch sees the connection again.
        QCOMPARE(child<QMenu>(w, "PopupMenu1")->actions().count(child<QAction>(w, "mnuDisconnect")),
                 qsizetype{1});
        QCOMPARE(child<QMenu>(w, "PopupMenu1")->actions().last()->text(),
                 QString("Disconnect Office"));
        QCOMPARE(child<QPushButton>(w, "btnDisabled")->isChecked(), stopDown);
        // The click is stored as well.
        QCOMPARE(QString::fromStdString(rig->stored("Check In Tray")), QString("1"));
    }

    void endingByRemoveLogOffOrFromOutside_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::newRow("Remove") << "remove" << true;
        QTest::newRow("log-off") << "log-off" << true;
        QTest::newRow("log-off cancelled") << "log-off cancelled" << false;
        QTest::newRow("closed from outside") << "close" << true;
    }
    void endingByRemoveLogOffOrFromOutside() {
        QFETCH(QString, how);
        QFETCH(bool, ends);
        rig = std::make_unique<MainWindowRig>();
        rig->setting("Check In Tray", "1");
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        // With the tray on but no logon start, the window is shown at start.
        QVERIFY(w.isVisible());
        QSignalSpy ended(&w, &ui::MainWindow::programEnded);
        if (how == "remove") {
            child<QAction>(w, "mnuRemove")->trigger();
        } else if (how == "close") {
            // close() returns whether the window closed; closed from outside it ends the program.
            QVERIFY(w.close() == ends);
        } else {
            // sessionEnding true is a log-off that goes ahead; false is one that was cancelled.
            w.sessionEnding(how == "log-off");
        }
        // Ended means hidden, timer stopped and tray icon gone; a cancelled log-off leaves all
        // three as they were.
        QCOMPARE(ended.count(), qsizetype{ends ? 1 : 0});
        QCOMPARE(w.isVisible(), !ends);
        QCOMPARE(child<QTimer>(w, "MainTimer")->isActive(), !ends);
        QCOMPARE(child<QSystemTrayIcon>(w, "TrayIcon")->isVisible(), !ends);
        QCOMPARE(QString::fromStdString(rig->stored("MainTop")), QString());  // not stored
    }

    // Where no notification area shows the tray, Close and the window's close box end the
    // program with the running span's last save, even with "Show icon in tray" on.
    void closeEndsWhereNoNotificationAreaShowsTheTray_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("positionStored");
        QTest::newRow("Close of the main menu") << "menu" << true;
        QTest::newRow("the window's close box") << "close box" << false;
    }
    void closeEndsWhereNoNotificationAreaShowsTheTray() {
        QFETCH(QString, how);
        QFETCH(bool, positionStored);
        rig = std::make_unique<MainWindowRig>();
        onlineOnEth0(*rig);
        rig->setting("Check In Tray", "1");
        // start(false): no tray available, although the setting asks for one.
        QVERIFY(rig->start(false));
        ui::MainWindow& w = *rig->window;
        QVERIFY(w.isVisible());
        // Without a notification area the window gets a close box.
        QVERIFY(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!child<QSystemTrayIcon>(w, "TrayIcon")->isVisible());
        tickAt(0);  // the span opens
        tickAt(7);
        QCOMPARE(rig->recordOnDisk(1).endStamp, stampAt(0));  // no save second yet

        QSignalSpy ended(&w, &ui::MainWindow::programEnded);
        if (how == "menu") {
            child<QAction>(w, "mmClose")->trigger();
        } else {
            // The close box goes through the window's close(), which succeeds because the program
            // ends.
            QVERIFY(w.close());
        }
        QCOMPARE(ended.count(), qsizetype{1});
        QVERIFY(!w.isVisible());
        QVERIFY(!child<QTimer>(w, "MainTimer")->isActive());
        QCOMPARE(rig->recordOnDisk(1).startStamp, stampAt(0));
        // The last save on the way out writes the span's last tick, second 7, though it is no save
        // second.
        QCOMPARE(rig->recordOnDisk(1).endStamp, stampAt(7));
        // Only Close from the main menu stores the position.
        QCOMPARE(rig->stored("MainTop").empty(), !positionStored);
    }

    // With a notification area the window keeps its designed frame: no close box.
    void theCloseBoxIsThereOnlyWithoutANotificationArea() {
        rig = std::make_unique<MainWindowRig>();
        QVERIFY(rig->start(true));
        // The designed frame's flags stay as start set them when a tray is available.
        QVERIFY(!rig->window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }

    // A log-off first asks every program to save, and the user may still cancel it: the span
    // is saved and tracking goes on. The application's end then ends the program with the last
    // save of the span.
    void aLogOffRequestSavesTheSpanAndTrackingGoesOnUntilTheEnd_data() {
        QTest::addColumn<bool>("quitRequested");
        // The session manager's end asks the application to quit, which closes its windows.
        QTest::newRow("the application quits") << true;
        // The event loop ends without closing any window.
        QTest::newRow("the event loop ends") << false;
    }
    void aLogOffRequestSavesTheSpanAndTrackingGoesOnUntilTheEnd() {
        QFETCH(bool, quitRequested);
        rig = std::make_unique<MainWindowRig>();
        onlineOnEth0(*rig);
        rig->setting("Check In Tray", "1");
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        tickAt(0);
        tickAt(7);
        QSignalSpy ended(&w, &ui::MainWindow::programEnded);

        // The save a log-off request asks for.
        w.saveForSessionEnd();
        // Saved at second 7, the last tick, though it is no save second.
        QCOMPARE(rig->recordOnDisk(1).endStamp, stampAt(7));
        QCOMPARE(ended.count(), qsizetype{0});
        // Nothing has ended: timer, tray icon and ticking all go on.
        QVERIFY(child<QTimer>(w, "MainTimer")->isActive());
        QVERIFY(child<QSystemTrayIcon>(w, "TrayIcon")->isVisible());
        QVERIFY(rig->program->mainWindow().tickEnabled());

        // Tracking goes on in the same span and record: the next save second saves it.
        tickAt(15);
        // Still two records: the header and the same span's record, now ended at 15.
        QCOMPARE(rig->recordsOnDisk(), std::uintmax_t{2});
        QCOMPARE(rig->recordOnDisk(1).startStamp, stampAt(0));
        QCOMPARE(rig->recordOnDisk(1).endStamp, stampAt(15));
        // Second 21 falls after the last save second, so only the save at the end can record it.
        tickAt(21);

        // The session ends.
        QTimer::singleShot(0, qApp, [quitRequested] {
            // Run once exec's loop is running, ending the loop the way the row chooses.
            quitRequested ? QCoreApplication::quit() : QCoreApplication::exit(0);
        });
        // Should neither way end the loop, exit code 1 after ten seconds fails the comparison
        // below instead of hanging the run.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });  // never hangs
        // exec returns 0 only when the row's own ending ends the loop.
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(ended.count(), qsizetype{1});
        QVERIFY(!child<QTimer>(w, "MainTimer")->isActive());
        // The end's save writes second 21.
        QCOMPARE(rig->recordOnDisk(1).endStamp, stampAt(21));
    }

    // Enter in the Position box stores its text in the settings file, and the key goes no
    // further; with no text nothing is stored and the key goes on to the window.
    void enterInThePositionBoxStoresIt_data() {
        QTest::addColumn<QString>("storedBefore");  // "-" for none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedAfter");  // "-" for none
        QTest::addColumn<bool>("swallowed");
        // Nothing stored and nothing typed: Enter stores the box's designed text, Lower Right.
        QTest::newRow("the designed position") << "-"
                                               << ""
                                               << "Lower Right" << true;
        // A stored text matching an item in other letter case is stored again in the item's own
        // letters.
        QTest::newRow("stored in other letters") << "upper right"
                                                 << ""
                                                 << "Upper Right" << true;
        // Typed "Upper L" completes to the item Upper Left, which is stored.
        QTest::newRow("typed") << "-"
                               << "Upper L"
                               << "Upper Left" << true;
        // A stored text that is no item stays as it was, and the Return goes on to the group box.
        QTest::newRow("stored text that is no item") << "Middle"
                                                     << ""
                                                     << "Middle" << false;
    }
    void enterInThePositionBoxStoresIt() {
        QFETCH(QString, storedBefore);
        QFETCH(QString, typed);
        QFETCH(QString, storedAfter);
        QFETCH(bool, swallowed);
        rig = std::make_unique<MainWindowRig>();
        // A real settings file, so the test can read the stored line from disk.
        rig->useSettingsFile();
        if (storedBefore != "-") {
            rig->setting("ComboBoxAlertPos", storedBefore.toStdString());
        }
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        // The Settings page, which holds the box, is made the current page.
        child<QTabWidget>(w, "PageControl1")->setCurrentWidget(child<QWidget>(w, "tabSettings"));
        KeySpy beyond;
        // The spy on the box's group counts the Returns the box passes on.
        child<QGroupBox>(w, "gbAlert")->installEventFilter(&beyond);
        QTest::keyClicks(child<QComboBox>(w, "cbAlertPos"), typed);
        QTest::keyClick(child<QComboBox>(w, "cbAlertPos"), Qt::Key_Return);
        const std::string file = readFile(rig->settingsPath());
        if (storedAfter == "-") {
            // No line of that name at all in the file.
            QVERIFY2(file.find("ComboBoxAlertPos=") == std::string::npos, file.c_str());
        } else {
            // The whole line, newline included, so a longer value cannot match.
            const std::string line = "ComboBoxAlertPos=" + storedAfter.toStdString() + "\n";
            QVERIFY2(file.find(line) != std::string::npos, file.c_str());
        }
        QCOMPARE(beyond.returns, swallowed ? 0 : 1);
    }

    // "Run at system startup" writes the desktop's autostart entry for the running program,
    // and an entry left for a file that is not there is written again at start.
    void runAtSystemStartupMakesAnEntryForTheRunningProgram() {
        rig = std::make_unique<MainWindowRig>();
        rig->useSettingsFile();
        // A path with spaces, so the Exec line must quote it.
        rig->programFile = "/opt/Qor Kestro 2/bin/zuraravid";
        linux_backend::AutostartEntry entry(rig->autostartPath());
        // An entry left for a file that is not there; start must write it again for programFile.
        QVERIFY(entry.write("Qor Kestro v3.2", rig->temp.file("zuraravid.exe")));
        rig->setting("CheckRunWhenWinStarts", "1");
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        QVERIFY(child<QCheckBox>(w, "chkRunMe")->isChecked());
        QVERIFY(!w.isVisible());  // started in the tray
        QCOMPARE(entry.read("Qor Kestro v3.2"), std::optional<std::string>(rig->programFile));
        // The Exec line holds the path in double quotes.
        QVERIFY(
            readFile(rig->autostartPath()).find("\nExec=\"/opt/Qor Kestro 2/bin/zuraravid\"\n") !=
            std::string::npos);

        // Shown first, so the tick box is clicked as the user would click it.
        w.findChild<QAction*>("mnuOpen")->trigger();
        child<QCheckBox>(w, "chkRunMe")->click();
        // Unticking removes the entry and stores "0"; ticking again writes the entry and stores
        // "1".
        QVERIFY(!entry.exists());
        QCOMPARE(QString::fromStdString(rig->stored("CheckRunWhenWinStarts")), QString("0"));
        child<QCheckBox>(w, "chkRunMe")->click();
        QCOMPARE(entry.read("Qor Kestro v3.2"), std::optional<std::string>(rig->programFile));
        QCOMPARE(QString::fromStdString(rig->stored("CheckRunWhenWinStarts")), QString("1"));
    }

    void adapterTicksTakeEffectOnApplyAndComeBackAtTheNextStart() {
        rig = std::make_unique<MainWindowRig>();
        // Five adapters with indexes 1 to 5 in this order, none with an address or counts.
        for (const char* name : {"eth0", "wlan0", "docker0", "lo", "tun0"}) {
            rig->net.addAdapter(name, static_cast<std::uint32_t>(rig->net.interfaces.size() + 1),
                                {}, 0, 0);
        }
        QVERIFY(rig->start());
        ui::MainWindow& w = *rig->window;
        QCOMPARE(child<QListWidget>(w, "lstAdapters")->count(), 5);
        // Items 1 and 4 in list order: wlan0 and tun0.
        child<QListWidget>(w, "lstAdapters")->item(1)->setCheckState(Qt::Checked);
        child<QListWidget>(w, "lstAdapters")->item(4)->setCheckState(Qt::Checked);
        child<QRadioButton>(w, "rbFromList")->click();
        QVERIFY(child<QRadioButton>(w, "rbFromList")->isChecked() &&
                !child<QRadioButton>(w, "rbRAS")->isChecked());
        QVERIFY(rig->program->adapters().dialupMode());  // a click alone changes no mode

        // Apply is what changes the modes and stores them: mode "2" and the ticked names.
        child<QPushButton>(w, "btnAdaptersApply")->click();
        QVERIFY(rig->program->adapters().listMode() && !rig->program->adapters().dialupMode());
        QCOMPARE(QString::fromStdString(rig->stored("Check Options Adapters")), QString("2"));
        const auto stored = rig->settings.keys["Software\\Qor\\Kestro v3.2\\Adapters"];
        // The ticked names are stored under the Adapters subkey as values numbered from 0, in list
        // order.
        QCOMPARE(stored, (std::map<std::string, std::string>{{"0", "wlan0"}, {"1", "tun0"}}));

        // A tick without Apply is gone after Refresh.
        child<QListWidget>(w, "lstAdapters")->item(0)->setCheckState(Qt::Checked);
        // Refresh rebuilds the ticks from what was applied, so eth0's unapplied tick is gone.
        child<QPushButton>(w, "btnAdaptersRefresh")->click();
        QCOMPARE(itemTexts(child<QListWidget>(w, "lstAdapters"), Qt::Checked),
                 (QStringList{"wlan0", "tun0"}));

        auto next = std::make_unique<MainWindowRig>();
        // The next run gets the same settings and network but a fresh program and window.
        next->settings.keys = rig->settings.keys;
        next->net = rig->net;
        // The old rig is torn down before the next one starts, so only one program runs at a time.
        rig.reset();
        rig = std::move(next);
        QVERIFY(rig->start());
        QCOMPARE(itemTexts(child<QListWidget>(*rig->window, "lstAdapters"), Qt::Checked),
                 (QStringList{"wlan0", "tun0"}));
        QVERIFY(child<QRadioButton>(*rig->window, "rbFromList")->isChecked());
        QVERIFY(!child<QRadioButton>(*rig->window, "rbRAS")->isChecked());
    }

    void feeBoxesDropEveryKeyButDigitsPointAndBackspace() {
        rig = std::make_unique<MainWindowRig>();
        QVERIFY(rig->start());
        QLineEdit* fee = child<QLineEdit>(*rig->window, "edAMinFee");
        // Any designed text goes first, so the result holds only what the keys make.
        fee->clear();
        // Of "1a.5," only the 1, the point and the 5 are kept.
        QTest::keyClicks(fee, "1a.5,");
        // An é key, a letter outside the allowed set, is dropped as well.
        QTest::sendKeyEvent(QTest::Click, fee, Qt::Key_Eacute, QString(QChar(0xE9)),
                            Qt::NoModifier);
        QTest::keyClick(fee, Qt::Key_Backspace);
        // Backspace takes the 5 away: "1.5" becomes "1.".
        QCOMPARE(fee->text(), QString("1."));
    }

    void theProgramFolderEndsInExactlyOneSeparator_data() {
        QTest::addColumn<QString>("dataHome");
        QTest::newRow("plain") << "/data";
        QTest::newRow("trailing separator") << "/data/";
        QTest::newRow("doubled separators") << "//data//";
    }
    void theProgramFolderEndsInExactlyOneSeparator() {
        QFETCH(QString, dataHome);
        TempFolder temp;
        const QString root = QString::fromStdString(temp.path().string());
        // The variable is saved and restored right after the call, so the other tests see it
        // unchanged.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", (root + dataHome).toLocal8Bit());
        const std::string folder = app::programFolder();
        qputenv("XDG_DATA_HOME", saved);
        // Every spelling of the data home gives one folder, with one separator between parts and
        // one at the end.
        QCOMPARE(QString::fromStdString(folder), root + "/data/qor-kestro/");
        // The call also creates the folder.
        QVERIFY(std::filesystem::is_directory(folder));
    }

    void theProgramFolderIsPrivateWhateverTheUmask_data() {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 000;
    }
    void theProgramFolderIsPrivateWhateverTheUmask() {
        QFETCH(int, mask);
        TempFolder temp;
        // A data home whose parent folders do not exist yet, so the call must make all three
        // levels.
        const std::string dataHome = temp.path().string() + "/home/.local/share";
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataHome));
        std::string folder;
        {
            // The umask holds only inside this block, around the call.
            ScopedUmask scoped(static_cast<mode_t>(mask));
            folder = app::programFolder();
        }
        qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(folder, dataHome + "/qor-kestro/");
        for (const std::string& made :
             {temp.path().string() + "/home", dataHome, dataHome + "/qor-kestro"}) {
            // Each folder the call made, parents included, is owner-only, 0700, under both masks.
            QCOMPARE(permissionsOf(made), 0700);
        }
    }

    void trayPicturesAreDistinctAndDrawn() {
        std::set<QByteArray> seen;
        // Every picture from 0 to 14.
        for (int i = 0; i < 15; ++i) {
            const QImage image = imageOf(ui::drawTrayPicture(i));
            QCOMPARE(image.size(), QSize(32, 32));
            int painted = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
                }
            }
            // More than 100 of its 1024 pixels have any opacity, so the picture is drawn, not
            // blank.
            QVERIFY2(painted > 100, qPrintable(QString::number(i)));
            // The raw pixel bytes are the key, so two pictures count once only when identical in
            // every byte.
            seen.insert(
                QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        }
        // Fifteen keys means no two pictures are alike.
        QCOMPARE(seen.size(), std::size_t{15});
    }

    void aSecondCopyShowsItsMessageAndDoesNotStart() {
        rig = std::make_unique<MainWindowRig>();
        // The lock reports another copy running.
        rig->lock.heldByAnother = true;
        // One box is expected; cleanup fails the test on any other.
        boxes->expectBox();
        QVERIFY(!rig->start());
        QCOMPARE(boxes->answered.size(), qsizetype{1});
        // The box's text begins with the program's title.
        QVERIFY(boxes->answered[0].startsWith("Qor Kestro v3.2 "));
    }

    void aFailureEscapingAnEventIsShownInAnErrorBox() {
        // A dialogs object for the application's error handling; it lives only for this test.
        ui::QtDialogs dialogs;
        // main made the application a KestroApplication, so the cast holds.
        static_cast<ui::KestroApplication*>(qApp)->setDialogs(&dialogs);
        FailingObject failing;
        boxes->expectBox();
        QEvent event(QEvent::User);
        // sendEvent delivers at once; the failure is caught on its way out of the event and its
        // text shown in a box.
        QApplication::sendEvent(&failing, &event);
        QCOMPARE(boxes->answered, QStringList{"Disk full while saving"});
        // Unset again before the local dialogs object goes away.
        static_cast<ui::KestroApplication*>(qApp)->setDialogs(nullptr);
    }

  private:
    // "home.kst" chosen, and eth0 with an address and a name server watched from the list:
    // online from the first tick.
    static void onlineOnEth0(MainWindowRig& r) {
        // A personal file chosen, so an opened span has a record to go into.
        r.personalFile();
        r.setting("Check Options Adapters", "2");
        r.setting("0", "eth0", "Adapters");
        r.net.params.dnsServers = {"192.0.2.53"};
        // eth0 has an address from the start, so the first tick finds it online.
        r.net.addAdapter("eth0", 2, {{"192.0.2.10", "255.255.255.0"}}, 5000, 700);
    }
    // Only the second varies, so it is valid for 0 to 59, which covers every second tickAt is
    // given.
    static LocalDateTime at(int second) { return {2024, 3, 20, 10, 0, second}; }
    // 10:00 and `seconds` later, past the minute and the hour.
    static LocalDateTime timeAt(int seconds) {
        // Splits a count of seconds into hours, minutes and seconds past 10:00: 90 gives 10:01:30,
        // 3615 gives 11:00:15.
        return {2024, 3, 20, 10 + seconds / 3600, seconds / 60 % 60, seconds % 60};
    }
    // The stamp a record on disk holds for that second, made by the same formatStamp.
    static std::string stampAt(int second) { return formatStamp(at(second)); }
    // The main timer's tick at 10:00 and `second` seconds.
    void tickAt(int second) {
        // The same three steps a main-timer tick takes, run by hand without waiting for the timer.
        rig->clock.set(at(second));
        rig->program->tick();
        rig->window->refresh();
    }

    // Made by each test and reset in cleanup.
    std::unique_ptr<MainWindowRig> rig;
    std::unique_ptr<ModalBoxAnswerer> boxes;
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    // The program's own application class, so its handling of failures that escape events is what
    // the error-box test meets.
    kestro::ui::KestroApplication app(argc, argv);
    // Closing or hiding the last window must not end the application, since the tests close
    // windows and go on; only the log-off test runs and ends the loop itself.
    app.setQuitOnLastWindowClosed(false);
    kestro::test::MainWindowTest test;
    // Runs every private slot of the test object as a test, with init and cleanup around each one.
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
