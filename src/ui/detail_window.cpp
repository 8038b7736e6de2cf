/*
 * Implements the message-output window and the model behind its list. ListingModel serves rows
 * straight from a shared KeptListing and converts only the rows the view asks for; setListing
 * resets the view. DetailWindow lays out a fixed-size window: the list above a frame with the
 * three totals and OK. start places the window from the settings and may make the list taller.
 * showListing sets the totals at once but gives the rows to the model only while the window is
 * visible; otherwise it keeps them in pending_ until showEvent. Closing stores the position.
 */
#include "ui/detail_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/reports/window_places.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

// Pixel sizes: the margin around the window's two parts, the height of every list row and the
// height of the totals frame.
constexpr int kBorder = 7;
constexpr int kRowHeight = 16;
constexpr int kBottomHeight = 140;

}  // namespace

void ListingModel::setListing(std::shared_ptr<const KeptListing> listing) {
    beginResetModel();
    listing_ = std::move(listing);
    endResetModel();
}

int ListingModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invalid root has rows, and no listing means zero rows.
    if (parent.isValid() || !listing_) {
        return 0;
    }
    return static_cast<int>(listing_->lineCount());
}

QVariant ListingModel::data(const QModelIndex& index, int role) const {
    if (!listing_ || !index.isValid()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        // A valid index has a row of at least 0, so the cast to size_t keeps its value.
        return qs(listing_->line(static_cast<std::size_t>(index.row())));
    }
    return {};
}

DetailWindow::DetailWindow(Settings& settings, Dialogs& dialogs, int screenHeight)
    : settings_(settings), dialogs_(dialogs) {
    setObjectName("DetailWindow");
    setWindowTitle("Message Output");
    // No minimize or maximize buttons, and a hint that the size is fixed.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    lbMessage = named<QTableView>("lbMessage");
    lbMessage->horizontalHeader()->hide();
    lbMessage->horizontalHeader()->setStretchLastSection(true);
    lbMessage->verticalHeader()->hide();
    // Rows of one fixed height: a long listing is laid out without reading it.
    lbMessage->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lbMessage->verticalHeader()->setDefaultSectionSize(kRowHeight);
    lbMessage->setShowGrid(false);
    lbMessage->setWordWrap(false);
    lbMessage->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbMessage->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list's fixed size plus the frame's fixed height give the window its size, since the
    // layout below is SetFixedSize.
    lbMessage->setFixedSize(kListWidth, kListHeight);
    lines_ = new ListingModel(this);
    lbMessage->setModel(lines_);

    auto* pnBottom = named<QFrame>("pnBottom");
    pnBottom->setFixedHeight(kBottomHeight);
    auto* bottom = new QVBoxLayout(pnBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    // totalGroup sets lblTotalTime through its reference, and likewise the byte labels below.
    auto* gbTotalTime = totalGroup("gbTotalTime", " Total time ", lblTotalTime, "lblTotalTime");
    bottom->addWidget(gbTotalTime);
    auto* bytes = new QHBoxLayout;
    auto* GroupBox1 = totalGroup("GroupBox1", " Downloaded ", lblTotalReceived, "lblTotalReceived");
    auto* GroupBox2 = totalGroup("GroupBox2", " Uploaded ", lblTotalSent, "lblTotalSent");
    bytes->addWidget(GroupBox1);
    bytes->addWidget(GroupBox2);
    bottom->addLayout(bytes);
    auto* btnOK = named<QPushButton>("btnOK", "&OK");
    bottom->addWidget(btnOK, 0, Qt::AlignRight | Qt::AlignBottom);
    // Closing through OK also runs closeEvent, so the position is stored.
    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // sized to its content
    layout->addWidget(lbMessage);
    layout->addWidget(pnBottom);
    // The designed position comes first; start then moves to a stored coordinate where one is set,
    // and value_or keeps the current one otherwise.
    move(kDesignedLeft, kDesignedTop);
    start(screenHeight);
}

QGroupBox* DetailWindow::totalGroup(const char* name, const char* caption, QLabel*& value,
                                    const char* valueName) {
    auto* group = named<QGroupBox>(name, caption);
    value = named<QLabel>(valueName);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    (new QVBoxLayout(group))->addWidget(value);
    return group;
}

void DetailWindow::start(int screenHeight) {
    lblTotalTime->clear();
    lblTotalReceived->clear();
    lblTotalSent->clear();
    // Totals are cleared before the set-up is read, so an error leaves them empty.
    const MessageOutSetup setup = messageOutSetup(settings_, screenHeight);
    move(setup.left.value_or(x()), setup.top.value_or(y()));
    // On an error the window has already moved, but the taller list is not applied.
    if (setup.error) {
        // The general error handler's box: the rest of the set-up is not done.
        dialogs_.beep();
        dialogs_.showError(*setup.error);
        return;
    }
    if (setup.tallerList) {
        lbMessage->setFixedHeight(kListHeight + kTallerListBy);
    }
}

void DetailWindow::showListing(std::shared_ptr<const KeptListing> listing) {
    // Totals are set at once, even while the window is hidden; a null listing empties them.
    lblTotalTime->setText(listing ? qs(listing->totalTimeText()) : QString());
    lblTotalReceived->setText(listing ? qs(listing->totalDownloadedText()) : QString());
    lblTotalSent->setText(listing ? qs(listing->totalUploadedText()) : QString());
    // An older pending listing is dropped, so only the latest one is kept.
    pending_.reset();
    if (isVisible()) {
        lines_->setListing(std::move(listing));
    } else {
        // While the window is hidden, the model holds no rows and the listing waits in pending_.
        // If three summaries end in that time, only the last is laid out when the window shows.
        lines_->setListing(nullptr);
        pending_ = std::move(listing);
    }
}

void DetailWindow::showEvent(QShowEvent* event) {
    if (pending_) {
        // The listing is moved out of pending_, leaving it empty, so a later show does not reset
        // the model again.
        lines_->setListing(std::move(pending_));
    }
    QWidget::showEvent(event);
}

void DetailWindow::showDetail() {
    // Clears only the minimized and maximized bits and keeps the other state flags.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
    raise();
}

void DetailWindow::closeEvent(QCloseEvent* event) {
    // The position is stored on every close, and the close is always accepted.
    storeMessageOutPosition(settings_, y(), x());
    event->accept();
}

}  // namespace kestro::ui
