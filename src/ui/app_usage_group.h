#pragma once
// The " Usage per application " group of the "Settings" tab: the option "Record usage per
// application" and the command "Forget application usage". It shows only where the program can
// tell the applications' usage.

#include <QGroupBox>

#include "core/apps/app_usage_model.h"

class QCheckBox;
class QPushButton;

namespace kestro::ui {

class AppUsageGroup final : public QGroupBox {
    Q_OBJECT

  public:
    explicit AppUsageGroup(AppUsageModel& model, QWidget* parent = nullptr);

    // Copies the option's state into the check box.
    void showOption();

  private:
    AppUsageModel& model_;
    QCheckBox* chkRecordAppUsage;
    QPushButton* btnForgetAppUsage;
};

}  // namespace kestro::ui
