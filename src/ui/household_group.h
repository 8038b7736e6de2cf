#pragma once
// The " Household " group of the "Settings" tab: the option "Household folders", a list of the
// folders that hold other machines' program folders, with buttons to add and remove one.

#include <QGroupBox>
#include <functional>

#include "core/household/household_model.h"

class QListWidget;
class QPushButton;

namespace kestro::ui {

class HouseholdGroup final : public QGroupBox {
    Q_OBJECT

  public:
    // Asks the user for a folder; empty when none was chosen.
    using FolderQuestion = std::function<QString()>;

    explicit HouseholdGroup(HouseholdModel& model, QWidget* parent = nullptr);

    // The folder dialog the group asks with; tests answer in its place.
    void askFoldersWith(FolderQuestion ask) { askFolder_ = std::move(ask); }
    // Copies the stored folders into the list.
    void showFolders();

  private:
    void addFolder();
    void removeFolder();

    HouseholdModel& model_;
    FolderQuestion askFolder_;
    QListWidget* lstHouseholdFolders;
    QPushButton* btnAddHouseholdFolder;
    QPushButton* btnRemoveHouseholdFolder;
};

}  // namespace kestro::ui
