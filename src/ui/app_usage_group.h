#pragma once
// The " Usage per application " group of the "Settings" tab: the option "Record usage per
// application" and the command "Forget application usage". It shows only where the program can
// tell the applications' usage.

#include <QGroupBox>

#include "core/apps/app_usage_model.h"
#include "core/ports/dialogs.h"

class QCheckBox;
class QPushButton;

namespace kestro::ui {

class AppUsageGroup final : public QGroupBox {
    Q_OBJECT

  public:
    AppUsageGroup(AppUsageModel& model, Dialogs& dialogs, QWidget* parent = nullptr);

    // Copies the option's state into the check box.
    void showOption();

  private:
    AppUsageModel& model_;
    Dialogs& dialogs_;
    QCheckBox* chkRecordAppUsage;
    QPushButton* btnForgetAppUsage;
};

}  // namespace kestro::ui
