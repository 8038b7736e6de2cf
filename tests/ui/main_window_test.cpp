// The main window as the user meets it: its state after start-up, Stop and Disabled, Close
// with and without the tray, a span showing up in the fields, the tray pictures, and the
// general error handler.

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <set>
#include <stdexcept>

#include "main_window_rig.h"
#include "modal_box_answerer.h"
#include "ui/kestro_application.h"
#include "ui/tray_pictures.h"

namespace kestro::test {

namespace {

QImage imageOf(const QIcon& icon) {
    return icon.pixmap(ui::kTrayPictureSize, ui::kTrayPictureSize)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

QImage imageOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// An object whose handler fails, the way a failure no one handles escapes an event.
class FailingObject final : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw std::runtime_error("Disk full while saving");
        }
        return QObject::event(e);
    }
};

}  // namespace

class MainWindowTest final : public QObject {
    Q_OBJECT

  private slots:
    void init() { boxes = std::make_unique<ModalBoxAnswerer>(); }
    void cleanup() {
        QVERIFY2(boxes->unexpected.isEmpty(), qPrintable(boxes->unexpected.join(" | ")));
        rig.reset();
        boxes.reset();
    }

    void startUpShowsTheMainTabWithTheDesignedControlsHidden() {
        rig = std::make_unique<MainWindowRig>();
        QVERIFY(rig->start());
        ui::TfrmMain& w = *rig->window;
        QCOMPARE(w.PageControl1->currentWidget(), w.tabMain);
        QVERIFY(!w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.tabAlert)));
        QVERIFY(!w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.tabSettings2)));
        QVERIFY(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.tabSettings)));
        for (QWidget* hidden :
             {static_cast<QWidget*>(w.gbFee), static_cast<QWidget*>(w.gbRecordEntries),
              static_cast<QWidget*>(w.chkAfterDisconnection), static_cast<QWidget*>(w.imgPointer),
              static_cast<QWidget*>(w.imgScale), static_cast<QWidget*>(w.lblSpendingHour),
              static_cast<QWidget*>(w.Button1)}) {
            QVERIFY2(!hidden->isVisibleTo(&w), qPrintable(hidden->objectName()));
        }
        QVERIFY(w.MainTimer->isActive());
        QCOMPARE(w.MainTimer->interval(), 1000);
        QCOMPARE(w.btnDisabled->text(), QString("Sto&p"));
        QCOMPARE(w.windowTitle(), QString("Qor Kestro v3.2"));
        // Nothing stored: no tray, so the window is shown.
        QVERIFY(w.isVisible());
        for (const char* name : {"lblOnlineStatus", "edStartTime",  "edEndTime",    "edElapsed",
                                 "edAdapter",       "edIP",         "edReceived",   "edSent",
                                 "lblSpendingHour", "imgScale",     "imgPointer",   "btnResetData",
                                 "btnDisabled",     "lblDayPeriod", "lblStatusBar", "lstAdapters",
                                 "rbRAS",           "rbAll",        "rbFromList",   "chkRunMe",
                                 "chkInTray",       "cbAlertPos"}) {
            QVERIFY2(w.findChild<QWidget*>(name) != nullptr, name);
        }
        for (const char* name :
             {"mmClose", "mmDial", "mmAbout", "mnuOpen", "mnuDisabled", "mnuRemove", "mnuDialUp"}) {
            QVERIFY2(w.findChild<QAction*>(name) != nullptr, name);
        }
    }

    void stopAndDisabledBothWays_data() {
        QTest::addColumn<bool>("fromPopup");
        QTest::newRow("Stop button") << false;
        QTest::newRow("popup Disabled") << true;
    }
    void stopAndDisabledBothWays() {
        QFETCH(bool, fromPopup);
        rig = std::make_unique<MainWindowRig>();
        rig->setting("Check In Tray", "1");
        QVERIFY(rig->start());
        ui::TfrmMain& w = *rig->window;
        auto toggle = [&] { fromPopup ? w.mnuDisabled->trigger() : w.btnDisabled->click(); };
        QCOMPARE(imageOf(w.TrayIcon->icon()), imageOf(w.ilOnlineMin[0]));

        toggle();
        QVERIFY(!w.MainTimer->isActive());
        QVERIFY(w.btnDisabled->isChecked());
        QVERIFY(w.mnuDisabled->isChecked());
        QCOMPARE(imageOf(w.TrayIcon->icon()), imageOf(w.ilOnlineMin[13]));

        toggle();
        QVERIFY(w.MainTimer->isActive());
        QVERIFY(!w.btnDisabled->isChecked());
        QVERIFY(!w.mnuDisabled->isChecked());
        QCOMPARE(imageOf(w.TrayIcon->icon()), imageOf(w.ilOnlineMin[0]));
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
        ui::TfrmMain& w = *rig->window;
        w.findChild<QAction*>("mnuOpen")->trigger();
        QVERIFY(w.isVisible());
        QSignalSpy ended(&w, &ui::TfrmMain::programEnded);
        w.mmClose->trigger();
        QCOMPARE(ended.count(), qsizetype{ends ? 1 : 0});
        QVERIFY(!w.isVisible());
        QCOMPARE(w.MainTimer->isActive(), !ends);
        QCOMPARE(QString::fromStdString(rig->stored("MainTop")), QString::number(w.y()));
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
        ui::TfrmMain& w = *rig->window;
        QCOMPARE(w.lstAdapters->count(), 1);
        QCOMPARE(w.lstAdapters->item(0)->checkState(), Qt::Checked);
        QVERIFY(w.rbFromList->isChecked());
        w.MainTimer->setInterval(5);
        QObject::connect(w.MainTimer, &QTimer::timeout, [this] { rig->clock.advanceSeconds(1); });
        QTest::qWait(50);
        QVERIFY(w.edStartTime->text().isEmpty());

        rig->net.adapters[0].addresses = {{"192.0.2.10", "255.255.255.0"}};
        QTRY_VERIFY_WITH_TIMEOUT(!w.edStartTime->text().isEmpty(), 3000);
        QCOMPARE(rig->recordsOnDisk(), std::uintmax_t{2});
        QVERIFY(w.imgPointer->isVisibleTo(&w));
        QCOMPARE(imageOf(w.TrayIcon->icon()), imageOf(w.ilOnlineMin[1]));
        // The later ticks fill the span's fields.
        QTRY_VERIFY_WITH_TIMEOUT(w.edAdapter->text().contains("eth0"), 3000);
        QVERIFY(w.edIP->text().contains("192.0.2.10"));
        QVERIFY(!w.edElapsed->text().isEmpty());
        QVERIFY(!w.edReceived->text().isEmpty());
    }

    void aDialUpConnectionPutsItsDisconnectItemIntoThePopup() {
        rig = std::make_unique<MainWindowRig>();
        rig->setting("Check In Tray", "1");
        rig->ras.phoneBook.push_back({"Office", {}, {}});
        QVERIFY(rig->start());
        ui::TfrmMain& w = *rig->window;
        QCOMPARE(w.TrayIcon->toolTip(), QString("Qor Kestro v3.2"));
        const qsizetype fixedItems = w.PopupMenu1->actions().size();
        w.ActiveTimer->setInterval(5);
        const RasHandle line = rig->ras.addConnection("Office");
        QTRY_VERIFY_WITH_TIMEOUT(w.PopupMenu1->actions().contains(w.mnuDisconnect), 3000);
        QCOMPARE(w.PopupMenu1->actions().size(), fixedItems + 1);
        QCOMPARE(w.PopupMenu1->actions().last()->text(), QString("Disconnect Office"));

        w.mnuDisconnect->trigger();
        QCOMPARE(rig->ras.hangUps, std::vector<RasHandle>{line});
        rig->ras.dropConnection(line);
        QTRY_VERIFY_WITH_TIMEOUT(!w.PopupMenu1->actions().contains(w.mnuDisconnect), 3000);
        QCOMPARE(w.PopupMenu1->actions().size(), fixedItems);
    }

    void trayPicturesAreDistinctAndDrawn() {
        std::set<QByteArray> seen;
        for (int i = 0; i < 15; ++i) {
            const QImage image = imageOf(ui::drawTrayPicture(i));
            QCOMPARE(image.size(), QSize(32, 32));
            int painted = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
                }
            }
            QVERIFY2(painted > 100, qPrintable(QString::number(i)));
            seen.insert(
                QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        }
        QCOMPARE(seen.size(), std::size_t{15});
    }

    void aSecondCopyShowsItsMessageAndDoesNotStart() {
        rig = std::make_unique<MainWindowRig>();
        rig->lock.heldByAnother = true;
        boxes->expectBox();
        QVERIFY(!rig->start());
        QCOMPARE(boxes->answered.size(), qsizetype{1});
        QVERIFY(boxes->answered[0].startsWith("Qor Kestro v3.2 "));
    }

    void aFailureEscapingAnEventIsShownInAnErrorBox() {
        ui::QtDialogs dialogs;
        static_cast<ui::KestroApplication*>(qApp)->setDialogs(&dialogs);
        FailingObject failing;
        boxes->expectBox();
        QEvent event(QEvent::User);
        QApplication::sendEvent(&failing, &event);
        QCOMPARE(boxes->answered, QStringList{"Disk full while saving"});
        static_cast<ui::KestroApplication*>(qApp)->setDialogs(nullptr);
    }

  private:
    std::unique_ptr<MainWindowRig> rig;
    std::unique_ptr<ModalBoxAnswerer> boxes;
};

}  // namespace kestro::test

int main(int argc, char** argv) {
    kestro::ui::KestroApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
