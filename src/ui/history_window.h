#pragma once
// The History window: bars of the downloaded and uploaded bytes and of the online time, per
// day of a chosen period, per hour of the day, and per period; and, where the usage per
// application is kept, a bar per application for the chosen period or one of its days. It shows
// what the history models decide; hovering a bar shows its figures, and the shown chart can be
// saved as a picture and its data as CSV.

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "core/apps/app_history.h"
#include "core/household/household_model.h"
#include "core/reports/history_model.h"

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace kestro::ui {

// Asks where to save: the path chosen, or empty when the user cancels.
using SaveFileChooser =
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;
QString chooseSaveFileWithDialog(QWidget* parent, const QString& caption, const QString& filter);

class HistoryWindow final : public QWidget {
    Q_OBJECT

  public:
    // Without the usage per application (`apps`) there is no Applications page; without a
    // household (`household`) no Household page.
    explicit HistoryWindow(HistoryModel& model, AppHistory* apps = nullptr,
                           QWidget* parent = nullptr, HouseholdModel* household = nullptr);

    // Reads the periods of the account at `location` and shows the active file's.
    void open(const ProfileLocation& location);
    // Reads these files as the periods (oldest first) and shows the last.
    void openFiles(std::vector<HistoryFile> files);

    const HistoryModel& model() const { return model_; }
    // Shows the Applications page, where there is one.
    void showApplications();
    // Shows the Household page, where there is one.
    void showHousehold();
    // Where "Save picture" and "Save data" write. A deliberate injection point: the toolkit's
    // dialog by default; tests put their answer here.
    SaveFileChooser chooseSaveFile = chooseSaveFileWithDialog;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    struct ViewCharts {
        HistoryView view;
        QChartView* bytes;
        QChartView* time;
    };

    QWidget* buildPage(ViewCharts& charts, const char* pageName, const char* bytesName,
                       const char* timeName);
    void showPeriods();
    void showCharts();
    void fillCharts(const ViewCharts& charts);
    void showFigures(HistoryView view, bool hovered, int index);
    HistoryView shownView() const;
    QWidget* buildApplicationsPage();
    void showApplicationsOfPeriod();
    void fillApplicationsChart();
    void showApplicationFigures(bool hovered, int index);
    bool applicationsShown() const;
    QWidget* buildHouseholdPage();
    void fillHouseholdChart(const ProfileLocation* location);
    void showHouseholdFigures(bool hovered, int day, int machine);
    void savePicture();
    void saveData();

    // ---- controls; each carries its name as objectName ----
    QComboBox* cbPeriod;
    QTabWidget* pcHistory;
    QLabel* lblHistoryFigures;
    QPushButton* btnSavePicture;
    QPushButton* btnSaveData;
    QPushButton* btnHistoryClose;
    std::array<ViewCharts, 3> charts_;
    QWidget* tabApplications = nullptr;  // none without a reader of the usage per application
    QComboBox* cbApplicationsDay = nullptr;
    QChartView* chvApplications = nullptr;
    QWidget* tabHousehold = nullptr;  // none without a household
    QChartView* chvHousehold = nullptr;
    QLabel* lblHouseholdStatus = nullptr;

    HistoryModel& model_;
    AppHistory* apps_;
    HouseholdModel* household_;
    HouseholdDays householdDays_;  // the days the Household chart shows
};

}  // namespace kestro::ui
