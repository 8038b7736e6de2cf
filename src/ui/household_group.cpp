/*
 * Lists the household folders held by the model and lets the user add one through a folder dialog
 * or remove the selected one. Each change copies the model's list, edits the copy, writes it back
 * whole with setFolders, and then redraws the list from the model. The folder asker is kept in
 * askFolder_, so it can be replaced.
 */
#include "ui/household_group.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

QString askWithDialog() {
    // Returns an empty string when the dialog is cancelled.
    return QFileDialog::getExistingDirectory(nullptr, "Household folders");
}

}  // namespace

HouseholdGroup::HouseholdGroup(HouseholdModel& model, QWidget* parent)
    : QGroupBox(" Household ", parent), model_(model), askFolder_(askWithDialog) {
    setObjectName("gbHousehold");
    auto* layout = new QVBoxLayout(this);
    auto* caption = named<QLabel>("lblHouseholdFolders", "Household folders");
    lstHouseholdFolders = named<QListWidget>("lstHouseholdFolders");
    lstHouseholdFolders->setMaximumHeight(90);
    caption->setBuddy(lstHouseholdFolders);
    auto* note = named<QLabel>("lblHouseholdNote",
                               "Folders that hold other machines' program folders, kept in sync "
                               "by a tool of the household. They are only read.");
    note->setWordWrap(true);
    btnAddHouseholdFolder = named<QPushButton>("btnAddHouseholdFolder", "Add...");
    btnRemoveHouseholdFolder = named<QPushButton>("btnRemoveHouseholdFolder", "Remove");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddHouseholdFolder);
    buttons->addWidget(btnRemoveHouseholdFolder);
    buttons->addStretch();
    layout->addWidget(caption);
    layout->addWidget(lstHouseholdFolders);
    layout->addLayout(buttons);
    layout->addWidget(note);
    connect(btnAddHouseholdFolder, &QPushButton::clicked, this, &HouseholdGroup::addFolder);
    connect(btnRemoveHouseholdFolder, &QPushButton::clicked, this, &HouseholdGroup::removeFolder);
    // Remove is enabled only while a row is current; -1 means no selection.
    connect(lstHouseholdFolders, &QListWidget::currentRowChanged, this,
            [this](int row) { btnRemoveHouseholdFolder->setEnabled(row >= 0); });
    showFolders();
}

void HouseholdGroup::showFolders() {
    QStringList shown;
    for (const std::string& folder : model_.folders()) {
        shown << qs(folder);
    }
    QStringList listed;
    for (int i = 0; i < lstHouseholdFolders->count(); ++i) {
        listed << lstHouseholdFolders->item(i)->text();
    }
    // The list is rebuilt only when its texts differ from the model's, so an unchanged list keeps
    // its current row.
    if (listed != shown) {
        lstHouseholdFolders->clear();
        lstHouseholdFolders->addItems(shown);
    }
    btnRemoveHouseholdFolder->setEnabled(lstHouseholdFolders->currentRow() >= 0);
}

void HouseholdGroup::addFolder() {
    const QString chosen = askFolder_();
    // An empty answer is a cancel, and the model is untouched.
    if (chosen.isEmpty()) {
        return;
    }
    std::vector<std::string> folders = model_.folders();
    // A folder already present, by exact string match, is not added again; the list is still
    // refreshed.
    if (std::find(folders.begin(), folders.end(), chosen.toStdString()) == folders.end()) {
        folders.push_back(chosen.toStdString());
        model_.setFolders(folders);
    }
    showFolders();
}

void HouseholdGroup::removeFolder() {
    const int row = lstHouseholdFolders->currentRow();
    std::vector<std::string> folders = model_.folders();
    // The list shows the model's folders in the same order, so the row is the folder's index. No
    // selection, or a row past the model's end, removes nothing.
    if (row < 0 || row >= static_cast<int>(folders.size())) {
        return;
    }
    folders.erase(folders.begin() + row);
    model_.setFolders(folders);
    showFolders();
}

}  // namespace kestro::ui
