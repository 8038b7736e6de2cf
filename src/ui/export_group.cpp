/*
 * Shows the export model's folder option and lets the user set or clear the folder. The check box
 * is ticked exactly when the model has a non-empty folder. Every click ends with showOption
 * copying the model back into the widgets. The folder is asked through askFolder_, which is the
 * real folder dialog unless a test has replaced it.
 */
#include "ui/export_group.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

QString askWithDialog(const QString& start) {
    return QFileDialog::getExistingDirectory(nullptr, "Export figures for Prometheus to folder",
                                             start);
}

}  // namespace

ExportGroup::ExportGroup(ExportModel& model, QWidget* parent)
    : QGroupBox(" Export ", parent), model_(model), askFolder_(askWithDialog) {
    setObjectName("gbExport");
    auto* layout = new QVBoxLayout(this);
    chkPrometheusExport =
        named<QCheckBox>("chkPrometheusExport", "Export figures for Prometheus to folder");
    edPrometheusFolder = named<QLineEdit>("edPrometheusFolder");
    // Read-only, so the folder changes only through the dialog or the check box.
    edPrometheusFolder->setReadOnly(true);
    btnPrometheusFolder = named<QPushButton>("btnPrometheusFolder", "...");
    btnPrometheusFolder->setToolTip("Choose the node exporter's textfile folder");
    lblPrometheusStatus = named<QLabel>("lblPrometheusStatus");
    lblPrometheusStatus->setWordWrap(true);
    auto* folder = new QHBoxLayout;
    folder->addWidget(chkPrometheusExport);
    folder->addWidget(edPrometheusFolder, 1);
    folder->addWidget(btnPrometheusFolder);
    layout->addLayout(folder);
    layout->addWidget(lblPrometheusStatus);
    connect(chkPrometheusExport, &QCheckBox::clicked, this, &ExportGroup::optionClicked);
    connect(btnPrometheusFolder, &QPushButton::clicked, this, &ExportGroup::chooseFolder);
    showOption();
}

void ExportGroup::showOption() {
    const QString folder = qs(model_.folder());
    // The box follows the model, not the click: ticking it and then cancelling the dialog leaves
    // it unticked.
    chkPrometheusExport->setChecked(!folder.isEmpty());
    if (edPrometheusFolder->text() != folder) {
        edPrometheusFolder->setText(folder);
    }
    const QString failure = qs(model_.failure());
    if (lblPrometheusStatus->text() != failure) {
        lblPrometheusStatus->setText(failure);
    }
}

// Ticking the option asks for the folder; unticking it stops the export.
void ExportGroup::optionClicked(bool on) {
    if (on) {
        chooseFolder();
    } else {
        model_.setFolder({});
    }
    showOption();
}

void ExportGroup::chooseFolder() {
    const QString chosen = askFolder_(edPrometheusFolder->text());
    // An empty answer, which is what a cancelled dialog gives, keeps the current folder.
    if (!chosen.isEmpty()) {
        model_.setFolder(chosen.toStdString());
    }
    showOption();
}

}  // namespace kestro::ui
