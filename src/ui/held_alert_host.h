#pragma once
// Keeps the models of new alerts and warnings alive until their windows exist; the alert and
// warning windows are not drawn yet.

#include <memory>
#include <vector>

#include "core/alerts/alert_host.h"

namespace kestro::ui {

class HeldAlertHost final : public AlertWindowHost {
  public:
    void showAlert(std::shared_ptr<AlertOutModel> alert, AlertCorner) override {
        alerts_.push_back(std::move(alert));
    }
    void showWarning(std::shared_ptr<WarningModel> warning) override {
        warnings_.push_back(std::move(warning));
    }

  private:
    std::vector<std::shared_ptr<AlertOutModel>> alerts_;
    std::vector<std::shared_ptr<WarningModel>> warnings_;
};

}  // namespace kestro::ui
