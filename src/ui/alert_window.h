#pragma once
// The alert pop-up: a borderless stay-on-top window with the alert's message, "Remind me" with
// its minutes, OK and the program's name. Its model decides; the window hands it the timer's
// ticks, OK, the minutes box and resizes, and copies its state back after each of them. It
// slides in one pixel per frame on a timer of its own, so the slide never holds the tick that
// raised the alert, and it destroys itself when closed.

#include <QWidget>
#include <memory>

#include "core/alerts/alert_model.h"
#include "core/alerts/alert_placement.h"

class QLabel;
class QSpinBox;
class QTimer;

namespace kestro::ui {

class AlertWindow final : public QWidget {
    Q_OBJECT

  public:
    // Takes the model's state (message, auto close, hidden reminder controls) and starts the
    // 800 ms timer; the window is not shown yet.
    explicit AlertWindow(std::shared_ptr<AlertModel> model);

    // The outer size once the window has sized itself to its content.
    QSize finalSize();
    // Places the window at the slide's start, shows it in front and moves it one pixel per
    // frame until it lies at the slide's end.
    void slideIn(const SlideIn& slide);
    bool sliding() const;
    const AlertModel& model() const { return *model_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* buildPanel();
    void advanceAlert();
    void acknowledge();
    void slideStep();
    void refresh();
    void dropStayOnTop();

    // ---- controls and timers the model's state drives; each carries its name as objectName ----
    QLabel* lblRemindMe;
    QSpinBox* reminderMinutesBox;
    QLabel* lblMinutes;
    QTimer* alertTimer;  // the model's 800 ms tick
    QTimer* tmSlide;

    std::shared_ptr<AlertModel> model_;
    SlideIn slide_;
    int slid_ = 0;
    bool placed_ = false;  // shown by slideIn; from then on the model decides visibility
};

}  // namespace kestro::ui
