/*
 * Builds the summary page: a list of record files, buttons to choose and rescan the search folder
 * and to open the detail window, and labels for the figures. Clicking a file starts a summary on a
 * worker thread, and the worker queues finish back onto the window's thread. Meanwhile the page
 * polls the job's atomic counters every 100 ms to drive the progress bar. Each summary owns a
 * shared Job, and finish ignores any job that is no longer the current one, so only the latest
 * summary's result is shown. The program model reaches rebuild through the refresher registered
 * here.
 */
#include "ui/calculation_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>

#include "ui/detail_window.h"
#include "ui/folder_chooser.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

constexpr int kProgressPollMs = 100;
constexpr int kProgressAfterMs = 200;  // a summary shorter than this shows no progress

QLabel* boldLabel(const char* name) {
    auto* label = named<QLabel>(name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

void setText(QLabel* label, const std::string& text) {
    label->setText(qs(text));
}

int screenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the height is 0.
    return screen != nullptr ? screen->geometry().height() : 0;
}

}  // namespace

// One summary, read on the worker thread and shown on the window's.
struct CalculationTab::Job {
    ChosenFile file;
    // This is the listing the summary fills, which the detail window then shows.
    std::shared_ptr<KeptListing> listing;
    SummaryResult result;
    // The worker's progress callback writes these counters and showProgress reads them; they only
    // feed the bar, so relaxed ordering is enough.
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
};

CalculationTab::CalculationTab(ProgramModel& program, QWidget* page)
    : QObject(page), program_(program), tab_(program.summaryTab()) {
    setObjectName("CalculationTab");
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    fileListBox = named<QListWidget>("ListBox1");
    fileListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    top->addWidget(fileListBox, 1);
    top->addWidget(buildButtons());
    layout->addLayout(top, 1);
    layout->addWidget(buildFigures());
    stbOnCal = named<QStatusBar>("stbOnCal");
    stbOnCal->setSizeGripEnabled(false);
    pbSummary = named<QProgressBar>("pbSummary");
    pbSummary->setRange(0, 100);
    pbSummary->hide();
    stbOnCal->addPermanentWidget(pbSummary);
    layout->addWidget(stbOnCal);

    progressTimer_ = named<QTimer>("tmSummaryProgress", this);
    progressTimer_->setInterval(kProgressPollMs);
    connect(progressTimer_, &QTimer::timeout, this, &CalculationTab::showProgress);
    connect(fileListBox, &QListWidget::itemClicked, this, &CalculationTab::summarizeChosenFile);
    connect(fileListBox, &QListWidget::itemActivated, this, &CalculationTab::summarizeChosenFile);

    messageOut_ =
        std::make_unique<DetailWindow>(program.settings(), tab_.dialogs(), screenHeight());
    // From here on, the program model can rebuild this list for a given folder.
    program.setFileListRefresher([this](const std::string& folder) { rebuild(folder); });
}

CalculationTab::~CalculationTab() {
    // The callback is removed first, so the model cannot reach a destroyed tab; then any running
    // worker is stopped and joined.
    program_.setFileListRefresher(nullptr);
    stopSummary();
}

QWidget* CalculationTab::buildButtons() {
    auto* column = new QWidget;
    auto* buttons = new QVBoxLayout(column);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* btnSearchDir = named<QPushButton>("btnSearchDir");
    btnSearchDir->setIcon(column->style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnSearchDir->setToolTip("Search");
    auto* btnRefresh = named<QPushButton>("btnRefresh");
    btnRefresh->setIcon(column->style()->standardIcon(QStyle::SP_BrowserReload));
    btnRefresh->setToolTip("Refresh");
    auto* btnDetail = named<QPushButton>("btnDetail", "&Show detail");
    auto* btnImg = named<QToolButton>("btnImg");  // decoration only
    btnImg->setAutoRaise(true);
    btnImg->setIcon(column->style()->standardIcon(QStyle::SP_FileDialogInfoView));
    btnImg->setFocusPolicy(Qt::NoFocus);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnSearchDir, btnRefresh, btnDetail, btnImg}) {
        buttons->addWidget(w);
    }
    buttons->addStretch();
    connect(btnSearchDir, &QPushButton::clicked, this, &CalculationTab::btnSearchDirClick);
    connect(btnRefresh, &QPushButton::clicked, this, &CalculationTab::refresh);
    connect(btnDetail, &QPushButton::clicked, this, &CalculationTab::btnDetailClick);
    return column;
}

QWidget* CalculationTab::buildFigures() {
    auto* gbCal = named<QGroupBox>("gbCal");
    auto* grid = new QGridLayout(gbCal);
    lblFileCreated = named<QLabel>("lblFileCreated", "file created :");
    lblFrom = named<QLabel>("lblFrom", "From :");
    lblTo = named<QLabel>("lblTo", "To :");
    lblFirstRecord = named<QLabel>("lblFirstRecord", "first record :");
    lblLastRecord = named<QLabel>("lblLastRecord", "last record :");
    grid->addWidget(lblFileCreated, 0, 0, 1, 2);
    grid->addWidget(lblFrom, 1, 0);
    grid->addWidget(lblTo, 1, 1);
    grid->addWidget(lblFirstRecord, 2, 0, 1, 2);
    grid->addWidget(lblLastRecord, 3, 0, 1, 2);
    // A fixed caption beside a bold value, empty until a summary fills it; the fee stays so.
    int row = 4;
    // Rows 0 to 3 hold the dates, so the figures start at row 4 and each call takes the next row.
    auto figure = [&](const char* captionName, const char* text, QLabel*& value,
                      const char* valueName) {
        auto* caption = named<QLabel>(captionName, text);
        value = boldLabel(valueName);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row++, 1);
    };
    figure("lblTotalTime", "Total Time : ", lblUsedTime, "lblUsedTime");
    figure("lblTotalReceived", "Downloaded :", lblReceivedBytes, "lblReceivedBytes");
    figure("lblTotalSent", "Uploaded :", lblSentBytes, "lblSentBytes");
    QLabel* lblResultedFee = nullptr;
    // The fee label is created but kept only in this local, so no summary writes to it.
    figure("lblCurFee", "Fee :", lblResultedFee, "lblResultedFee");
    return gbCal;
}

void CalculationTab::rebuild(const std::string& folder) {
    // The model rescans the folder first, and the list box then shows the model's items in the
    // model's order.
    tab_.files().rebuild(folder);
    fileListBox->clear();
    for (const std::string& item : tab_.files().items()) {
        fileListBox->addItem(qs(item));
    }
}

void CalculationTab::summarizeChosenFile() {
    const QList<QListWidgetItem*> selected = fileListBox->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // The list allows one selection, so the first selected item is the chosen one, and its text is
    // how the model finds the file.
    summarize(tab_.files().chosen(selected.front()->text().toStdString()));
}

void CalculationTab::summarize(const ChosenFile& file) {
    // Any earlier summary is stopped and joined before the new one begins.
    stopSummary();
    auto job = std::make_shared<Job>();
    job->file = file;
    job->listing = tab_.newListing();
    job_ = job;
    running_.start();
    progressTimer_->start();
    // The thread holds its own copy of the shared job, so the job lives until both the thread and
    // a pending finish are done with it.
    worker_ = std::jthread([this, job](std::stop_token stop) {
        SummaryOptions options;
        options.listing = job->listing.get();
        options.stop = stop;
        // The callback only stores the counts; showProgress reads them on the window's thread.
        options.progress = [&job](std::uint64_t done, std::uint64_t total) {
            job->total.store(total, std::memory_order_relaxed);
            job->done.store(done, std::memory_order_relaxed);
        };
        job->result = tab_.summarize(job->file.path, options);
        // finish runs on the window's thread, through its event queue.
        QMetaObject::invokeMethod(
            this, [this, job] { finish(job); }, Qt::QueuedConnection);
    });
}

void CalculationTab::stopSummary() {
    if (worker_.joinable()) {
        // The summary sees request_stop through options.stop, and join then waits for the thread
        // to return.
        worker_.request_stop();
        worker_.join();
    }
    // Clearing job_ makes a finish already queued for this job return at once.
    job_.reset();
    progressTimer_->stop();
    pbSummary->hide();
}

void CalculationTab::finish(const std::shared_ptr<Job>& job) {
    if (job != job_) {
        return;  // a summary stopped for a later one
    }
    // Joining the finished worker here also makes its writes to result visible before they are
    // read below.
    stopSummary();
    const SummaryResult& result = job->result;
    // The figures and listing show whenever the file opened, even if the summary did not complete.
    if (result.opened()) {
        showFigures(result.figures);
        messageOut_->showListing(job->listing);
    }
    if (result.completed()) {
        stbOnCal->showMessage(qs(job->file.folder));
    } else if (result.outcome != SummaryOutcome::Stopped) {
        fail(result.message);
    }
    // The signal is emitted for every current job that ends, whatever its outcome.
    emit summaryEnded();
}

void CalculationTab::showFigures(const PeriodFigures& figures) {
    const SummaryLabels labels = tab_.labels(figures);
    setText(lblFileCreated, labels.fileCreated);
    setText(lblFrom, labels.from);
    setText(lblTo, labels.to);
    setText(lblFirstRecord, labels.firstRecord);
    setText(lblLastRecord, labels.lastRecord);
    setText(lblUsedTime, labels.usedTime);
    setText(lblReceivedBytes, labels.receivedBytes);
    setText(lblSentBytes, labels.sentBytes);
}

void CalculationTab::showProgress() {
    // Nothing shows until the summary has run for 200 ms, so a summary that takes 150 ms never
    // shows the bar.
    if (!job_ || running_.elapsed() < kProgressAfterMs) {
        return;
    }
    const std::uint64_t total = job_->total.load(std::memory_order_relaxed);
    const std::uint64_t done = job_->done.load(std::memory_order_relaxed);
    // With 250 of 1000 done, the bar shows 25; while the total is still 0, it shows 0.
    pbSummary->setValue(total == 0 ? 0 : static_cast<int>(done * 100 / total));
    pbSummary->show();
}

void CalculationTab::btnSearchDirClick() {
    FolderChooser chooser(program_.folderHistory(), program_.settings(), tab_.dialogs(),
                          fileListBox->window());
    chooser.exec();
    const std::optional<QString> folder = chooser.chosenFolder();
    // A cancelled chooser or an empty folder leaves the list as it is.
    if (folder && !folder->isEmpty()) {
        rebuild(folder->toStdString());
    }
}

void CalculationTab::refresh() {
    // The list is rebuilt from the folder the model last searched.
    rebuild(tab_.files().searchFolder());
}

void CalculationTab::btnDetailClick() {
    messageOut_->showDetail();
}

void CalculationTab::fail(const std::string& message) {
    tab_.fail(message);
}

}  // namespace kestro::ui
