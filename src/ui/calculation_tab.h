#pragma once
// The "Calculation" tab: the list of stored personal files and the summary of the one clicked,
// with the detail window that lists it span by span. A summary is read off the window's
// thread, so a long file never freezes the window: after a moment its progress shows, and
// clicking another file stops it.

#include <QElapsedTimer>
#include <QObject>
#include <memory>
#include <string>
#include <thread>

#include "core/program/program_model.h"
#include "core/reports/kept_listing.h"
#include "core/reports/period_summary.h"
#include "core/reports/personal_file_list.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QStatusBar;
class QTimer;

namespace kestro::ui {

class DetailWindow;

class CalculationTab final : public QObject {
    Q_OBJECT

  public:
    // Fills `page` with the tab's controls and lists the files when the program asks.
    CalculationTab(ProgramModel& program, QWidget* page);
    ~CalculationTab() override;

    // Lists the personal files of `folder`; refresh() lists the searched folder again.
    void rebuild(const std::string& folder);
    void refresh();

    bool summarizing() const { return job_ != nullptr; }
    const PersonalFileList& fileList() const { return tab_.files(); }
    DetailWindow& messageOut() { return *messageOut_; }

  signals:
    // A summary has ended, however it ended, and its outcome is shown.
    void summaryEnded();

  private:
    struct Job;

    void summarizeChosenFile();
    void btnSearchDirClick();
    void btnDetailClick();
    QWidget* buildButtons();
    QWidget* buildFigures();
    void summarize(const ChosenFile& file);
    void stopSummary();
    void finish(const std::shared_ptr<Job>& job);
    void showFigures(const PeriodFigures& figures);
    void showProgress();
    void fail(const std::string& message);

    // ---- controls the summary is shown in; each carries its name as objectName ----
    QListWidget* fileListBox;
    QStatusBar* stbOnCal;
    QProgressBar* pbSummary;  // shown while a long summary runs
    QLabel* lblFileCreated;
    QLabel* lblFrom;
    QLabel* lblTo;
    QLabel* lblFirstRecord;
    QLabel* lblLastRecord;
    QLabel* lblUsedTime;
    QLabel* lblReceivedBytes;
    QLabel* lblSentBytes;

    ProgramModel& program_;
    SummaryTabModel& tab_;
    std::unique_ptr<DetailWindow> messageOut_;
    std::shared_ptr<Job> job_;
    std::jthread worker_;
    QTimer* progressTimer_;
    QElapsedTimer running_;
};

}  // namespace kestro::ui
