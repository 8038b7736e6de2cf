#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "core/settings/program_title.h"
#include "core/windows/main_menus.h"
#include "ui/app_usage_group.h"
#include "ui/calculation_tab.h"
#include "ui/caps_group.h"
#include "ui/export_group.h"
#include "ui/history_window.h"
#include "ui/household_group.h"
#include "ui/own_background.h"
#include "ui/steady_label_slot.h"
#include "ui/tray_icon_images.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

constexpr int kTickMs = 1000;
constexpr int kAutoPlusMs = 200;

void setText(QLineEdit* field, const std::string& text) {
    const QString value = qs(text);
    if (field->text() != value) {
        field->setText(value);
    }
}

void setText(QLabel* label, const std::string& text) {
    const QString value = qs(text);
    if (label->text() != value) {
        label->setText(value);
    }
}

void showRadio(QRadioButton* widget, const RadioButton& model) {
    widget->setText(qs(model.caption));
    widget->setVisible(model.visible);
    widget->setChecked(model.checked);
}

// The item opens a submenu: some item of the table names it as its parent.
template <class Table>
bool hasChildren(const Table& table, std::string_view name) {
    return std::any_of(table.begin(), table.end(),
                       [&](const MenuItem& item) { return item.parent == name; });
}

}  // namespace

MainWindow::MainWindow(ProgramModel& program, bool trayAvailable, WidgetBuild build)
    : program_(program), trayAvailable_(trayAvailable) {
    setObjectName("MainWindow");
    setWindowTitle(qs(kProgramCaption));
    // The system menu and a minimize box; no Close: the program is left through its menus.
    // Without a notification area there is no tray menu to leave it by, so the window gets
    // its close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   (trayAvailable_ ? Qt::WindowFlags() : Qt::WindowCloseButtonHint));
    program_.mainWindow().setTrayHostAvailable(trayAvailable_);
    for (int i = 0; i < static_cast<int>(ilOnlineMin.size()); ++i) {
        ilOnlineMin[static_cast<std::size_t>(i)] = trayIcon(i);
    }
    setWindowIcon(ilOnlineMin[0]);
    buildTrayMenu();
    buildTimers();
    if (build == WidgetBuild::Now) {
        buildWidgets();
    } else {
        // Until the window is built, the folder whose files the summary tab is to list waits.
        program_.setFileListRefresher(
            [this](const std::string& folder) { pendingFileListFolder_ = folder; });
    }
}

// The tabs, the menu bar and their wiring: most of what the window costs to start and to keep,
// fonts and icons included, which a program living in the tray may never need.
void MainWindow::buildWidgets() {
    if (pageTabs != nullptr) {
        return;
    }
    pageTabs = named<QTabWidget>("PageControl1");
    QWidget* tabMain = buildMainTab();
    QWidget* tabCalculation = named<QWidget>("tabCalculation");
    auto* calculation = new CalculationTab(program_, tabCalculation);  // owned by its page
    if (pendingFileListFolder_) {
        calculation->rebuild(*pendingFileListFolder_);
        pendingFileListFolder_.reset();
    }
    QWidget* tabSettings = buildSettingsTab();
    QWidget* tabAlert = buildAlertTab();
    QWidget* tabSettings2 = buildSettings2Tab();
    pageTabs->addTab(tabMain, "Main");
    pageTabs->addTab(tabCalculation, "Calculation");
    pageTabs->addTab(tabSettings, "Settings");
    pageTabs->addTab(tabAlert, "Alert");
    pageTabs->addTab(tabSettings2, "Settings 2");
    pageTabs->setTabVisible(pageTabs->indexOf(tabAlert), false);
    pageTabs->setTabVisible(pageTabs->indexOf(tabSettings2), false);
    pageTabs->setCurrentWidget(tabMain);
    setCentralWidget(pageTabs);
    pageTabs->installEventFilter(this);
    cacheLiveFieldPanels();
    connect(pageTabs, &QTabWidget::currentChanged, this, [this] { settleLiveFieldsSoon(); });
    buildMenuBar();
    connectSettings();
    connectAdapters();
    connect(btnCreateModify, &QPushButton::clicked, this,
            [this] { handle([this] { openProfileDialog(); }); });
    // An edited cap or threshold shows at once.
    connect(gbCapSettings, &CapSettingsGroup::edited, this, [this] { handle([] {}); });
}

void MainWindow::openProfileDialog() {
    ProfileDialog dialog(program_.profileDialog(), this, chooseProfileFile);
    dialog.exec();
}

template <class Handler>
void MainWindow::handle(Handler&& handler) {
    if (ended_) {
        return;
    }
    std::invoke(std::forward<Handler>(handler));
    endIfRequested();
    refresh();
}

// Names the item and wires it to its command.
void MainWindow::wireMenuItem(QAction* action, const MenuItem& item) {
    action->setObjectName(qs(item.name));
    if (item.command != MenuCommand::None) {
        connect(action, &QAction::triggered, this,
                [this, command = item.command] { handle([=, this] { run(command); }); });
    }
}

void MainWindow::run(MenuCommand command) {
    MainWindowModel& m = program_.mainWindow();
    switch (command) {
        case MenuCommand::None:
            return;
        case MenuCommand::Close:
            storePosition();
            m.closeFromMenu();
            return;
        case MenuCommand::DialFromMenu:
            m.dialFromMenu();
            emit dialWindowRequested();
            return;
        case MenuCommand::DialFromTray:
            m.dialFromTray();
            emit dialWindowRequested();
            return;
        case MenuCommand::Open:
            m.openFromTray();
            return;
        case MenuCommand::History:
            showHistory();
            return;
        case MenuCommand::Applications:
            showHistory();
            historyWindow_->showApplications();
            return;
        case MenuCommand::ToggleDisabled:
            m.toggleDisabledFromMenu();
            return;
        case MenuCommand::Remove:
            m.removeFromTray();
            return;
        case MenuCommand::About:
            emit aboutRequested();
            return;
        case MenuCommand::Help:
            emit openHelp();
            return;
        case MenuCommand::HomePage:
            emit openHomePage();
            return;
    }
}

void MainWindow::buildMenuBar() {
    std::map<std::string_view, QMenu*> submenus;
    for (const MenuItem& item : kMainMenu) {
        QMenu* parent = item.parent.empty() ? nullptr : submenus.at(item.parent);
        if (hasChildren(kMainMenu, item.name)) {
            submenus[item.name] = menuBar()->addMenu(qs(item.caption));
            submenus[item.name]->setObjectName(qs(item.name));
        } else if (item.caption == "-") {
            wireMenuItem(parent->addSeparator(), item);
        } else {
            wireMenuItem(parent ? parent->addAction(qs(item.caption))
                                : menuBar()->addAction(qs(item.caption)),
                         item);
        }
    }
}

void MainWindow::buildTrayMenu() {
    trayMenu = named<QMenu>("PopupMenu1", this);
    for (const MenuItem& item : kTrayMenu) {
        wireMenuItem(
            item.caption == "-" ? trayMenu->addSeparator() : trayMenu->addAction(qs(item.caption)),
            item);
    }
    // While the menu shows, the tick runs every second as with a window shown.
    for (auto [signal, shown] :
         {std::pair{&QMenu::aboutToShow, true}, {&QMenu::aboutToHide, false}}) {
        connect(trayMenu, signal, this, [this, shown] {
            menuShown_ = shown;
            if (!ended_) {
                paceTicks();
            }
        });
    }
    mnuDisabled = findChild<QAction*>("mnuDisabled");
    mnuDisabled->setCheckable(true);
    mnuDisconnect = named<QAction>("mnuDisconnect", this);
    connect(mnuDisconnect, &QAction::triggered, this,
            [this] { handle([this] { program_.dialup().disconnectFromTray(); }); });

    TrayIcon = named<QSystemTrayIcon>("TrayIcon", this);
    TrayIcon->setContextMenu(trayMenu);  // right click
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger && openOnTrayActivation_) {
                    handle([this] { program_.mainWindow().openFromTray(); });
                }
            });
}

void MainWindow::showHistory() {
    if (historyWindow_ == nullptr) {
        historyWindow_ = new HistoryWindow(program_.history(), program_.appHistory(), this,
                                           &program_.household());
    }
    historyWindow_->open(program_.mainWindow().profile());
    historyWindow_->show();
    historyWindow_->raise();
    historyWindow_->activateWindow();
}

void MainWindow::buildTimers() {
    auto every = [this](const char* name, int ms, std::function<void()> tick) {
        auto* timer = named<QTimer>(name, this);
        timer->setInterval(ms);
        connect(timer, &QTimer::timeout, this, [this, tick = std::move(tick)] { handle(tick); });
        return timer;
    };
    MainTimer = every("MainTimer", kTickMs, [this] {
        if (program_.mainWindow().tickEnabled()) {
            program_.tick();
        }
    });
    tmAutoPlusTime = every("tmAutoPlusTime", kAutoPlusMs, [this] {
        if (program_.tracking().autoMinuteEnabled()) {
            program_.autoMinuteTick();
        }
    });
}

void MainWindow::connectSettings() {
    MainWindowModel& m = program_.mainWindow();
    auto bind = [this](QAbstractButton* widget, std::function<void(bool)> change) {
        connect(widget, &QAbstractButton::clicked, this,
                [this, change = std::move(change)](bool on) { handle([&] { change(on); }); });
    };
    bind(btnDisabled, [&m](bool) { m.toggleDisabled(); });
    bind(btnResetData, [this](bool) { program_.resetSpan(); });
    bind(testOnlineButton, [this](bool) { program_.toggleTestOnline(); });
    bind(advanceMinuteButton, [this](bool) { program_.advanceLastMinute(); });
    bind(autoMinuteButton, [this](bool) { program_.toggleAutoMinute(); });
    bind(chkRunMe, [&m](bool on) { m.setRunAtStartup(on); });
    bind(chkInTray, [&m](bool on) { m.setShowInTray(on); });
    bind(chkSixtyMinsToAlert, [&m](bool on) { m.alerts().setAlertEveryHour(on); });
    bind(chkAutoClose_60MinsForm, [&m](bool on) { m.alerts().setAutoCloseAlert(on); });
    bind(chkAlertNoSound, [&m](bool on) { m.alerts().setSilentAlert(on); });
    bind(chkAfterDisconnection, [&m](bool on) { m.alerts().setAlertAfterDisconnection(on); });
    bind(chkDesktopNotifications, [&m](bool on) { m.alerts().setDesktopNotifications(on); });
    bind(chkTunnelInterfaces, [this](bool on) { program_.adapters().setCountTunnels(on); });
    bind(chkKeepAlertSet, [&m](bool on) {
        m.alerts().setKeepTimedAlert(on);
        m.alerts().saveKeepTimedAlert();
    });
    connect(cbAlertPos, &QComboBox::activated, this,
            [this, &m](int item) { handle([&] { m.alerts().choosePosition(item); }); });
    connect(seAlertMin, &QSpinBox::valueChanged, this,
            [this, &m](int minutes) { handle([&] { m.alerts().setTimedAlertMinutes(minutes); }); });
    connect(edBasicFee, &QLineEdit::textEdited, this,
            [&m](const QString& text) { m.editBasicFee(text.toStdString()); });
    connect(edAMinFee, &QLineEdit::textEdited, this,
            [&m](const QString& text) { m.editMinuteFee(text.toStdString()); });
    edBasicFee->installEventFilter(this);
    edAMinFee->installEventFilter(this);
}

void MainWindow::connectAdapters() {
    AdapterSelection& s = program_.adapters();
    connect(lstAdapters, &QListWidget::itemChanged, this, [this, &s](QListWidgetItem* item) {
        handle([&] {
            s.setTicked(static_cast<std::size_t>(lstAdapters->row(item)),
                        item->checkState() == Qt::Checked);
        });
    });
    const std::pair<QRadioButton*, WatchMode> radios[] = {
        {rbRAS, WatchMode::Dialup}, {rbAll, WatchMode::All}, {rbFromList, WatchMode::FromList}};
    for (const auto& [widget, button] : radios) {
        connect(widget, &QRadioButton::clicked, this,
                [this, &s, b = button] { handle([&] { s.chooseButton(b); }); });
    }
    connect(btnAdaptersApply, &QPushButton::clicked, this,
            [this, &s] { handle([&] { s.apply(); }); });
    connect(btnAdaptersRefresh, &QPushButton::clicked, this,
            [this, &s] { handle([&] { s.refresh(); }); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && !placedOnScreen_ &&
        windowHandle()->isExposed()) {
        placedOnScreen_ = true;
        windowHandle()->removeEventFilter(this);
        placeFrame();
    }
    // A text that changes its length every second (the status line's dots) asks every layout
    // up to the tab widget to be done again, and the tab widget then repaints all of itself,
    // which the raster engine spreads over the GUI thread pool. While its tabs keep their size
    // and its pages still fit in it, its layout would come out the same: it is left as it is.
    if (watched == pageTabs && event->type() == QEvent::LayoutRequest && pageTabs->isVisible()) {
        const QSize tabs = pageTabs->tabBar()->sizeHint();
        const QSize least = pageTabs->minimumSizeHint();
        if (tabs == laidOutTabsHint_ && least.width() <= pageTabs->width() &&
            least.height() <= pageTabs->height()) {
            return true;
        }
        laidOutTabsHint_ = tabs;
    }
    if ((watched == edBasicFee || watched == edAMinFee) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->key() == Qt::Key_Backspace ? QString("\b") : key->text();
        if (text.size() == 1) {
            // A character outside ASCII is none of the keys taken: it is dropped with a beep.
            const char typed = text[0].unicode() < 128 ? static_cast<char>(text[0].unicode()) : 0;
            return !program_.mainWindow().acceptFeeKey(typed);
        }
    }
    if (watched == cbAlertPos && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !cbAlertPos->currentText().isEmpty()) {
            handle([this] { program_.mainWindow().alerts().positionEntered(); });
            return true;  // the key is swallowed
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::start() {
    // A log-off asks the session's programs to save first and may still be cancelled; the
    // session ends for this program when the application is told to quit.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { saveForSessionEnd(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { sessionEnding(true); });
    placeFrame();
    refreshWidgets();  // the window starts with its fields right, shown or not
    refresh();
}

// A hidden window's widgets are left as they are, most of the day in the tray; they are
// brought up to date the moment the window is shown (showEvent), so what the user sees is the
// models' state, not the state at the last tick before it was hidden.
void MainWindow::refresh() {
    if (ended_ || isVisible()) {
        refreshWidgets();
    } else {
        widgetsStale_ = true;
    }
    if (ended_) {
        return;
    }
    paceTicks();
    // The test controls' automatic minute runs only while it is switched on.
    if (tmAutoPlusTime->isActive() != program_.tracking().autoMinuteEnabled()) {
        program_.tracking().autoMinuteEnabled() ? tmAutoPlusTime->start() : tmAutoPlusTime->stop();
    }
    refreshTray();
    refreshWindow();
    emit refreshed();
}

void MainWindow::setVisible(bool visible) {
    if (visible) {
        buildWidgets();  // filled before the window takes its size from them
        if (widgetsStale_) {
            refreshWidgets();
        }
    }
    QMainWindow::setVisible(visible);
    if (MainTimer != nullptr && !ended_) {
        paceTicks();
    }
}

void MainWindow::tickOnNotices(bool on) {
    tickOnNotices_ = on;
    if (!ended_) {
        paceTicks();
    }
}

bool MainWindow::ticksEverySecond() const {
    return !tickOnNotices_ || isVisible() || menuShown_ || program_.dialup().controls().showing;
}

void MainWindow::networkChanged() {
    if (ended_ || noticeQueued_ || ticksEverySecond()) {
        return;
    }
    noticeQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        noticeQueued_ = false;
        handle([this] {
            if (program_.mainWindow().tickEnabled()) {
                program_.tick();
            }
        });
    });
}

// Every second while a window or the menu shows, as the clock on it runs; else a single shot
// just past the second the tracking next needs, on the clock's own seconds.
void MainWindow::paceTicks() {
    if (!program_.mainWindow().tickEnabled()) {
        MainTimer->stop();
        return;
    }
    if (ticksEverySecond()) {
        if (!MainTimer->isActive() || MainTimer->isSingleShot()) {
            MainTimer->setSingleShot(false);
            MainTimer->setTimerType(Qt::CoarseTimer);
            MainTimer->start(kTickMs);
        }
        return;
    }
    constexpr int kPastTheSecondMs = 20;
    MainTimer->setSingleShot(true);
    MainTimer->setTimerType(Qt::PreciseTimer);
    MainTimer->start(program_.secondsUntilNextTick() * kTickMs - QTime::currentTime().msec() +
                     kPastTheSecondMs);
}

void MainWindow::refreshWidgets() {
    if (pageTabs == nullptr) {
        widgetsStale_ = true;  // built and brought up to date when first shown
        return;
    }
    widgetsStale_ = false;
    refreshStatus();
    refreshOptions();
    refreshAdapters();
    refreshCaps();
}

void MainWindow::showEvent(QShowEvent* event) {
    if (widgetsStale_) {
        refreshWidgets();
    }
    if (!placedOnScreen_ && windowHandle() != nullptr) {
        windowHandle()->installEventFilter(this);  // till the frame is known: see placeFrame()
    }
    QMainWindow::showEvent(event);
    settleLiveFieldsSoon();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange && pageTabs != nullptr) {
        cacheLiveFieldPanels();
    }
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        liveFieldsSettled_ = false;
        settleLiveFieldsSoon();
    }
    QMainWindow::changeEvent(event);
}

// After the events of now, when the window has its layout and its look.
void MainWindow::settleLiveFieldsSoon() {
    if (!liveFieldsSettled_ && pageTabs != nullptr) {
        QTimer::singleShot(0, this, &MainWindow::settleLiveFields);
    }
}

void MainWindow::cacheLiveFieldPanels() {
    auto* style = new FramePanelCache;
    style->setParent(this);
    for (QLineEdit* field : {edElapsed, edReceived, edSent}) {
        field->setStyle(style);
    }
    delete std::exchange(liveFieldStyle_, style);
}

void MainWindow::settleLiveFields() {
    if (liveFieldsSettled_ || pageTabs == nullptr || !edElapsed->isVisible()) {
        return;  // not on screen: settled when the Main page is
    }
    paintOwnBackgrounds(*pageTabs,
                        {edElapsed, edReceived, edSent, lblOnlineStatus->parentWidget()});
    liveFieldsSettled_ = true;
}

void MainWindow::refreshStatus() {
    const TrackingView& d = program_.tracking().view();
    setText(lblOnlineStatus, d.onlineStatus);
    onlineStatusSlot_->fit();
    setText(lblStatusBar, d.statusLine);
    setText(lblDayPeriod, d.periodLine);
    setText(edStartTime, d.startTime);
    setText(edEndTime, d.endTime);
    setText(edElapsed, d.elapsed);
    setText(edAdapter, d.adapter);
    setText(edReceived, d.downloaded);
    setText(edSent, d.uploaded);
    setText(edIP, d.ipAddresses);
    setText(lblSpendingHour, d.spentHours);
    lblSpendingHour->setVisible(d.spentHoursVisible);
    imgScale->setVisible(d.minuteScaleVisible);
    imgPointer->setVisible(d.minutePointerVisible);
    imgPointer->move(d.minutePointerLeft, imgPointer->y());
    setText(lblTest_CurMin, d.debugMinute);
    setText(lblTest_UsedTimeNPrevMin, d.debugMinutesCounted);
    setText(lblTest_FilePointer, d.debugNextRecord);
    btnDisabled->setChecked(program_.mainWindow().disabled());
}

void MainWindow::refreshOptions() {
    const MainWindowModel& m = program_.mainWindow();
    chkRunMe->setChecked(m.runsAtStartup());
    chkInTray->setChecked(m.showsInTray());
    chkSixtyMinsToAlert->setChecked(m.alerts().alertEveryHour());
    chkAutoClose_60MinsForm->setChecked(m.alerts().autoCloseAlert());
    chkAlertNoSound->setChecked(m.alerts().silentAlert());
    chkAfterDisconnection->setChecked(m.alerts().alertAfterDisconnection());
    chkDesktopNotifications->setChecked(m.alerts().desktopNotifications());
    gbAppUsage->showOption();
    gbExport->showOption();
    gbHousehold->showFolders();
    chkKeepAlertSet->setChecked(m.alerts().keepTimedAlert());
    cbAlertPos->setCurrentIndex(m.alerts().position().value_or(-1));
    if (seAlertMin->value() != m.alerts().timedAlertMinutes()) {  // a spin box repaints on any set
        const QSignalBlocker quiet(seAlertMin);
        seAlertMin->setValue(m.alerts().timedAlertMinutes());
    }
    setText(lblAlertStatus, m.alerts().timedAlertStatus());
    setText(edBasicFee, m.basicFee());
    setText(edAMinFee, m.minuteFee());
    chkAlwaysRecord->setChecked(program_.adapters().alwaysRecord());
}

void MainWindow::refreshAdapters() {
    const AdapterSelection& s = program_.adapters();
    const std::vector<CheckListItem>& items = s.adapterItems();
    const QSignalBlocker quiet(lstAdapters);
    while (lstAdapters->count() > static_cast<int>(items.size())) {
        delete lstAdapters->takeItem(lstAdapters->count() - 1);
    }
    while (lstAdapters->count() < static_cast<int>(items.size())) {
        auto* item = new QListWidgetItem(lstAdapters);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        QListWidgetItem* item = lstAdapters->item(static_cast<int>(i));
        item->setText(qs(items[i].text));
        item->setCheckState(items[i].checked ? Qt::Checked : Qt::Unchecked);
    }
    showRadio(rbRAS, s.dialupButton());
    showRadio(rbAll, s.allButton());
    showRadio(rbFromList, s.fromListButton());
    chkTunnelInterfaces->setChecked(s.countsTunnels());
}

void MainWindow::refreshTray() {
    const auto& t = program_.mainWindow().tray();
    mnuDisabled->setChecked(program_.mainWindow().disabledMenuChecked());
    if (program_.trayMenu().hasDisconnectItem()) {
        mnuDisconnect->setText(qs(program_.trayMenu().captions().back()));
        if (!trayMenu->actions().contains(mnuDisconnect)) {
            trayMenu->addAction(mnuDisconnect);
        }
    } else {
        trayMenu->removeAction(mnuDisconnect);
    }
    const bool show = t.active && trayAvailable_;
    if (show && shownPicture_ != t.picture) {
        const int index = t.picture >= 0 && t.picture < static_cast<int>(ilOnlineMin.size())
                              ? t.picture
                              : TrayPicture::Offline;
        TrayIcon->setIcon(ilOnlineMin[static_cast<std::size_t>(index)]);
        shownPicture_ = t.picture;
    }
    // Set only when it changes: every hint set is sent to the panel.
    if (const QString hint = qs(program_.caps().trayHint(t.hint)); TrayIcon->toolTip() != hint) {
        TrayIcon->setToolTip(hint);
    }
    if (TrayIcon->isVisible() != show) {
        TrayIcon->setVisible(show);
    }
}

void MainWindow::refreshCaps() {
    gbCaps->showCaps(program_.caps().view());
    gbCaps->showMetered(program_.metered());
    gbCapSettings->showSettings();
}

void MainWindow::refreshWindow() {
    const WindowState& w = program_.mainWindow().window();
    const bool show = w.visible || !trayAvailable_;
    if (show != isVisible()) {
        setVisible(show);
    }
    if (show && w.minimized != isMinimized()) {
        setWindowState(w.minimized ? (windowState() | Qt::WindowMinimized)
                                   : (windowState() & ~Qt::WindowMinimized));
    }
    if (show && w.focusRequested) {
        raise();
        activateWindow();
        program_.mainWindow().focusTaken();
    }
}

// The stored place is the frame's, title bar included. Until the window is first on the screen,
// the frame a window manager puts around it is not known and the place goes to the window's
// inside: the title bar would lie above the screen's edge, and come one bar higher at every
// start. Placed again once it is shown, the frame goes there.
void MainWindow::placeFrame() {
    const auto& place = program_.mainWindow().window();
    if (pos() != QPoint(place.left, place.top)) {
        move(place.left, place.top);
    }
}

void MainWindow::storePosition() {
    program_.mainWindow().windowMoved(y(), x());
}

void MainWindow::endIfRequested() {
    if (ended_ || !program_.mainWindow().end().requested) {
        return;
    }
    ended_ = true;
    program_.saveBeforeEnd();
    for (QTimer* timer : {MainTimer, tmAutoPlusTime}) {
        timer->stop();
    }
    TrayIcon->hide();
    hide();
    emit programEnded();
}

void MainWindow::saveForSessionEnd() {
    handle([this] { program_.saveRunningSpanNow(); });
}

void MainWindow::sessionEnding(bool ending) {
    handle([&] { program_.mainWindow().sessionEnding(ending); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!ended_) {
        handle([this] { program_.mainWindow().closeRequested(); });
    }
    if (ended_) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace kestro::ui
