/*
 * A dialog for choosing a folder: a path history box and a mount-point list on top, a folder tree
 * beside a file list in a splitter, and a path box with OK and Cancel below. Each way of picking a
 * folder sets the tree's current index: a history entry, a mount point, a double-clicked folder in
 * the list, or Up. That index change fills the path box and roots the file list at the folder.
 * Both panes run on file system models built by makeModels, which Refresh builds again. The
 * history object loads past folders and stores the tree width, OK closes only when the history
 * accepts the path, and chosenFolder gives the path only after that.
 */
#include "ui/folder_chooser.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStorageInfo>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/reports/window_places.h"
#include "ui/screen_centre.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

constexpr int kBorder = 7;
constexpr int kTreeIndent = 19;
constexpr int kNameColumnWidth = 140;
constexpr int kTypeColumnWidth = 110;
// Lines of the tree and the file list in sight when the window opens.
constexpr int kLinesShown = 16;
// Columns of a file system model.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// A tool button that shows its border only on hover, with the style's own icon for `picture`.
QToolButton* flatButton(const char* name, QStyle::StandardPixmap picture, const char* hint) {
    auto* button = named<QToolButton>(name);
    button->setAutoRaise(true);
    button->setIcon(button->style()->standardIcon(picture));
    button->setToolTip(hint);
    return button;
}

QFileSystemModel* fileSystemModel(QObject* owner, QDir::Filters filters) {
    auto* model = new QFileSystemModel(owner);
    // Without a file watcher, each model reads a listing only once; makeModels builds both models
    // again to pick up changes.
    model->setOption(QFileSystemModel::DontWatchForChanges);
    model->setFilter(filters);
    // Read-only, so drags and renames through the views cannot change the file system.
    model->setReadOnly(true);
    return model;
}

// The width a cell of the list needs for `text`, as the list's own items measure it.
int cellWidth(const QTreeView* list, const QString& text) {
    QStyleOptionViewItem option;
    // Built like an item option of the list, so the style adds the same padding it gives the
    // list's real cells.
    option.initFrom(list);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    option.font = list->font();
    option.fontMetrics = list->fontMetrics();
    return list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list).width();
}

// The widest modification time the file list shows: the file system model writes it in the
// system's short date and time form, whose month names and day halves differ in width.
int widestTimeWidth(const QTreeView* list) {
    const QLocale locale = QLocale::system();
    int widest = 0;
    // Every month is tried at hours 10 and 23. Both hours are two-digit on 12- and 24-hour clocks
    // and fall in different halves of the day, and the day, minute and second are two-digit too,
    // so the widest month name, day half and digits all get measured.
    for (int month = 1; month <= 12; ++month) {
        for (int hour : {10, 23}) {
            const QDateTime time(QDate(2028, month, 28), QTime(hour, 58, 58));
            widest = std::max(widest, cellWidth(list, locale.toString(time, QLocale::ShortFormat)));
        }
    }
    return widest;
}

}  // namespace

FolderChooser::FolderChooser(FolderHistory& history, Settings& settings, Dialogs& dialogs,
                             QWidget* parent)
    : QDialog(parent), history_(history), settings_(settings), dialogs_(dialogs) {
    setObjectName("FolderChooser");
    setWindowTitle("Directory");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->addWidget(buildTop());
    layout->addWidget(buildPanes(), 1);
    layout->addWidget(buildBottom());
    makeModels();
    start();
    Splitter1->setSizes({treeWidth_, filesWidth()});
    resize(openingSize());
    centreWhenShown(*this, Centring::EachShow);
}

int FolderChooser::filesWidth() const {
    // Adds the file list's frame on both sides and room for a vertical scroll bar, so the three
    // shown columns fit without a horizontal scroll bar.
    int width = 2 * lvFiles->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int column : {0, kTypeColumn, kDateColumn}) {
        width += fileColumnWidth(column);
    }
    return width;
}

// The tree at its width beside every column of the file list, both showing some lines.
QSize FolderChooser::openingSize() const {
    // One line of a view: the taller of the font and a small icon, plus the focus frame margin
    // above and below.
    const int line =
        std::max(fontMetrics().height(), style()->pixelMetric(QStyle::PM_SmallIconSize)) +
        2 * style()->pixelMetric(QStyle::PM_FocusFrameVMargin);
    const int panes = kLinesShown * line + 2 * lvFiles->frameWidth();
    const QMargins margins = layout()->contentsMargins();
    const int width =
        margins.left() + treeWidth_ + Splitter1->handleWidth() + filesWidth() + margins.right();
    // The layout's natural height, with the splitter's own hint swapped for the height the panes
    // should have.
    const int height = layout()->sizeHint().height() - Splitter1->sizeHint().height() + panes;
    return QSize(width, height).expandedTo(minimumSizeHint());
}

void FolderChooser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    followSelectedFolder();  // the tree has its real size from here on
}

QWidget* FolderChooser::buildTop() {
    auto* pnTop = named<QWidget>("pnTop");
    auto* bands = new QHBoxLayout(pnTop);
    bands->setContentsMargins(0, 0, 0, 0);
    cbHistoryPath = named<QComboBox>("cbHistoryPath");
    cbHistoryPath->setEditable(true);
    // Typed paths do not become items; the history decides what is listed.
    cbHistoryPath->setInsertPolicy(QComboBox::NoInsert);
    // With no completer, typing does not jump to a history entry.
    cbHistoryPath->setCompleter(nullptr);
    cbHistoryPath->setFont(QFont("Tahoma"));
    // The event filter catches Enter in the box and opens the typed path.
    cbHistoryPath->lineEdit()->installEventFilter(this);
    connect(cbHistoryPath, &QComboBox::activated, this,
            [this](int item) { openHistoryPath(item); });
    bands->addWidget(cbHistoryPath, 1);

    auto* pnCB = named<QWidget>("pnCB");
    auto* tools = new QHBoxLayout(pnCB);
    tools->setContentsMargins(0, 0, 0, 0);
    cbDrives = named<QComboBox>("cbDrives");
    cbDrives->setToolTip("Mount point");
    connect(cbDrives, &QComboBox::activated, this,
            [this](int item) { setTreeFolder(cbDrives->itemText(item)); });
    auto* btnUp1 = flatButton("btnUp1", QStyle::SP_FileDialogToParent, "Up one level");
    auto* btnCollapse1 = flatButton("btnCollapse1", QStyle::SP_TitleBarShadeButton, "Collapse");
    auto* btnRefresh1 = flatButton("btnRefresh1", QStyle::SP_BrowserReload, "Refresh");
    connect(btnUp1, &QToolButton::clicked, this, &FolderChooser::goUpOneFolder);
    connect(btnCollapse1, &QToolButton::clicked, this, &FolderChooser::collapseFolders);
    connect(btnRefresh1, &QToolButton::clicked, this, &FolderChooser::refreshFolders);
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbDrives, btnUp1, btnCollapse1, btnRefresh1}) {
        tools->addWidget(w);
    }
    bands->addWidget(pnCB);
    return pnTop;
}

QWidget* FolderChooser::buildPanes() {
    Splitter1 = named<QSplitter>("Splitter1", Qt::Horizontal);
    Splitter1->setChildrenCollapsible(false);
    pnTree = named<QWidget>("pnTree");
    auto* tree = new QVBoxLayout(pnTree);
    tree->setContentsMargins(0, 0, 0, 0);
    tvFolders = named<QTreeView>("tvFolders");
    tvFolders->setHeaderHidden(true);
    tvFolders->setIndentation(kTreeIndent);
    tvFolders->setAnimated(false);
    tvFolders->setDragEnabled(true);
    tvFolders->installEventFilter(this);
    tvFolders->viewport()->installEventFilter(this);
    // Scrolling the tree with its scroll bar stops the tree from following the selected folder.
    connect(tvFolders->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { following_ = false; });
    // As narrow as a stored width may make it.
    tvFolders->setMinimumWidth(1);
    pnTree->setMinimumWidth(kTreeWidthAbove + 1);
    tree->addWidget(tvFolders);
    lvFiles = named<QTreeView>("lvFiles");
    // The file list is flat and cannot expand into folders; double-clicking a folder in it moves
    // the tree instead.
    lvFiles->setRootIsDecorated(false);
    lvFiles->setItemsExpandable(false);
    lvFiles->setSortingEnabled(true);
    lvFiles->sortByColumn(0, Qt::AscendingOrder);
    connect(lvFiles, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (files_->isDir(index)) {
            setTreeFolder(files_->filePath(index));
        }
    });
    Splitter1->addWidget(pnTree);
    Splitter1->addWidget(lvFiles);
    // Only the file list stretches when the window is resized; the tree keeps its width.
    Splitter1->setStretchFactor(1, 1);
    return Splitter1;
}

QWidget* FolderChooser::buildBottom() {
    auto* pnBottom = named<QWidget>("pnBottom");
    auto* row = new QHBoxLayout(pnBottom);
    row->setContentsMargins(0, 0, 0, 0);
    // Shows the temporary folder until a selection in the tree replaces it.
    edToPath = named<QLineEdit>("edToPath", QDir::tempPath());
    auto* btnOK = named<QPushButton>("btnOK", "&OK");
    auto* btnCancel = named<QPushButton>("btnCancel", "&Cancel");
    // As the default button, OK takes Enter from the dialog's other widgets.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &FolderChooser::acceptChosenFolder);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(edToPath, 1);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    return pnBottom;
}

// Fresh models read the folders afresh: refreshing is making them again.
void FolderChooser::makeModels() {
    // The old models are kept until the views point at the new ones, and only then deleted, so a
    // view never holds a deleted model.
    QFileSystemModel* oldFolders = folders_;
    QFileSystemModel* oldFiles = files_;
    folders_ = fileSystemModel(this, QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    // With an empty root path, the model starts at the top of the file system, so the tree can
    // reach every drive.
    folders_->setRootPath(QString());
    tvFolders->setModel(folders_);
    // The tree shows only the name column.
    for (int column = 1; column < folders_->columnCount(); ++column) {
        tvFolders->hideColumn(column);
    }
    // setModel gives the tree a new selection model each time, so this connection is made again on
    // every rebuild.
    connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FolderChooser::followChosenFolder);
    // The folders above the selected one are read in the background: as they come in, the
    // selected folder moves down, and the tree goes with it.
    connect(folders_, &QAbstractItemModel::rowsInserted, this,
            &FolderChooser::keepSelectedFolderInSight);
    connect(folders_, &QAbstractItemModel::layoutChanged, this,
            &FolderChooser::keepSelectedFolderInSight);
    files_ = fileSystemModel(this, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    lvFiles->setModel(files_);
    lvFiles->hideColumn(kSizeColumn);
    // The columns are sized before any listing loads; the type column may widen later.
    fitFileColumns();
    // A type's name comes with the folder's listing; the column widens to the longest shown.
    connect(files_, &QFileSystemModel::directoryLoaded, this, [this] {
        const int shown =
            static_cast<const QAbstractItemView*>(lvFiles)->sizeHintForColumn(kTypeColumn);
        lvFiles->setColumnWidth(kTypeColumn, std::max(fileColumnWidth(kTypeColumn), shown));
    });
    // The file list's root is reset to the new model's top until followChosenFolder points it at
    // the selected folder.
    lvFiles->setRootIndex(QModelIndex());
    delete oldFolders;
    delete oldFiles;
}

// The designed widths, widened where a column's title or its widest time would be cut.
int FolderChooser::fileColumnWidth(int column) const {
    // The header's hint for the width of the column's title.
    const int title = lvFiles->header()->sectionSizeHint(column);
    switch (column) {
        case 0:
            return std::max(kNameColumnWidth, title);
        case kTypeColumn:
            return std::max(kTypeColumnWidth, title);
        case kDateColumn:
            // The date column has no designed width, so it takes its title's width or the widest
            // time, whichever is larger.
            return std::max(title, widestTimeWidth(lvFiles));
        default:
            return title;
    }
}

void FolderChooser::fitFileColumns() {
    for (int column : {0, kTypeColumn, kDateColumn}) {
        lvFiles->setColumnWidth(column, fileColumnWidth(column));
    }
}

void FolderChooser::followSelectedFolder() {
    // Turned back on whenever the program selects a folder, and turned off when the user works the
    // tree through keys, the pointer or the scroll bar.
    following_ = true;
    keepSelectedFolderInSight();
}

void FolderChooser::keepSelectedFolderInSight() {
    const QModelIndex node = tvFolders->currentIndex();
    if (following_ && node.isValid()) {
        // Centred, so the folder stays in sight while its parents load above it.
        tvFolders->scrollTo(node, QAbstractItemView::PositionAtCenter);
    }
}

void FolderChooser::start() {
    history_.load();
    fillHistory();
    fillDrives();
    const QString last = qs(history_.lastDirectory());
    if (!last.isEmpty()) {
        // setTreeFolder leaves no selection when the path has no node in the model, and the check
        // below catches that case.
        setTreeFolder(last);
    }
    // Also when the last folder has vanished since: the window opens on a folder that exists.
    if (selectedFolder().isEmpty()) {
        setTreeFolder(QDir::currentPath());
    }
    if (tvFolders->currentIndex().isValid()) {
        // The starting folder opens to show its subfolders.
        tvFolders->expand(tvFolders->currentIndex());
    }
    const TreeWidthSetup width = treeWidthSetup(settings_);
    if (width.error) {
        dialogs_.beep();
        dialogs_.showError(*width.error);  // the designed width stays
    } else if (width.width) {
        treeWidth_ = *width.width;
    }
}

void FolderChooser::fillHistory() {
    // Signals stay blocked so that clearing and refilling the box raise no index changes. The
    // typed text is saved first and put back afterwards, because clear loses it.
    const QSignalBlocker quiet(cbHistoryPath);
    const QString text = cbHistoryPath->currentText();
    cbHistoryPath->clear();
    for (const std::string& folder : history_.entries()) {
        cbHistoryPath->addItem(qs(folder));
    }
    // With no item selected, the box shows the saved text rather than the first entry.
    cbHistoryPath->setCurrentIndex(-1);
    cbHistoryPath->setEditText(text);
}

void FolderChooser::fillDrives() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Only volumes that are valid and ready are listed; they are sorted, and any repeated root
        // path appears once.
        if (volume.isValid() && volume.isReady()) {
            roots.append(volume.rootPath());
        }
    }
    roots.sort();
    roots.removeDuplicates();
    cbDrives->addItems(roots);
}

void FolderChooser::setTreeFolder(const QString& path) {
    // The path is made absolute and cleaned, so relative paths, '..' parts and trailing separators
    // all reach the same node. A path the model does not know gives an invalid index, and nothing
    // changes.
    const QModelIndex node = folders_->index(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (!node.isValid()) {
        return;
    }
    // Changing the current index reaches followChosenFolder through the selection model's
    // currentChanged.
    tvFolders->setCurrentIndex(node);
    followSelectedFolder();
}

QString FolderChooser::selectedFolder() const {
    const QModelIndex node = tvFolders->currentIndex();
    return node.isValid() ? folders_->filePath(node) : QString();
}

void FolderChooser::followChosenFolder() {
    const QString path = selectedFolder();
    // A node whose folder no longer exists is ignored, and the path box and file list stay as they
    // were.
    if (path.isEmpty() || !QFileInfo(path).isDir()) {
        return;
    }
    edToPath->setText(path);
    // setRootPath starts the background listing and returns the index that becomes the list's
    // root.
    lvFiles->setRootIndex(files_->setRootPath(path));
    // The mount-point box follows the folder's volume when that root is listed; otherwise it keeps
    // its current item.
    const int drive = cbDrives->findText(QStorageInfo(path).rootPath());
    if (drive >= 0) {
        cbDrives->setCurrentIndex(drive);
    }
}

void FolderChooser::goUpOneFolder() {
    const QModelIndex node = tvFolders->currentIndex();
    // A top-level node has no valid parent, so Up stops there.
    if (node.isValid() && node.parent().isValid()) {
        tvFolders->setCurrentIndex(node.parent());
    }
}

void FolderChooser::collapseFolders() {
    tvFolders->collapseAll();
}

void FolderChooser::refreshFolders() {
    const QString path = selectedFolder();
    // Refresh needs a selected folder to return to after the models are built again.
    if (path.isEmpty()) {
        fail(kNoFolderNodeMessage);
        return;
    }
    makeModels();
    // The new models have lost the selection, so the folder is selected again by its path.
    setTreeFolder(path);
    if (selectedFolder().isEmpty()) {
        // The folder went away meanwhile: its nearest existing parent is shown.
        QDir parent(path);
        while (!parent.exists() && parent.cdUp()) {
        }
        setTreeFolder(parent.absolutePath());
    }
}

std::optional<int> FolderChooser::selectedHistoryItem() const {
    const int item = cbHistoryPath->currentIndex();
    // An item counts as chosen only while the box's text still equals it; once the user edits the
    // text, Enter opens the typed path instead.
    if (item >= 0 && cbHistoryPath->itemText(item) == cbHistoryPath->currentText()) {
        return item;
    }
    return std::nullopt;
}

void FolderChooser::openHistoryPath(std::optional<int> item) {
    std::optional<std::size_t> selected;
    // A negative index is passed on as no selection.
    if (item && *item >= 0) {
        selected = static_cast<std::size_t>(*item);
    }
    const std::optional<std::string> folder =
        history_.choose(selected, cbHistoryPath->currentText().toStdString());
    // The box is refilled from the history whether or not a folder came back.
    fillHistory();
    if (!folder) {
        return;
    }
    // The search ignores case, so the box shows the history's item even when the typed case
    // differs; when no item matches, -1 leaves none selected.
    const int shown = cbHistoryPath->findText(qs(*folder), Qt::MatchFixedString);
    cbHistoryPath->setCurrentIndex(shown);
    setTreeFolder(qs(*folder));
    // Focus moves to the tree, so the next keys act there and not in the history box.
    tvFolders->setFocus();
}

void FolderChooser::acceptChosenFolder() {
    if (!history_.accept(edToPath->text().toStdString())) {
        return;  // the box was shown; the window stays open
    }
    // tag_ records acceptance through OK. chosenFolder answers only when tag_ is 1, so Cancel or a
    // close gives no folder.
    tag_ = 1;
    accept();
}

std::optional<QString> FolderChooser::chosenFolder() const {
    return tag_ == 1 ? std::optional<QString>(edToPath->text()) : std::nullopt;
}

void FolderChooser::done(int result) {
    // OK, Cancel, Escape and the close button all end in done, so the tree's width is stored each
    // time the dialog closes.
    history_.storeTreeWidth(pnTree->width());
    QDialog::done(result);
}

bool FolderChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbHistoryPath->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on an empty box is not taken here and goes on as usual.
        if (enter && !cbHistoryPath->currentText().isEmpty()) {
            openHistoryPath(selectedHistoryItem());
            return true;
        }
    }
    // Once the user turns to the tree, it stays where the user takes it.
    const bool pointer =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel;
    const bool userTurns = (event->type() == QEvent::KeyPress && watched == tvFolders) ||
                           (pointer && watched == tvFolders->viewport());
    if (userTurns) {
        following_ = false;
    }
    // The shortcuts are read on key release. The press has already gone to the tree, and the
    // release counts as handled only for the three shortcuts.
    if (watched == tvFolders && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return handleFolderKey(key->key(), key->modifiers());
    }
    return QDialog::eventFilter(watched, event);
}

// Ctrl+U goes up, Ctrl+minus of the main keyboard collapses, Ctrl+Left refreshes; only with
// Ctrl alone held.
bool FolderChooser::handleFolderKey(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Left) {
        modifiers &= ~Qt::KeypadModifier;  // arrows may come as keypad keys
    }
    // Any other modifier held with Ctrl, such as Shift, stops the shortcut.
    if (modifiers != Qt::ControlModifier) {
        return false;
    }
    switch (key) {
        case Qt::Key_U:
            goUpOneFolder();
            return true;
        case Qt::Key_Minus:
            collapseFolders();
            return true;
        case Qt::Key_Left:
            refreshFolders();
            return true;
        default:
            return false;
    }
}

void FolderChooser::fail(const char* message) {
    // Every failure both beeps and shows its message.
    dialogs_.beep();
    dialogs_.showError(message);
}

}  // namespace kestro::ui
