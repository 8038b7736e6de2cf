#pragma once
// The directory chooser: a folder tree beside the chosen folder's files, a selector of the
// machine's mount points, the history of the last ten folders and the path box. Created for
// each use and shown modally; Tag is 1 after OK, 0 otherwise.

#include <QDialog>
#include <optional>

#include "core/ports/dialogs.h"
#include "core/reports/folder_history.h"

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeView;

namespace kestro::ui {

class FolderChooser final : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kDesignedTreeWidth = 199;

    FolderChooser(FolderHistory& history, Settings& settings, Dialogs& dialogs,
                  QWidget* parent = nullptr);

    int Tag = 0;

    // The tree's operations: its folder, the selected folder ("" when none).
    void setTreeFolder(const QString& path);
    QString selectedFolder() const;

    void btnUp1Click();
    void btnCollapse1Click();
    void btnRefresh1Click();
    // A history item (or, with none, the typed text) is chosen.
    void cbHistoryPathClick(std::optional<int> item);
    void acceptChosenFolder();

    QWidget* pnTop;
    QComboBox* cbHistoryPath;
    QWidget* pnCB;
    QComboBox* cbDrives;
    QToolButton* btnUp1;
    QToolButton* btnCollapse1;
    QToolButton* btnRefresh1;
    QSplitter* Splitter1;
    QWidget* pnTree;
    QTreeView* tvFolders;
    QTreeView* lvFiles;
    QWidget* pnBottom;
    QLineEdit* edToPath;
    QPushButton* btnOK;
    QPushButton* btnCancel;

  public slots:
    // Closing by any means: the tree's width is remembered.
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildTop();
    QWidget* buildPanes();
    QWidget* buildBottom();
    void makeModels();
    void start();
    void fillHistory();
    void fillDrives();
    void tvFoldersChange();
    bool tvFoldersKeyUp(int key, Qt::KeyboardModifiers modifiers);
    std::optional<int> selectedHistoryItem() const;
    void fail(const char* message);

    FolderHistory& history_;
    Settings& settings_;
    Dialogs& dialogs_;
    QFileSystemModel* folders_ = nullptr;
    QFileSystemModel* files_ = nullptr;
};

}  // namespace kestro::ui
