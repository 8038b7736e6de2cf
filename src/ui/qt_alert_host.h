#pragma once
// Makes the alert and warning windows the alerts ask for: each alert window slides in at its
// corner of the primary screen's available area, each warning is centred on the screen. The
// windows destroy themselves when closed; the host keeps nothing.

#include <QList>
#include <QPointer>

#include "core/alerts/alert_host.h"
#include "ui/talert_out.h"
#include "ui/twarning.h"

namespace kestro::ui {

// The primary screen's area that windows may cover, as the slide-in computes with it.
ScreenArea availableScreenArea();

class QtAlertHost final : public AlertWindowHost {
  public:
    void showAlert(std::shared_ptr<AlertOutModel> alert, AlertCorner corner) override;
    void showWarning(std::shared_ptr<WarningModel> warning) override;

    // The windows made so far that still exist, oldest first.
    QList<TAlertOut*> alertWindows() const;
    QList<TWarning*> warningWindows() const;

  private:
    QList<QPointer<TAlertOut>> alerts_;
    QList<QPointer<TWarning>> warnings_;
};

}  // namespace kestro::ui
