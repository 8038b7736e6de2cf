/*
 * Shows the application-usage option and the forget command as a group bound to AppUsageModel.
 * Clicks go to the model, showOption copies the model's state back, and the whole group is hidden
 * where the model does not offer the option.
 */
#include "ui/app_usage_group.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widget_names.h"

namespace kestro::ui {

AppUsageGroup::AppUsageGroup(AppUsageModel& model, QWidget* parent)
    : QGroupBox(" Usage per application ", parent), model_(model) {
    setObjectName("gbAppUsage");
    auto* layout = new QVBoxLayout(this);
    chkRecordAppUsage = named<QCheckBox>("chkRecordAppUsage", "Record usage per application");
    auto* note =
        named<QLabel>("lblAppUsageNote", "Kept only on this computer, beside the personal file.");
    btnForgetAppUsage = named<QPushButton>("btnForgetAppUsage", "Forget application usage");
    layout->addWidget(chkRecordAppUsage);
    layout->addWidget(note);
    layout->addWidget(btnForgetAppUsage, 0, Qt::AlignLeft);
    // clicked fires only for the user's clicks, not for setChecked, so showOption never echoes
    // back into the model.
    connect(chkRecordAppUsage, &QCheckBox::clicked, this,
            [this](bool on) { model_.setRecording(on); });
    connect(btnForgetAppUsage, &QPushButton::clicked, this, [this] { model_.forgetAndTell(); });
    setVisible(model_.offered());
    showOption();
}

void AppUsageGroup::showOption() {
    chkRecordAppUsage->setChecked(model_.recording());
}

}  // namespace kestro::ui
