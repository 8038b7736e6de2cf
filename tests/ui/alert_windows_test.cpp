// The alert and warning windows as the user meets them: the hourly alert sliding in at its
// corner with its message, its sound or the warning about it, the auto close, the reminder,
// the numbered captions and the stay-on-top rules.

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <memory>

#include "alert_windows_rig.h"

namespace kestro::test {

namespace {

// The primary screen's available geometry leaves out panels and docks; every corner and centre in
// these tests is checked against it.
QRect availableArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

}  // namespace

class AlertWindowsTest final : public QObject {
    Q_OBJECT

  private slots:
    // Installed once for the whole run, so no shown alert prints the offscreen platform's raise
    // notice.
    void initTestCase() { quietenRaiseNotices(); }
    // Each case gets a fresh rig: a new folder holding the sound file, and the alert every hour
    // ticked.
    void init() { rig = std::make_unique<AlertWindowsRig>(); }
    // Closes every window and flushes deferred deletions before dropping the rig, so no window of
    // one case remains once the rig that made it is destroyed.
    void cleanup() {
        closeAll(rig->host);
        rig.reset();
    }

    // Only the row with the sound file missing raises a warning window and restores the
    // application. A player that fails raises no warning and restores nothing.
    void theHourlyAlertTellsTheSpanAndItsSound_data() {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("noSound");
        QTest::addColumn<bool>("soundFileThere");
        QTest::addColumn<bool>("playerFails");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("warning");  // empty: no warning window
        QTest::addColumn<bool>("restored");
        QTest::newRow("60 minutes") << 60 << false << true << false << "1 hour"
                                    << "" << false;
        QTest::newRow("120 minutes") << 120 << false << true << false << "2 hours"
                                     << "" << false;
        QTest::newRow("without sound") << 60 << true << true << false << "1 hour"
                                       << "" << false;
        QTest::newRow("without sound, no file") << 120 << true << false << false << "2 hours"
                                                << "" << false;
        QTest::newRow("sound file missing") << 60 << false << false << false << "1 hour"
                                            << "alertB.wav not found. Play no sound." << true;
        QTest::newRow("sound cannot play") << 60 << false << true << true << "1 hour"
                                           << "" << false;
    }
    // Applies the row's silence, failing player and missing file, then raises the hourly alert and
    // reads what it shows. The three reminder controls stay hidden on an hourly alert.
    void theHourlyAlertTellsTheSpanAndItsSound() {
        QFETCH(int, minutes);
        QFETCH(bool, noSound);
        QFETCH(bool, soundFileThere);
        QFETCH(bool, playerFails);
        QFETCH(QString, firstLine);
        QFETCH(QString, warning);
        QFETCH(bool, restored);
        rig->options.setSilentAlert(noSound);
        rig->player.failing = playerFails;
        if (!soundFileThere) {
            std::filesystem::remove(rig->soundPath());
        }

        ui::AlertWindow* alert = rig->hourlyAlertAt(minutes);

        QVERIFY(alert != nullptr);
        QVERIFY(alert->isVisible());
        QCOMPARE(child<QTextEdit>(*alert, "mMsg")->toPlainText(),
                 firstLine + "\n\nDownloaded Bytes: 1.50 MB\n\nUploaded Bytes: 210 KB");
        QVERIFY(child<QTextEdit>(*alert, "mMsg")->isReadOnly());
        QVERIFY(alert->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(alert->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(child<QLabel>(*alert, "lblProgName")->text(), QString("Qor Kestro v3.2"));
        QCOMPARE(alert->windowTitle(), QString("Message"));
        for (QWidget* reminder : {static_cast<QWidget*>(child<QLabel>(*alert, "lblRemindMe")),
                                  static_cast<QWidget*>(child<QSpinBox>(*alert, "SpinEdit1")),
                                  static_cast<QWidget*>(child<QLabel>(*alert, "lblMinutes"))}) {
            QVERIFY2(!reminder->isVisibleTo(alert), qPrintable(reminder->objectName()));
        }
        // The sound is requested only when sound is on and the file exists, even if the player
        // then fails. So "sound cannot play" requests the path once, while "sound file missing"
        // and both silent rows request nothing.
        const std::vector<std::string> played = noSound || !soundFileThere
                                                    ? std::vector<std::string>{}
                                                    : std::vector<std::string>{rig->soundPath()};
        QCOMPARE(rig->player.requested, played);

        const QList<ui::WarningWindow*> warnings = rig->host.warningWindows();
        QCOMPARE(warnings.size(), warning.isEmpty() ? 0 : 1);
        QCOMPARE(rig->application.events,
                 restored ? std::vector<std::string>{"restore"} : std::vector<std::string>{});
        if (!warning.isEmpty()) {
            ui::WarningWindow* w = warnings.front();
            QVERIFY(w->isVisible());
            QCOMPARE(child<QLabel>(*w, "lblWarn")->text(), warning);
            QCOMPARE(w->windowTitle(), QString("Qor Kestro v3.2"));
            QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
            // The warning window is centred on the available area.
            QCOMPARE(w->frameGeometry().center(), availableArea().center());
            // Closing it in the tray with no main window showing hides the task-bar button.
            const QPointer<ui::WarningWindow> gone = w;
            QTest::mouseClick(child<QPushButton>(*w, "btnOK"), Qt::LeftButton);
            // The QPointer turns null when the window is deleted, so this waits for OK to close
            // and delete it. The last application event is then hiding the task-bar button, since
            // RecordingApplication reports the tray in use and no main or dial window showing.
            QTRY_VERIFY(gone.isNull());
            QCOMPARE(rig->application.events.back(), std::string("hide task-bar button"));
        }
        // The alert slides in regardless, all the way.
        QTRY_VERIFY(!alert->sliding());
        QCOMPARE(alert->frameGeometry().bottomRight(), availableArea().bottomRight());
    }

    // The hourly message keeps each of its lines on one line, without a scroll bar, up to the
    // widest byte figures, also where another font stands in for the message's own.
    void theHourlyMessageFitsItsAreaUpToTheWidestFigures_data() {
        // Substituting the row's font for Times New Roman runs the layout with other font metrics.
        // An empty font leaves whatever the system finds for that family.
        QTest::addColumn<QString>("font");  // stands in for "Times New Roman"; "": as found
        QTest::addColumn<QString>("figure");
        // Three fonts by three figures make nine rows, with "1,023.99 TB" the longest figure.
        for (const QString font : {"", "DejaVu Sans Mono", "DejaVu Serif Condensed"}) {
            for (const QString figure : {"280.00 B", "1,024.00 MB", "1,023.99 TB"}) {
                const QString row = (font.isEmpty() ? QString("own font") : font) + ", " + figure;
                QTest::newRow(qPrintable(row)) << font << figure;
            }
        }
    }
    // Removing the substitutions first clears any left over from an earlier row. The scope guard
    // clears them on every exit, including a QCOMPARE that fails and returns early.
    void theHourlyMessageFitsItsAreaUpToTheWidestFigures() {
        QFETCH(QString, font);
        QFETCH(QString, figure);
        const QString family("Times New Roman");
        QFont::removeSubstitutions(family);
        if (!font.isEmpty()) {
            QFont::insertSubstitution(family, font);
        }
        const auto restore = qScopeGuard([&] { QFont::removeSubstitutions(family); });

        // Both byte lines take the row's figure, so the downloaded and uploaded lines are equally
        // long.
        ui::AlertWindow* alert =
            rig->hourlyAlertAt(9999 * 60, figure.toStdString(), figure.toStdString());

        QVERIFY(alert != nullptr);
        const QTextEdit& area = *child<QTextEdit>(*alert, "mMsg");
        if (!font.isEmpty()) {
            // fontInfo reports the font actually resolved, which proves the substitution took
            // effect.
            QCOMPARE(area.fontInfo().family(), font);
        }
        QCOMPARE(area.toPlainText(),
                 "9999 hours\n\nDownloaded Bytes: " + figure + "\n\nUploaded Bytes: " + figure);
        // An empty list means no block of the message broke across lines.
        QCOMPARE(wrappedLines(area), QStringList());
        QVERIFY(!scrolls(area));
        QVERIFY(area.width() >= 193 && area.height() >= 113);  // at least the designed size
    }

    void theAlertSlidesIntoItsCornerOnePixelAtATime_data() {
        // From the rows, 0 to 3 are upper left, upper right, lower left and lower right. A stored
        // position that names no corner leaves no item chosen and puts the alert at the lower
        // right.
        QTest::addColumn<int>("position");  // item of the Position box, -1: none chosen
        QTest::addColumn<int>("corner");
        QTest::newRow("Upper Left") << 0 << 0;
        QTest::newRow("Upper Right") << 1 << 1;
        QTest::newRow("Lower Left") << 2 << 2;
        QTest::newRow("Lower Right") << 3 << 3;
        QTest::newRow("no item") << -1 << 3;
    }
    void theAlertSlidesIntoItsCornerOnePixelAtATime() {
        QFETCH(int, position);
        QFETCH(int, corner);
        rig->placeAlertsAt(position);
        // Corners below 2 are upper and even ones are left: corner 3 is lower right.
        const bool upper = corner < 2;
        const bool left = corner % 2 == 0;

        ui::AlertWindow* alert = rig->hourlyAlertAt(60);
        QVERIFY(alert != nullptr);
        const QRect area = availableArea();
        const QRect start = alert->frameGeometry();
        const int height = start.height();
        QVERIFY(height > 100);
        // Wholly outside the edge it comes from, at its side of the screen.
        QCOMPARE(start.top(), upper ? area.top() - height : area.bottom() + 1);
        QCOMPARE(left ? start.left() : start.right(), left ? area.left() : area.right());

        std::vector<int> tops;
        // Records the window's y on every tick of the slide timer, connected right after the alert
        // appears, so every step of the move is counted.
        connect(child<QTimer>(*alert, "tmSlide"), &QTimer::timeout, this,
                [&] { tops.push_back(alert->y()); });
        QTRY_VERIFY_WITH_TIMEOUT(!alert->sliding(), 10000);

        // The alert moves one pixel per tick, so there are exactly height ticks, and tick i has
        // top start.top() ± (i + 1). For a lower alert of height 120, the top goes from
        // area.bottom() + 1 to area.bottom() - 119, which puts its bottom on area.bottom().
        QCOMPARE(static_cast<int>(tops.size()), height);
        for (std::size_t i = 0; i < tops.size(); ++i) {
            QCOMPARE(tops[i], start.top() + (upper ? 1 : -1) * static_cast<int>(i + 1));
        }
        const QRect end = alert->frameGeometry();
        QCOMPARE(end.size(), start.size());
        // The corner of the alert that faces its own screen corner must end exactly on it.
        const QPoint expected = upper ? (left ? area.topLeft() : area.topRight())
                                      : (left ? area.bottomLeft() : area.bottomRight());
        const QPoint reached = upper ? (left ? end.topLeft() : end.topRight())
                                     : (left ? end.bottomLeft() : end.bottomRight());
        QCOMPARE(reached, expected);
    }

    void autoCloseEndsTheWindowOnItsEighthTick_data() {
        QTest::addColumn<bool>("autoClose");
        QTest::newRow("auto close") << true;
        QTest::newRow("stays open") << false;
    }
    // Timer1 ticks every 800 ms. The test stops it and ticks by hand, so the count is exact. Seven
    // ticks leave the window open. With auto close the eighth tick deletes the window; without it,
    // 28 ticks and a short wait still leave it shown.
    void autoCloseEndsTheWindowOnItsEighthTick() {
        QFETCH(bool, autoClose);
        rig->options.setAutoCloseAlert(autoClose);
        QPointer<ui::AlertWindow> alert = rig->hourlyAlertAt(60);
        QVERIFY(alert);
        QVERIFY(child<QTimer>(*alert, "Timer1")->isActive());
        QCOMPARE(child<QTimer>(*alert, "Timer1")->interval(), 800);
        child<QTimer>(*alert, "Timer1")->stop();  // the test ticks it

        for (int i = 1; i <= 7; ++i) {
            tick(alert);
        }
        QVERIFY(alert->isVisible());
        tick(alert);
        if (autoClose) {
            QTRY_VERIFY(alert.isNull());
        } else {
            for (int i = 0; i < 20; ++i) {
                tick(alert);
            }
            // The short wait lets posted events, such as a deferred deletion, run before the
            // check.
            QTest::qWait(10);
            QVERIFY(alert && alert->isVisible());
        }
    }

    // A model made directly with auto close. A five-minute reminder and OK hide the window without
    // closing it. Eight ticks still delete it, and no sound is requested, because the clock never
    // reaches the reminder.
    void anAutoCloseEndsAWaitingReminder() {
        auto model = rig->windows.create();
        model->setAutoClose(true);
        model->show();
        rig->host.showAlert(model, AlertCorner::UpperLeft);
        QPointer<ui::AlertWindow> alert = rig->host.alertWindows().back();
        child<QTimer>(*alert, "Timer1")->stop();
        child<QSpinBox>(*alert, "SpinEdit1")->setValue(5);
        QTest::mouseClick(child<QPushButton>(*alert, "btnOK"), Qt::LeftButton);
        QVERIFY(!alert->isVisible());
        for (int i = 0; i < 8; ++i) {
            tick(alert);
        }
        QTRY_VERIFY(alert.isNull());
        QVERIFY(rig->player.requested.empty());
    }

    // The clock starts at 10:00:50. A one-minute reminder comes back at 10:01:00, the next whole
    // minute, not at 10:01:50. At 10:00:59 a tick keeps the window hidden. At 10:01:00 it shows
    // again, with the minutes reset to 0 and the sound requested once.
    void aReminderOfOneMinuteComesBackAtTheNextMinute() {
        QPointer<ui::AlertWindow> alert = rig->reminderAlert();
        child<QTimer>(*alert, "Timer1")->stop();
        QVERIFY(child<QSpinBox>(*alert, "SpinEdit1")->isVisibleTo(alert));
        // The reminder allows at most 99 minutes.
        QCOMPARE(child<QSpinBox>(*alert, "SpinEdit1")->maximum(), 99);
        child<QSpinBox>(*alert, "SpinEdit1")->setValue(1);  // 10:00:50
        QTest::mouseClick(child<QPushButton>(*alert, "btnOK"), Qt::LeftButton);
        QVERIFY(alert);
        QVERIFY(!alert->isVisible());

        rig->clock.set({2024, 3, 20, 10, 0, 59});
        tick(alert);
        QVERIFY(!alert->isVisible());
        QVERIFY(rig->player.requested.empty());

        rig->clock.set({2024, 3, 20, 10, 1, 0});
        tick(alert);
        QVERIFY(alert->isVisible());
        QCOMPARE(child<QSpinBox>(*alert, "SpinEdit1")->value(), 0);
        QCOMPARE(rig->player.requested, std::vector<std::string>{rig->soundPath()});

        // With the minutes back at 0, OK closes it for good.
        QTest::mouseClick(child<QPushButton>(*alert, "btnOK"), Qt::LeftButton);
        QTRY_VERIFY(alert.isNull());
    }

    // A window keeps the caption "Message" until its first tick. The ticks then number the open
    // alerts in the order they were raised, so the captions end in "Alert 0" and "Alert 1".
    void twoAlertsLeftOpenAreNumberedZeroAndOne() {
        ui::AlertWindow* first = rig->hourlyAlertAt(60);
        QVERIFY(first != nullptr);
        child<QTimer>(*first, "Timer1")->stop();
        tick(first);
        ui::AlertWindow* second = rig->hourlyAlertAt(120);
        QVERIFY(second != nullptr);
        child<QTimer>(*second, "Timer1")->stop();
        QCOMPARE(second->windowTitle(), QString("Message"));
        tick(second);
        tick(first);
        QCOMPARE(first->windowTitle(), QString("Qor Kestro v3.2 Alert 0"));
        QCOMPARE(second->windowTitle(), QString("Qor Kestro v3.2 Alert 1"));
        QVERIFY(first->isVisible() && second->isVisible());
    }

    // While the alert is the active window, a tick leaves lostFocus false. Once another window has
    // been activated, the next tick sets it, and the window stays on top and visible.
    void turningToAnotherWindowStopsTheRaisingButKeepsItOnTop() {
        ui::AlertWindow* alert = rig->hourlyAlertAt(60);
        QVERIFY(alert != nullptr);
        child<QTimer>(*alert, "Timer1")->stop();
        QTRY_VERIFY(alert->isActiveWindow());
        tick(alert);
        QVERIFY(!alert->model().state().lostFocus);

        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        tick(alert);
        QVERIFY(alert->model().state().lostFocus);
        QVERIFY(alert->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(alert->isVisible());
    }

  private:
    // Made anew in init for each case and dropped in cleanup after its windows are closed.
    std::unique_ptr<AlertWindowsRig> rig;
};

}  // namespace kestro::test

// With quitting on the last closed window turned off, closing the last alert or warning window
// does not end the application between cases.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    kestro::test::AlertWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "alert_windows_test.moc"
