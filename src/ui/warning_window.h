#pragma once
// The warning window: an always-on-top notice with a warning picture, one text and OK, centred
// on the screen. Shown without being modal; it destroys itself when closed, so several may be
// open at once. Closing it tells its model, which may hide the task-bar button again.

#include <QWidget>
#include <memory>

#include "core/alerts/warning_model.h"

class QLabel;
class QPushButton;

namespace kestro::ui {

// Moves a shown top-level window so that its frame lies in the middle of the primary screen's
// available area.
void centreOnScreen(QWidget& window);

class WarningWindow final : public QWidget {
    Q_OBJECT

  public:
    explicit WarningWindow(std::shared_ptr<WarningModel> model);

    // Centres the window on the screen and shows it in front. Being a stay-on-top window that
    // is raised when shown, it also lies over the other topmost windows, which the model's
    // bringToTopOnShow() asks for.
    void showCentred();
    const WarningModel& model() const { return *model_; }

    QLabel* imgWarning;
    QLabel* lblWarn;
    QPushButton* btnOK;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::shared_ptr<WarningModel> model_;
};

}  // namespace kestro::ui
