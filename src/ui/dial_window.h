#pragma once
// The dial-up window: the phone-book entries, the chosen entry's user name and password, the
// Connect, Hang up, Refresh and Exit buttons, the status text and the message log. It hands
// every event to the dial-up model and, after each, copies the model's controls into the
// widgets. Its two timers run the connection watch and the redial count-down; they keep
// running while the window is hidden, which is most of the time.

#include <QWidget>

#include "core/dialup/dial_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace kestro::ui {

class MainWindow;

class DialWindow final : public QWidget {
    Q_OBJECT

  public:
    explicit DialWindow(DialModel& dial);
    ~DialWindow() override;

    // After the model's start: takes the application's icon, shows the model's state and
    // starts the timers the model has on.
    void start();
    void refresh();
    // "Dial" or "Dial Up" asked for the window: it comes to the front when the model shows it.
    void bringToFront();
    // The program ends: the timers stop and nothing more is handled.
    void end();

    // A second of the connection watch and of the redial count-down: what the ActiveTimer and
    // RedialTimer run (tests call them instead of waiting a second).
    void watchTick();
    void redialTick();

  signals:
    // An event of this window has changed the models; the main window shows its share.
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window has no Close command: it is left with Exit.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void connectControls();
    QTimer* buildTimer(const char* name, void (DialWindow::*tick)());

    template <class Handler>
    void handle(Handler&& handler);
    void refreshEntries();
    void refreshLog();
    void refreshTimers();
    void refreshVisibility();

    // ---- controls, in the window's order; each carries its name as objectName ----
    QComboBox* lstentries;
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QPushButton* btnDialEntry;
    QPushButton* btnHangup;
    QPushButton* btnExit;
    QLabel* lblStatus;
    QTimer* ActiveTimer;
    QLineEdit* edErrCode;
    QListWidget* lstErrMsg;
    QTimer* RedialTimer;
    QPushButton* btnRefresh;

    DialModel& dial_;
    bool ended_ = false;
    bool shownShowing_ = false;  // the model's Showing last put on screen
    int shownScroll_ = -1;       // the log line last scrolled to
};

// Wires the dial-up window to the main window: each refreshes the other's share after its
// events, "Dial" brings the window to the front, and the end of the program stops it.
void attachDialWindow(MainWindow& main, DialWindow& dial);

}  // namespace kestro::ui
