#pragma once
// The message-output window: the span-by-span listing of the last summary with its totals.
// Created once, shown and hidden; it remembers its screen position in the settings.

#include <QAbstractListModel>
#include <QWidget>
#include <memory>

#include "core/ports/dialogs.h"
#include "core/reports/kept_listing.h"
#include "core/settings/settings_access.h"

class QGroupBox;
class QLabel;
class QTableView;

namespace kestro::ui {

// The lines of a kept listing, written only for the rows the list shows.
class ListingModel final : public QAbstractListModel {
    Q_OBJECT

  public:
    using QAbstractListModel::QAbstractListModel;
    void setListing(std::shared_ptr<const KeptListing> listing);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::shared_ptr<const KeptListing> listing_;
};

class DetailWindow final : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kListWidth = 268;
    static constexpr int kListHeight = 351;
    static constexpr int kDesignedLeft = 276;
    static constexpr int kDesignedTop = 21;

    // `screenHeight` decides whether the listing is made taller.
    DetailWindow(Settings& settings, Dialogs& dialogs, int screenHeight);

    // A summary ended: the window shows its listing and totals (an empty one resets it).
    void showListing(std::shared_ptr<const KeptListing> listing);
    // "&Show detail": back to the normal state and shown, not modal.
    void showDetail();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void start(int screenHeight);
    QGroupBox* totalGroup(const char* name, const char* caption, QLabel*& value,
                          const char* valueName);

    // ---- controls the listing is shown in; each carries its name as objectName ----
    QTableView* lbMessage;  // one column, a row per line: millions of rows stay quick
    QLabel* lblTotalTime;
    QLabel* lblTotalReceived;
    QLabel* lblTotalSent;

    Settings& settings_;
    Dialogs& dialogs_;
    ListingModel* lines_;
    // A listing that came while the window was hidden: its rows are laid out when it shows.
    std::shared_ptr<const KeptListing> pending_;
};

}  // namespace kestro::ui
