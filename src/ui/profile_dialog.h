#pragma once
// The "Create Personal File" dialog: the days of a new billing period, the active file's
// period, and the commands to create a file or load an earlier one. Created for each use and
// shown modally; the model decides, the dialog copies its state into the controls.

#include <QDialog>
#include <functional>

#include "core/profile/profile_dialog_model.h"

class QComboBox;
class QLabel;

namespace kestro::ui {

// The file-open dialog: the chosen file's full path, or an empty text when cancelled.
using ProfileFileChooser =
    std::function<QString(QWidget* parent, const QString& folder, const QString& filter)>;

// The file-open dialog of the toolkit.
QString chooseFileWithDialog(QWidget* parent, const QString& folder, const QString& filter);

class ProfileDialog final : public QDialog, private ProfilePrompts {
    Q_OBJECT

  public:
    ProfileDialog(ProfileDialogModel& model, QWidget* owner,
                  ProfileFileChooser chooseFile = chooseFileWithDialog);

  private:
    void build();
    void showModel();
    void takeDays();
    void closeWhenDone();

    // ProfilePrompts
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string& text) override;
    std::optional<std::string> chooseFile(const std::string& folder,
                                          const std::string& filter) override;

    // ---- controls the model's state is copied into; each carries its name as objectName ----
    QLabel* lblInformation;
    QComboBox* cbStartingDay;
    QComboBox* cbEndingDay;
    QLabel* lblActiveUser;

    ProfileDialogModel& model_;
    ProfileFileChooser chooseFile_;
};

}  // namespace kestro::ui
