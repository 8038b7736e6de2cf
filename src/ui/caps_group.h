#pragma once
// The caps on the main window: the " Caps " group of the "Main" tab, which shows each cap's use
// with a progress bar, its pace and the days left in the period, and the " Caps " group of the
// "Settings" tab, where the caps and the warning thresholds are typed. Both copy what the caps
// model decides; the settings group hands every edit to it.

#include <QGroupBox>
#include <array>

#include "core/caps/cap_hang_up.h"
#include "core/caps/caps_model.h"
#include "core/caps/metered_mark.h"
#include "core/household/household_cap.h"

class QCheckBox;
class QFormLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;

namespace kestro::ui {

class CapsGroup final : public QGroupBox {
    Q_OBJECT

  public:
    explicit CapsGroup(QWidget* parent = nullptr);

    // Copies the caps' view into the widgets; the group shows only while a cap is set.
    void showCaps(const CapsView& view);
    // The counted connection's metered state and what marking it did, under the caps.
    void showMetered(const MeteredMark& metered);

  private:
    struct Row {
        QLabel* name;
        QProgressBar* bar;
        QLabel* figures;
        QLabel* pace;
        QLabel* allowance;
    };
    std::array<Row, kCapCount> rows_{};
    QLabel* lblCapDaysLeft;
    QLabel* lblCapMetered;
};

class CapSettingsGroup final : public QGroupBox {
    Q_OBJECT

  public:
    CapSettingsGroup(CapsModel& caps, MeteredMark& metered, CapHangUp& hangUp,
                     QWidget* parent = nullptr);

    // Adds the household's cap as the group's last cap.
    void addHouseholdCap(HouseholdCap& cap);
    // Shows the stored caps and thresholds; a box the user is typing in keeps its text.
    void showSettings();

  signals:
    // The user changed a cap or a threshold.
    void edited();

  private:
    void capEdited(CapKind kind);

    QLayout* meteredOption();

    CapsModel& caps_;
    HouseholdCap* household_ = nullptr;
    QFormLayout* fields_;
    QLineEdit* edCapHousehold = nullptr;
    MeteredMark& metered_;
    CapHangUp& hangUp_;
    std::array<QLineEdit*, kCapCount> edits_{};
    QCheckBox* chkCapMarkMetered;
    QSpinBox* seCapMarkMeteredAt;
    QCheckBox* chkCapHangUp;
    std::array<QSpinBox*, 2> thresholds_{};
    QLabel* lblCapSettingsStatus;
};

}  // namespace kestro::ui
