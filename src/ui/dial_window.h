#pragma once
// The dial-up window: the phone-book entries, the chosen entry's user name and password, the
// Connect, Hang up, Refresh and Exit buttons, the status text and the message log. It hands
// every event to the dial-up controller, which runs it on the model and has the window copy the
// model's controls into the widgets. The connection watch and the redial count-down run in the
// controller, which builds this window only when it is first needed.

#include <QWidget>

#include "core/dialup/dial_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestro::ui {

class DialController;

class DialWindow final : public QWidget {
    Q_OBJECT

  public:
    DialWindow(DialModel& dial, DialController& controller);

    // Copies the model's controls into the widgets.
    void refresh();
    // Shows or hides the window as the model's Showing has changed since the last call.
    void followShowing();
    // Un-minimised, raised and activated.
    void bringToFront();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window has no Close command: it is left with Exit.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void connectControls();
    void refreshEntries();
    void refreshLog();

    // ---- controls, in the window's order; each carries its name as objectName ----
    QComboBox* lstentries;
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QPushButton* btnDialEntry;
    QPushButton* btnHangup;
    QPushButton* btnExit;
    QLabel* lblStatus;
    QLineEdit* edErrCode;
    QListWidget* lstErrMsg;
    QPushButton* btnRefresh;

    DialModel& dial_;
    DialController& controller_;
    bool shownShowing_ = false;  // the model's Showing last put on screen
    int shownScroll_ = -1;       // the log line last scrolled to
};

}  // namespace kestro::ui
