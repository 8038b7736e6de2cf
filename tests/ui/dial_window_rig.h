#pragma once
// The dial-up window beside the main window over the program's models, with the tray in use
// and a scripted phone book. The window is built as the program builds it, when first needed.
// The timers are parked: a test moves time second by second itself, so that no count-down
// depends on how fast the machine is.

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "ui/dial_controller.h"
#include "ui/dial_window.h"

#include "main_window_rig.h"

namespace kestro::test {

class DialWindowRig : public MainWindowRig {
  public:
    DialWindowRig() { setting("Check In Tray", "1"); }

    // The dial-up window, once it has been needed ("Dial", "Dial Up" or the model showing it).
    ui::DialWindow& d() {
        if (dial->window() == nullptr) {
            qFatal("the dial-up window has not been built");
        }
        return *dial->window();
    }
    // What runs the watch, the count-down and the events, with or without the window.
    ui::DialController& controller() { return *dial; }
    ui::MainWindow& w() { return *window; }
    const DialControls& model() { return program->dialup().controls(); }

    sim::ScriptedEntry& addEntry(const std::string& name, sim::DialScript script = {},
                                 const std::string& user = "anna") {
        ras.phoneBook.push_back({name, {user, "", false}, script});
        return ras.phoneBook.back();
    }

    // Starts the program and parks the timers; they keep their on and off states.
    bool startParked() {
        if (!start()) {
            return false;
        }
        park();
        return true;
    }
    void park() {
        for (QTimer* timer :
             {child<QTimer>(controller(), "ActiveTimer"),
              child<QTimer>(controller(), "RedialTimer"), child<QTimer>(w(), "MainTimer")}) {
            timer->setInterval(std::chrono::hours(1));
        }
    }

    void menu(const char* name) {
        child<QAction>(w(), name)->trigger();
        settle();
    }

    // The queued dial notices reach the window.
    static void settle() { QCoreApplication::processEvents(); }

    // One second: the timers that are on fire, then the service moves on.
    void second() {
        if (child<QTimer>(controller(), "RedialTimer")->isActive()) {
            controller().redialTick();
        }
        if (child<QTimer>(controller(), "ActiveTimer")->isActive()) {
            controller().watchTick();
        }
        ras.advanceSeconds(1);
        settle();
    }
    void seconds(int n) {
        for (int i = 0; i < n; ++i) {
            second();
        }
    }
    template <class Done>
    bool secondsUntil(Done done, int limit = 60) {
        for (int i = 0; i < limit && !done(); ++i) {
            second();
        }
        return done();
    }

    // The user types the password and clicks Connect.
    void connectWith(const QString& password) {
        QTest::keyClicks(child<QLineEdit>(d(), "txtPassword"), password);
        QTest::mouseClick(child<QPushButton>(d(), "btnDialEntry"), Qt::LeftButton);
        settle();
    }

    QStringList log() {
        QStringList lines;
        const QListWidget* lstErrMsg = child<QListWidget>(d(), "lstErrMsg");
        for (int i = 0; i < lstErrMsg->count(); ++i) {
            lines << lstErrMsg->item(i)->text();
        }
        return lines;
    }

    QStringList disconnectItems() {
        QStringList items;
        for (QAction* action : child<QMenu>(w(), "PopupMenu1")->actions()) {
            if (action->text().startsWith("Disconnect")) {
                items << action->text();
            }
        }
        return items;
    }
};

}  // namespace kestro::test
