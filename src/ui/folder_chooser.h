#pragma once
// The directory chooser: a folder tree beside the chosen folder's files, a selector of the
// machine's mount points, the history of the last ten folders and the path box. Created for
// each use and shown modally; after OK it gives the chosen folder.

#include <QDialog>
#include <optional>

#include "core/ports/dialogs.h"
#include "core/reports/folder_history.h"

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QSplitter;
class QTreeView;

namespace kestro::ui {

class FolderChooser final : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kDesignedTreeWidth = 199;

    FolderChooser(FolderHistory& history, Settings& settings, Dialogs& dialogs,
                  QWidget* parent = nullptr);

    // The folder OK accepted (the path box's text), none when the window was left otherwise.
    std::optional<QString> chosenFolder() const;

    // The tree's operations: its folder, the selected folder ("" when none).
    void setTreeFolder(const QString& path);
    QString selectedFolder() const;

  public slots:
    // Closing by any means: the tree's width is remembered.
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void goUpOneFolder();
    void collapseFolders();
    void refreshFolders();
    // A history item (or, with none, the typed text) is chosen.
    void openHistoryPath(std::optional<int> item);
    void acceptChosenFolder();
    QWidget* buildTop();
    QWidget* buildPanes();
    QWidget* buildBottom();
    void makeModels();
    int fileColumnWidth(int column) const;
    void fitFileColumns();
    int filesWidth() const;
    QSize openingSize() const;
    // The tree keeps the selected folder in sight while its folders are read, until the user
    // scrolls, clicks or types in it.
    void followSelectedFolder();
    void keepSelectedFolderInSight();
    void start();
    void fillHistory();
    void fillDrives();
    void followChosenFolder();
    bool handleFolderKey(int key, Qt::KeyboardModifiers modifiers);
    std::optional<int> selectedHistoryItem() const;
    void fail(const char* message);

    // ---- controls; each carries its name as objectName ----
    QComboBox* cbHistoryPath;
    QComboBox* cbDrives;
    QSplitter* Splitter1;
    QWidget* pnTree;
    QTreeView* tvFolders;
    QTreeView* lvFiles;
    QLineEdit* edToPath;

    FolderHistory& history_;
    Settings& settings_;
    Dialogs& dialogs_;
    QFileSystemModel* folders_ = nullptr;
    QFileSystemModel* files_ = nullptr;
    int treeWidth_ = kDesignedTreeWidth;
    bool following_ = false;
    int tag_ = 0;  // 1 once OK has accepted the path box's folder
};

}  // namespace kestro::ui
