#pragma once
// The alerts with their real windows: the hourly alert, the alert sound and the alert windows
// over a real program folder in a temporary folder, a recording sound player, a settable clock,
// the alert options over in-memory settings, and the application window recorded.

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <string>
#include <vector>

#include "core/alerts/hourly_alert.h"
#include "core/windows/alert_options.h"
#include "fake_clock.h"
#include "fake_sound_player.h"
#include "find_widget.h"
#include "memory_settings_store.h"
#include "platform/posix/posix_file_system.h"
#include "temp_folder.h"
#include "ui/qt_alert_host.h"

namespace kestro::test {

class RecordingApplication final : public ApplicationWindow {
  public:
    void restore() override { events.push_back("restore"); }
    void hideTaskBarButton() override { events.push_back("hide task-bar button"); }
    bool trayInUse() const override { return true; }
    bool mainOrDialWindowShowing() const override { return false; }

    std::vector<std::string> events;
};

struct AlertWindowsRig {
    AlertWindowsRig() {
        writeFile(soundPath(), "RIFF....WAVEfmt ");
        options.setAlertEveryHour(true);
    }

    std::string soundPath() const { return folder.file("alertB.wav"); }

    // Raises the hourly alert of a span of `minutes` minutes and answers its window.
    ui::AlertWindow* hourlyAlertAt(int minutes, const std::string& downloaded = "1.50 MB",
                                   const std::string& uploaded = "210 KB") {
        TrackerState state;
        state.spanMinutes = minutes;
        state.nextAlertHour = minutes / 60;
        const auto before = host.alertWindows().size();
        hourly.checkHourlyAlert(state, downloaded, uploaded);
        const auto shown = host.alertWindows();
        return shown.size() == before + 1 ? shown.back() : nullptr;
    }

    // An alert window with its reminder controls, as a creator other than the hourly alert
    // would make it.
    ui::AlertWindow* reminderAlert() {
        auto model = windows.create();
        model->setMessage("Time for a break");
        model->show();
        host.showAlert(model, AlertCorner::LowerRight);
        return host.alertWindows().back();
    }

    TempFolder folder;
    posix::PosixFileSystem fs;
    FakeSoundPlayer player;
    FakeClock clock{{2024, 3, 20, 10, 0, 50}};
    RecordingApplication application;
    ui::QtAlertHost host;
    // The Position box's item as the user picks it; -1 loads a stored position that names no
    // corner, which leaves no item chosen.
    void placeAlertsAt(int item) {
        if (item < 0) {
            settings.write(Setting::ComboBoxAlertPos, "Nowhere");
            options.load();
        } else {
            options.choosePosition(item);
        }
        QVERIFY(options.position() == (item < 0 ? std::nullopt : std::optional<int>(item)));
    }

    MemorySettingsStore store;
    Settings settings{store, SettingsKeys::decode()};
    AlertOptions options{settings};
    AlertSound sound{fs, player, folder.path().string() + "/", host, application};
    AlertWindows windows{clock, sound};
    HourlyAlert hourly{options, sound, windows, host};
};

// One tick of the window's own 800 ms timer, at once.
inline void tick(ui::AlertWindow* window) {
    QMetaObject::invokeMethod(child<QTimer>(*window, "Timer1"), "timeout");
}

// Drops the offscreen platform's notice that it cannot raise windows, which every shown alert
// would print.
inline void quietenRaiseNotices() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.contains(QStringLiteral("does not support raise()"))) {
                previous(type, context, text);
            }
        });
}

// The lines of a shown message area that it had to break, each as "line (n lines)".
inline QStringList wrappedLines(const QTextEdit& area) {
    area.document()->documentLayout()->documentSize();  // lays the text out
    QStringList wrapped;
    for (QTextBlock block = area.document()->begin(); block.isValid(); block = block.next()) {
        const int lines = block.layout()->lineCount();
        if (lines > 1) {
            wrapped.append(QString("%1 (%2 lines)").arg(block.text()).arg(lines));
        }
    }
    return wrapped;
}

// A scroll bar the shown message area offers.
inline bool scrolls(const QTextEdit& area) {
    return area.verticalScrollBar()->isVisible() || area.horizontalScrollBar()->isVisible();
}

inline void closeAll(ui::QtAlertHost& host) {
    for (ui::AlertWindow* window : host.alertWindows()) {
        window->close();
    }
    for (ui::WarningWindow* window : host.warningWindows()) {
        window->close();
    }
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace kestro::test
