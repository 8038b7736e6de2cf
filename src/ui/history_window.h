#pragma once
// The History window: bars of the downloaded and uploaded bytes and of the online time, per
// day of a chosen period, per hour of the day, and per period. It shows what the history model
// decides; hovering a bar shows its figures, and the shown chart can be saved as a picture and
// its data as CSV.

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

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
    explicit HistoryWindow(HistoryModel& model, QWidget* parent = nullptr);

    // Reads the periods of the account at `location` and shows the active file's.
    void open(const ProfileLocation& location);
    // Reads these files as the periods (oldest first) and shows the last.
    void openFiles(std::vector<HistoryFile> files);

    const HistoryModel& model() const { return model_; }
    // Where "Save picture" and "Save data" write. A deliberate injection point: the toolkit's
    // dialog by default; tests put their answer here.
    SaveFileChooser chooseSaveFile = chooseSaveFileWithDialog;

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

    HistoryModel& model_;
};

}  // namespace kestro::ui
