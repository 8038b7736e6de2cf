/*
 * Builds and fills the History window: three tabs, each with a bytes chart and an online-time
 * chart, plus Applications and Household tabs only when their models are given. Opening a location
 * or files refills the period box with its signals blocked, then showCharts redraws every tab from
 * the models; picking another period tells the model and redraws. Every chart is rebuilt from
 * scratch by showBarChart, which swaps it into its view and deletes the old one. Hovering a bar
 * set calls a figures method that fills the label and a tooltip; leaving it restores the status
 * text. Saving writes a picture of the current tab, or CSV chosen by which tab is shown.
 */
#include "ui/history_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

// Gives the tail of both chart titles. The return after the switch only covers a value outside the
// three enumerators; the title then ends after "Bytes " or "Online time ".
const char* titleOf(HistoryView view) {
    switch (view) {
        case HistoryView::Days:
            return "per day";
        case HistoryView::Hours:
            return "per hour of the day";
        case HistoryView::Periods:
            return "per period";
    }
    return "";
}

// A day's bar is labelled "mm/dd"; the hover text gives the whole date.
QString axisLabel(HistoryView view, const HistoryBar& bar) {
    const QString label = qs(bar.label);
    // Only a Days label of exactly ten characters is cut, keeping characters 5 to 9 (five
    // characters). Other lengths, and every Hours or Periods label, pass through whole.
    return view == HistoryView::Days && label.size() == 10 ? label.mid(5) : label;
}

QBarSet* barSet(const char* name, const char* caption) {
    // The set has no parent until a series takes it. The objectName lets the set be found by name;
    // the caption is its legend text.
    auto* set = new QBarSet(QString::fromLatin1(caption));
    set->setObjectName(QString::fromLatin1(name));
    return set;
}

// A chart in the theme of the palette: light text on a dark ground where the desktop is dark,
// so that every label stays readable.
void followPalette(QChart& chart, const QPalette& palette) {
    // Lightness runs from 0 to 255, so a window colour below the middle counts as dark.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    const QChart::ChartTheme theme = dark ? QChart::ChartThemeDark : QChart::ChartThemeLight;
    // The theme is applied only when it differs, so charts that already match are left as they
    // are.
    if (chart.theme() != theme) {
        chart.setTheme(theme);
    }
}

// Shows a chart of one bar series in `view`: its categories along `categoryEdge` (their labels
// upright when there are many bottom ones), its values from 0 in `scale`'s unit along the other
// edge with round steps, and the legend on top. The view owns the new chart; the old one goes.
void showBarChart(QChartView* view, QAbstractBarSeries* series, const QString& title,
                  const QStringList& categoryLabels, Qt::Alignment categoryEdge,
                  const ChartScale& scale) {
    // The chart is made without a parent; the view takes it over in setChart below.
    auto* chart = new QChart;
    followPalette(*chart, view->palette());
    chart->addSeries(series);
    chart->setTitle(title);
    auto* categories = new QBarCategoryAxis;
    categories->append(categoryLabels);
    if (categoryEdge == Qt::AlignBottom) {
        // More than twelve bottom labels are turned upright (-90 degrees). For example, 24 hour
        // labels stand upright and 7 day labels lie flat.
        categories->setLabelsAngle(categoryLabels.size() > 12 ? -90 : 0);
    }
    chart->addAxis(categories, categoryEdge);
    series->attachAxis(categories);
    auto* values = new QValueAxis;
    values->setTitleText(qs(scale.unit));
    values->setLabelFormat("%.1f");
    // The value axis takes the other edge: left when the categories run along the bottom, and
    // bottom for the horizontal bars of the Applications chart.
    chart->addAxis(values, categoryEdge == Qt::AlignBottom ? Qt::AlignLeft : Qt::AlignBottom);
    series->attachAxis(values);
    values->setMin(0);
    // With no bars, or all of them zero, the axis would span 0 to 0. Forcing a maximum of 1 keeps
    // it drawable.
    if (values->max() <= 0) {
        values->setMax(1);
    }
    values->applyNiceNumbers();  // round steps, and room above the highest bar
    chart->legend()->setAlignment(Qt::AlignTop);
    // The view lets go of its previous chart without deleting it, so it is deleted here. This
    // happens only after the view already holds the new chart.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

}  // namespace

QString chooseSaveFileWithDialog(QWidget* parent, const QString& caption, const QString& filter) {
    // An empty start directory leaves the dialog's usual starting folder.
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
}

HistoryWindow::HistoryWindow(HistoryModel& model, AppHistory* apps, QWidget* parent,
                             HouseholdModel* household)
    : QWidget(parent, Qt::Window), model_(model), apps_(apps), household_(household) {
    setObjectName("HistoryWindow");
    setWindowTitle("History");
    resize(900, 640);

    cbPeriod = named<QComboBox>("cbPeriod");
    auto* lblPeriod = named<QLabel>("lblPeriod", "&Period :");
    lblPeriod->setBuddy(cbPeriod);
    auto* top = new QHBoxLayout;
    top->addWidget(lblPeriod);
    top->addWidget(cbPeriod, 1);

    pcHistory = named<QTabWidget>("pcHistory");
    // Each page's view is set before buildPage. These three tabs are added first, so tab indices 0
    // to 2 are always the chart pages, which shownView relies on.
    charts_[0].view = HistoryView::Days;
    charts_[1].view = HistoryView::Hours;
    charts_[2].view = HistoryView::Periods;
    pcHistory->addTab(buildPage(charts_[0], "tabDays", "chvDaysBytes", "chvDaysTime"), "Days");
    pcHistory->addTab(buildPage(charts_[1], "tabHours", "chvHoursBytes", "chvHoursTime"),
                      "Hours of the day");
    pcHistory->addTab(buildPage(charts_[2], "tabPeriods", "chvPeriodsBytes", "chvPeriodsTime"),
                      "Periods");
    // The optional pages come after the three chart pages, Applications before Household.
    if (apps_ != nullptr) {
        pcHistory->addTab(buildApplicationsPage(), "Applications");
    }
    if (household_ != nullptr) {
        pcHistory->addTab(buildHouseholdPage(), "Household");
    }

    lblHistoryFigures = named<QLabel>("lblHistoryFigures");
    lblHistoryFigures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnSavePicture = named<QPushButton>("btnSavePicture", "Save p&icture...");
    btnSaveData = named<QPushButton>("btnSaveData", "Save &data...");
    btnHistoryClose = named<QPushButton>("btnHistoryClose", "&Close");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblHistoryFigures, 1);
    buttons->addWidget(btnSavePicture);
    buttons->addWidget(btnSaveData);
    buttons->addWidget(btnHistoryClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pcHistory, 1);
    layout->addLayout(buttons);

    // An index of -1, as sent when the box is emptied, is ignored. showPeriods blocks this signal
    // while it refills the box, so only a user's choice lands here.
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            model_.choosePeriod(static_cast<std::size_t>(index));
            showCharts();
        }
    });
    connect(btnSavePicture, &QPushButton::clicked, this, [this] { savePicture(); });
    connect(btnSaveData, &QPushButton::clicked, this, [this] { saveData(); });
    connect(btnHistoryClose, &QPushButton::clicked, this, &QWidget::close);
}

QWidget* HistoryWindow::buildPage(ViewCharts& charts, const char* pageName, const char* bytesName,
                                  const char* timeName) {
    auto* page = named<QWidget>(pageName);
    charts.bytes = named<QChartView>(bytesName);
    charts.time = named<QChartView>(timeName);
    for (QChartView* view : {charts.bytes, charts.time}) {
        view->setRenderHint(QPainter::Antialiasing);
    }
    auto* layout = new QVBoxLayout(page);
    // The bytes chart gets three parts of the page's height and the time chart two.
    layout->addWidget(charts.bytes, 3);
    layout->addWidget(charts.time, 2);
    return page;
}

QWidget* HistoryWindow::buildApplicationsPage() {
    tabApplications = named<QWidget>("tabApplications");
    cbApplicationsDay = named<QComboBox>("cbApplicationsDay");
    auto* lblDay = named<QLabel>("lblApplicationsDay", "&Day :");
    lblDay->setBuddy(cbApplicationsDay);
    chvApplications = named<QChartView>("chvApplications");
    chvApplications->setRenderHint(QPainter::Antialiasing);
    auto* top = new QHBoxLayout;
    top->addWidget(lblDay);
    top->addWidget(cbApplicationsDay, 1);
    auto* layout = new QVBoxLayout(tabApplications);
    layout->addLayout(top);
    layout->addWidget(chvApplications, 1);
    // A day choice only redraws the Applications chart; the other tabs keep the period's charts.
    connect(cbApplicationsDay, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            apps_->chooseDay(static_cast<std::size_t>(index));
            fillApplicationsChart();
        }
    });
    return tabApplications;
}

void HistoryWindow::showApplications() {
    // Without an Applications page the current tab is left unchanged.
    if (tabApplications != nullptr) {
        pcHistory->setCurrentWidget(tabApplications);
    }
}

bool HistoryWindow::applicationsShown() const {
    return tabApplications != nullptr && pcHistory->currentWidget() == tabApplications;
}

void HistoryWindow::showApplicationsOfPeriod() {
    if (tabApplications == nullptr) {
        return;
    }
    // The applications model follows the period chosen in the history model, or is cleared when
    // there is none.
    if (const PeriodHistory* period = model_.chosen()) {
        apps_->show(*period);
    } else {
        apps_->clear();
    }
    // Signals are blocked so refilling the day box does not call chooseDay for each item. The
    // chart is drawn explicitly after the refill.
    const QSignalBlocker quiet(cbApplicationsDay);
    cbApplicationsDay->clear();
    for (const std::string& choice : apps_->dayChoices()) {
        cbApplicationsDay->addItem(qs(choice));
    }
    cbApplicationsDay->setCurrentIndex(0);
    fillApplicationsChart();
}

// A horizontal bar per application, the first at the top: the axis counts from the bottom, so
// the bars go in from the last.
void HistoryWindow::fillApplicationsChart() {
    const std::vector<AppDayUsage>& bars = apps_->bars();
    // One scale serves both bar sets, so it comes from the largest of all the downloaded and
    // uploaded values.
    std::uint64_t highest = 0;
    for (const AppDayUsage& bar : bars) {
        highest = std::max({highest, bar.traffic.downloaded, bar.traffic.uploaded});
    }
    const ChartScale scale = byteScale(highest);
    QBarSet* downloaded = barSet("bsApplicationsDownloaded", "Downloaded");
    QBarSet* uploaded = barSet("bsApplicationsUploaded", "Uploaded");
    QStringList names;
    // Bars are appended in reverse. With applications A, B, C, the sets hold C, B, A, so A is
    // drawn at the top.
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        names << qs(bar->key.application);
        *downloaded << static_cast<double>(bar->traffic.downloaded) / scale.divisor;
        *uploaded << static_cast<double>(bar->traffic.uploaded) / scale.divisor;
    }
    // The count is captured at drawing time to turn the hovered category back into a bar index.
    // With 3 bars, hovering category 0 (C) gives 3 - 1 - 0 = 2, which is C's index in bars.
    const int count = static_cast<int>(bars.size());
    for (QBarSet* set : {downloaded, uploaded}) {
        connect(set, &QBarSet::hovered, this, [this, count](bool status, int index) {
            showApplicationFigures(status, count - 1 - index);
        });
    }
    auto* series = new QHorizontalBarSeries;
    series->append(downloaded);
    series->append(uploaded);
    // With no bars, the applications model's status text becomes the chart title.
    showBarChart(chvApplications, series,
                 bars.empty() ? qs(apps_->statusText()) : QStringLiteral("Bytes per application"),
                 names, Qt::AlignLeft, scale);
}

void HistoryWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // New charts follow the palette in showBarChart; this re-themes the charts that already exist
    // when the palette changes.
    if (event->type() == QEvent::PaletteChange) {
        for (QChartView* view : findChildren<QChartView*>()) {
            if (view->chart() != nullptr) {
                followPalette(*view->chart(), palette());
            }
        }
    }
}

void HistoryWindow::showApplicationFigures(bool hovered, int index) {
    // When the pointer leaves, the label falls back to the applications status text if there is
    // one, otherwise to the history model's status text.
    if (!hovered || index < 0) {
        lblHistoryFigures->setText(
            qs(apps_->statusText().empty() ? model_.statusText() : apps_->statusText()));
        QToolTip::hideText();
        return;
    }
    const QString text = qs(apps_->figuresText(static_cast<std::size_t>(index)));
    lblHistoryFigures->setText(text);
    QToolTip::showText(QCursor::pos(), text, this);
}

void HistoryWindow::open(const ProfileLocation& location) {
    // The history model reads first, then the periods and charts are redrawn, then the household
    // is re-read for the same location. openFiles does not touch the household.
    model_.open(location);
    showPeriods();
    fillHouseholdChart(&location);
}

QWidget* HistoryWindow::buildHouseholdPage() {
    tabHousehold = named<QWidget>("tabHousehold");
    chvHousehold = named<QChartView>("chvHousehold");
    chvHousehold->setRenderHint(QPainter::Antialiasing);
    lblHouseholdStatus = named<QLabel>("lblHouseholdStatus");
    lblHouseholdStatus->setWordWrap(true);
    lblHouseholdStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(tabHousehold);
    layout->addWidget(chvHousehold, 1);
    layout->addWidget(lblHouseholdStatus);
    return tabHousehold;
}

void HistoryWindow::showHousehold() {
    if (tabHousehold != nullptr) {
        pcHistory->setCurrentWidget(tabHousehold);
    }
}

// A bar per day, the machines stacked in it: this machine first, then the others as read.
void HistoryWindow::fillHouseholdChart(const ProfileLocation* location) {
    // Without a household model there is no Household page, so there is nothing to fill.
    if (household_ == nullptr) {
        return;
    }
    // A null location skips reading and charts the household model's current days.
    if (location != nullptr) {
        household_->readNow(*location);
    }
    // The days are kept in a member because the hover handler must describe the same days the
    // chart was built from.
    householdDays_ = household_->days();
    std::uint64_t highest = 0;
    QStringList labels;
    for (std::size_t d = 0; d < householdDays_.days.size(); ++d) {
        // The bars are stacked, so the scale comes from the largest day total over all machines.
        // For example, machines with 3 GB and 2 GB on one day give a 5 GB bar.
        highest = std::max(highest, householdDays_.dayTotal(d).bytes());
        labels << qs(dayText(householdDays_.days[d])).mid(5);
    }
    const ChartScale scale = byteScale(highest);
    auto* series = new QStackedBarSeries;
    // One bar set per machine, named bsHousehold0, bsHousehold1 and so on, holding use[d][m] for
    // each day d.
    for (std::size_t m = 0; m < householdDays_.machines.size(); ++m) {
        auto* set = new QBarSet(qs(householdDays_.machines[m]));
        set->setObjectName(QString("bsHousehold%1").arg(m));
        for (std::size_t d = 0; d < householdDays_.days.size(); ++d) {
            *set << static_cast<double>(householdDays_.use[d][m].bytes()) / scale.divisor;
        }
        connect(set, &QBarSet::hovered, this, [this, m](bool status, int index) {
            showHouseholdFigures(status, index, static_cast<int>(m));
        });
        series->append(set);
    }
    showBarChart(chvHousehold, series, "Bytes per day and machine", labels, Qt::AlignBottom, scale);
    lblHouseholdStatus->setText(qs(household_->statusText()));
}

void HistoryWindow::showHouseholdFigures(bool hovered, int day, int machine) {
    // The hovered index is the day's category; the machine comes from the set that was hovered.
    if (!hovered || day < 0) {
        lblHistoryFigures->setText(qs(model_.statusText()));
        QToolTip::hideText();
        return;
    }
    const QString text = qs(household_->figuresText(householdDays_, static_cast<std::size_t>(day),
                                                    static_cast<std::size_t>(machine)));
    lblHistoryFigures->setText(text);
    QToolTip::showText(QCursor::pos(), text, this);
}

void HistoryWindow::openFiles(std::vector<HistoryFile> files) {
    model_.openFiles(std::move(files));
    showPeriods();
}

void HistoryWindow::showPeriods() {
    {
        const QSignalBlocker quiet(cbPeriod);
        cbPeriod->clear();
        for (const std::string& choice : model_.periodChoices()) {
            cbPeriod->addItem(qs(choice));
        }
        cbPeriod->setCurrentIndex(static_cast<int>(model_.chosenPeriod()));
    }
    showCharts();
}

void HistoryWindow::showCharts() {
    // All three views are redrawn, whichever tab is shown, followed by the Applications page.
    for (const ViewCharts& charts : charts_) {
        fillCharts(charts);
    }
    showApplicationsOfPeriod();
    lblHistoryFigures->setText(qs(model_.statusText()));
    // Saving is enabled only while at least one period is loaded.
    const bool any = !model_.periods().empty();
    btnSavePicture->setEnabled(any);
    btnSaveData->setEnabled(any);
}

void HistoryWindow::fillCharts(const ViewCharts& charts) {
    const std::vector<HistoryBar> bars = model_.bars(charts.view);
    std::uint64_t highestBytes = 0;
    std::int64_t highestTime = 0;
    QStringList labels;
    for (const HistoryBar& bar : bars) {
        // The byte scale covers both directions together; online time gets its own scale in
        // seconds.
        highestBytes = std::max({highestBytes, bar.usage.downloaded, bar.usage.uploaded});
        highestTime = std::max(highestTime, bar.usage.seconds);
        labels << axisLabel(charts.view, bar);
    }
    const ChartScale bytes = byteScale(highestBytes);
    const ChartScale time = timeScale(highestTime);

    QBarSet* downloaded = barSet("bsDownloaded", "Downloaded");
    QBarSet* uploaded = barSet("bsUploaded", "Uploaded");
    QBarSet* online = barSet("bsOnline", "Online");
    for (const HistoryBar& bar : bars) {
        *downloaded << static_cast<double>(bar.usage.downloaded) / bytes.divisor;
        *uploaded << static_cast<double>(bar.usage.uploaded) / bytes.divisor;
        *online << static_cast<double>(bar.usage.seconds) / time.divisor;
    }
    // The view is captured by value so that each chart's hover handler asks the model about its
    // own view.
    const HistoryView view = charts.view;
    for (QBarSet* set : {downloaded, uploaded, online}) {
        connect(set, &QBarSet::hovered, this,
                [this, view](bool status, int index) { showFigures(view, status, index); });
    }

    // The chart takes each series it is given, and the series take their sets.
    const auto seriesOf = [](std::initializer_list<QBarSet*> sets) {
        auto* series = new QBarSeries;
        for (QBarSet* set : sets) {
            series->append(set);
        }
        return series;
    };
    const QString title = QString::fromLatin1(titleOf(view));
    showBarChart(charts.bytes, seriesOf({downloaded, uploaded}), "Bytes " + title, labels,
                 Qt::AlignBottom, bytes);
    showBarChart(charts.time, seriesOf({online}), "Online time " + title, labels, Qt::AlignBottom,
                 time);
}

void HistoryWindow::showFigures(HistoryView view, bool hovered, int index) {
    if (!hovered || index < 0) {
        lblHistoryFigures->setText(qs(model_.statusText()));
        QToolTip::hideText();
        return;
    }
    const QString text = qs(model_.figuresText(view, static_cast<std::size_t>(index)));
    lblHistoryFigures->setText(text);
    QToolTip::showText(QCursor::pos(), text, this);
}

HistoryView HistoryWindow::shownView() const {
    // A current index of -1 counts as 0. The Applications and Household tabs, at index 3 or above,
    // fall to the last chart, Periods.
    const auto index = static_cast<std::size_t>(std::max(0, pcHistory->currentIndex()));
    return charts_[std::min(index, charts_.size() - 1)].view;
}

void HistoryWindow::savePicture() {
    // An empty path means the user cancelled, and nothing is written.
    const QString path = chooseSaveFile(this, "Save picture", "PNG pictures (*.png)");
    if (path.isEmpty()) {
        return;
    }
    // Takes an image of whatever tab is current, its box and status text included. The outcome
    // appears in the figures label.
    const QPixmap picture = pcHistory->currentWidget()->grab();
    lblHistoryFigures->setText(picture.save(path, "PNG") ? "Saved " + path
                                                         : "Could not save " + path + ".");
}

void HistoryWindow::saveData() {
    const QString path = chooseSaveFile(this, "Save data", "CSV files (*.csv)");
    if (path.isEmpty()) {
        return;
    }
    const bool householdShown =
        tabHousehold != nullptr && pcHistory->currentWidget() == tabHousehold;
    // The Household tab takes priority, then Applications, otherwise the chart view of the current
    // tab.
    const std::string csv = householdShown        ? householdCsv(householdDays_)
                            : applicationsShown() ? apps_->csv()
                                                  : model_.csv(shownView());
    // A short write counts as failure and stops before commit. Without commit, QSaveFile discards
    // its temporary file, so an existing file at the path is left as it was.
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.write(csv.data(), static_cast<qint64>(csv.size())) ==
                           static_cast<qint64>(csv.size()) &&
                       file.commit();
    lblHistoryFigures->setText(saved ? "Saved " + path
                                     : "Could not save " + path + ": " + file.errorString());
}

}  // namespace kestro::ui
