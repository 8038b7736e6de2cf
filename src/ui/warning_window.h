#pragma once
// The warning window: an always-on-top notice with a warning picture, one text and OK, centred
// on the screen. Shown without being modal; it destroys itself when closed, so several may be
// open at once. Closing it tells its model, which may hide the task-bar button again.

#include <QWidget>
#include <memory>

#include "core/alerts/warning_model.h"

class QPushButton;

namespace kestro::ui {

class WarningWindow final : public QWidget {
    Q_OBJECT

  public:
    explicit WarningWindow(std::shared_ptr<WarningModel> model);

    // Centres the window on the screen and shows it in front. Being a stay-on-top window that
    // is raised when shown, it also lies over the other topmost windows, which the model's
    // bringToTopOnShow() asks for.
    void showCentred();
    const WarningModel& model() const { return *model_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QPushButton* btnOK;  // named "btnOK"; it has the focus when the window shows
    std::shared_ptr<WarningModel> model_;
};

}  // namespace kestro::ui
