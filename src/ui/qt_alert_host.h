#pragma once
// Makes the alert and warning windows the alerts ask for: each alert window slides in at its
// corner of the primary screen's available area, each warning is centred on the screen. The
// windows destroy themselves when closed; the host keeps nothing.

#include <QList>
#include <QPointer>

#include "core/alerts/alert_host.h"
#include "ui/alert_window.h"
#include "ui/warning_window.h"

namespace kestro::ui {

// The primary screen's area that windows may cover, as the slide-in computes with it.
ScreenArea availableScreenArea();

class QtAlertHost final : public AlertWindowHost {
  public:
    void showAlert(std::shared_ptr<AlertModel> alert, AlertCorner corner) override;
    void showWarning(std::shared_ptr<WarningModel> warning) override;

    // The windows made so far that still exist, oldest first.
    QList<AlertWindow*> alertWindows() const;
    QList<WarningWindow*> warningWindows() const;

  private:
    QList<QPointer<AlertWindow>> alerts_;
    QList<QPointer<WarningWindow>> warnings_;
};

}  // namespace kestro::ui
