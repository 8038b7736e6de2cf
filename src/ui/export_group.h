#pragma once
// The " Export " group of the "Settings" tab: the option "Export figures for Prometheus to
// folder [...]", with the folder it writes to and the button that chooses it, and the line
// that says why the last write failed.

#include <QGroupBox>
#include <functional>

#include "core/export/export_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestro::ui {

class ExportGroup final : public QGroupBox {
    Q_OBJECT

  public:
    // Asks the user for a folder, starting at the one given; empty when none was chosen.
    using FolderQuestion = std::function<QString(const QString& start)>;

    explicit ExportGroup(ExportModel& model, QWidget* parent = nullptr);

    // The folder dialog the group asks with; tests answer in its place.
    void askFoldersWith(FolderQuestion ask) { askFolder_ = std::move(ask); }
    // Copies the option, its folder and the last failure into the widgets.
    void showOption();

  private:
    void optionClicked(bool on);
    void chooseFolder();

    ExportModel& model_;
    FolderQuestion askFolder_;
    QCheckBox* chkPrometheusExport;
    QLineEdit* edPrometheusFolder;
    QPushButton* btnPrometheusFolder;
    QLabel* lblPrometheusStatus;
};

}  // namespace kestro::ui
