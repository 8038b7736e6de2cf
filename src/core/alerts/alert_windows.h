#pragma once
// The open alert windows. A new window is numbered by how many alert windows, shown or hidden,
// already carry a numbered caption; a window gets that caption at its first tick, so neither
// the new window nor one that has not ticked yet counts.

#include <memory>
#include <vector>

#include "core/alerts/alert_model.h"

namespace kestro {

class AlertWindows {
  public:
    AlertWindows(const Clock& clock, AlertSound& sound) : clock_(clock), sound_(sound) {}

    std::shared_ptr<AlertModel> create();
    // The windows not closed yet, oldest first.
    const std::vector<std::shared_ptr<AlertModel>>& open();

  private:
    void forgetClosed();

    const Clock& clock_;
    AlertSound& sound_;
    std::vector<std::shared_ptr<AlertModel>> windows_;
};

}  // namespace kestro
