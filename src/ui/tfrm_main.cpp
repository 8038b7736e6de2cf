/*
 * Builds the main window's tabs, menus, tray icon and timers, and sends every click, menu command
 * and timer tick through handle. handle runs the model call, checks whether the model asked the
 * program to end, then refresh copies the model's state into every control. The model holds the
 * state: widgets send changes in and are overwritten from it. Once the end has run, handle ignores
 * further events and the timers stay stopped.
 */
#include "ui/tfrm_main.h"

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
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>

#include "core/settings/main_menus.h"
#include "core/settings/program_title.h"
#include "ui/calculation_tab.h"
#include "ui/tray_pictures.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

// MainTimer ticks once a second, tmAutoPlusTime five times a second.
constexpr int kTickMs = 1000;
constexpr int kAutoPlusMs = 200;

// Writes only a changed text: refresh runs after every event and tick, and QLineEdit::setText
// moves the cursor to the end, so rewriting the same fee text would move the cursor while the user
// types.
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

// setChecked does not emit clicked, the only signal connected, so copying the model's state back
// never calls the model.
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

// Tabs come first, then pictures, menus and timers; the connect steps come last so that the
// controls they attach to already exist.
TfrmMain::TfrmMain(ProgramModel& program, bool trayAvailable)
    : program_(program), trayAvailable_(trayAvailable) {
    setObjectName("TfrmMain");
    setWindowTitle(qs(kProgramCaption));
    // The system menu and a minimize box; no Close: the program is left through its menus.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    PageControl1 = named<QTabWidget>("PageControl1");
    tabMain = buildMainTab();
    tabCalculation = named<QWidget>("tabCalculation");
    calculation = new CalculationTab(program_, tabCalculation);
    tabSettings = buildSettingsTab();
    tabAlert = buildAlertTab();
    tabSettings2 = buildSettings2Tab();
    PageControl1->addTab(tabMain, "Main");
    PageControl1->addTab(tabCalculation, "Calculation");
    PageControl1->addTab(tabSettings, "Settings");
    PageControl1->addTab(tabAlert, "Alert");
    PageControl1->addTab(tabSettings2, "Settings 2");
    // The Alert and Settings 2 pages are built and added but kept out of the tab bar.
    PageControl1->setTabVisible(PageControl1->indexOf(tabAlert), false);
    PageControl1->setTabVisible(PageControl1->indexOf(tabSettings2), false);
    PageControl1->setCurrentWidget(tabMain);
    setCentralWidget(PageControl1);
    // Slot i holds the picture for index i, so refreshTray looks a tray picture up by its number;
    // slot 0 also becomes the window icon.
    for (int i = 0; i < static_cast<int>(ilOnlineMin.size()); ++i) {
        ilOnlineMin[static_cast<std::size_t>(i)] = drawTrayPicture(i);
    }
    setWindowIcon(QIcon(ilOnlineMin[0]));
    buildMenus();
    buildTimers();
    connectSettings();
    connectAdapters();
    connect(btnCreateModify, &QPushButton::clicked, this,
            [this] { handle([this] { btnCreateModifyClick(); }); });
}

// The dialog lives for this click only: exec blocks until it closes, and handle's refresh
// afterwards shows what it changed.
void TfrmMain::btnCreateModifyClick() {
    TProfile dialog(program_.profileDialog, this, chooseProfileFile);
    dialog.exec();
}

// The end is checked before refresh, so an event that ends the program gets a refresh that stops
// after the status, options and adapters and never shows the window or tray again.
template <class Handler>
void TfrmMain::handle(Handler&& handler) {
    if (ended_) {
        return;
    }
    std::invoke(std::forward<Handler>(handler));
    endIfRequested();
    refresh();
}

void TfrmMain::buildMenus() {
    // Menu and tray items whose names are missing here get no handler. mmClose writes the window
    // position into the model before the model handles the close.
    const std::map<std::string_view, std::function<void()>> commands{
        {"mmClose",
         [this] {
             storePosition();
             program_.main.mmCloseClick();
         }},
        {"mmDial",
         [this] {
             program_.main.mmDialClick();
             emit dialWindowRequested();
         }},
        {"mnuDialUp",
         [this] {
             program_.main.mnuDialUpClick();
             emit dialWindowRequested();
         }},
        {"mnuOpen", [this] { program_.main.mnuOpenClick(); }},
        {"mnuDisabled", [this] { program_.main.mnuDisabledClick(); }},
        {"mnuRemove", [this] { program_.main.mnuRemoveClick(); }},
        {"mmAbout", [this] { emit smAboutClick(); }},
        {"mnuAbout", [this] { emit smAboutClick(); }},
        {"mmKestroHelp", [this] { emit smHelpClick(); }},
        {"mnuHelp", [this] { emit smHelpClick(); }},
        {"mmHomePage", [this] { emit mmHomePageClick(); }},
    };
    // The object name set here is what the findChild lookups below rely on.
    auto wire = [&](QAction* action, std::string_view name) {
        action->setObjectName(qs(name));
        auto command = commands.find(name);
        if (command != commands.end()) {
            connect(action, &QAction::triggered, this,
                    [this, run = command->second] { handle(run); });
        }
    };
    // A submenu must come before its children in the table: at throws std::out_of_range for a
    // parent not yet made. Every item that has children becomes a menu on the menu bar.
    std::map<std::string_view, QMenu*> submenus;
    for (const MenuItem& item : kMainMenu) {
        QMenu* parent = item.parent.empty() ? nullptr : submenus.at(item.parent);
        if (hasChildren(kMainMenu, item.name)) {
            submenus[item.name] = menuBar()->addMenu(qs(item.caption));
            submenus[item.name]->setObjectName(qs(item.name));
        } else if (item.caption == "-") {
            wire(parent->addSeparator(), item.name);
        } else {
            wire(parent ? parent->addAction(qs(item.caption))
                        : menuBar()->addAction(qs(item.caption)),
                 item.name);
        }
    }
    mmClose = findChild<QAction*>("mmClose");

    PopupMenu1 = named<QMenu>("PopupMenu1", this);
    for (const MenuItem& item : kTrayMenu) {
        wire(item.caption == "-" ? PopupMenu1->addSeparator()
                                 : PopupMenu1->addAction(qs(item.caption)),
             item.name);
    }
    mnuDisabled = findChild<QAction*>("mnuDisabled");
    mnuDisabled->setCheckable(true);
    // Not in the tray table: refreshTray adds it to the popup or removes it as the model's tray
    // menu says.
    mnuDisconnect = named<QAction>("mnuDisconnect", this);
    connect(mnuDisconnect, &QAction::triggered, this,
            [this] { handle([this] { program_.dial.DisconnectMenuOnClick(); }); });

    TrayIcon = named<QSystemTrayIcon>("TrayIcon", this);
    TrayIcon->setContextMenu(PopupMenu1);  // right click; left clicks do nothing
}

void TfrmMain::buildTimers() {
    // A tick goes through handle, so like any click it is followed by the end check and a refresh.
    auto every = [this](const char* name, int ms, std::function<void()> tick) {
        auto* timer = named<QTimer>(name, this);
        timer->setInterval(ms);
        connect(timer, &QTimer::timeout, this, [this, tick = std::move(tick)] { handle(tick); });
        return timer;
    };
    MainTimer = every("MainTimer", kTickMs, [this] {
        if (program_.main.MainTimerEnabled) {
            program_.MainTimerTimer();
        }
    });
    // This timer runs from start until the end; the engine's flag alone decides whether a tick
    // does anything.
    tmAutoPlusTime = every("tmAutoPlusTime", kAutoPlusMs, [this] {
        if (program_.engine.tmAutoPlusTimeEnabled) {
            program_.engine.tmAutoPlusTimeTimer();
        }
    });
}

void TfrmMain::connectSettings() {
    MainWindowModel& m = program_.main;
    // clicked fires only on user action, so refreshOptions setting these controls does not echo
    // into the model. The inner lambda captures by reference, which holds because handle runs it
    // before returning.
    auto bind = [this](QAbstractButton* widget, std::function<void(bool)> change) {
        connect(widget, &QAbstractButton::clicked, this,
                [this, change = std::move(change)](bool on) { handle([&] { change(on); }); });
    };
    bind(btnDisabled, [&m](bool) { m.btnDisabledClick(); });
    bind(btnResetData, [this](bool) { program_.btnResetDataClick(); });
    bind(Button1, [this](bool) { program_.engine.Button1Click(); });
    bind(Button2, [this](bool) { program_.engine.Button2Click(); });
    bind(Button3, [this](bool) { program_.engine.Button3Click(); });
    bind(chkRunMe, [&m](bool on) { m.chkRunMe.setChecked(on); });
    bind(chkInTray, [&m](bool on) { m.chkInTray.setChecked(on); });
    bind(chkSixtyMinsToAlert, [&m](bool on) { m.alerts.chkSixtyMinsToAlert.setChecked(on); });
    bind(chkAutoClose_60MinsForm,
         [&m](bool on) { m.alerts.chkAutoClose_60MinsForm.setChecked(on); });
    bind(chkAlertNoSound, [&m](bool on) { m.alerts.chkAlertNoSound.setChecked(on); });
    bind(chkAfterDisconnection, [&m](bool on) { m.alerts.chkAfterDisconnection.setChecked(on); });
    // This setting is also saved at once, unlike the other checkboxes.
    bind(chkKeepAlertSet, [&m](bool on) {
        m.alerts.chkKeepAlertSet.setChecked(on);
        m.alerts.SaveKeepAlertSet();
    });
    // activated fires only for a user's choice, so refreshOptions setting the index does not call
    // the model.
    connect(cbAlertPos, &QComboBox::activated, this,
            [this, &m](int item) { handle([&] { m.alerts.cbAlertPosChoose(item); }); });
    // valueChanged also fires for setValue, which is why refreshOptions blocks this box's signals
    // while it writes the minutes.
    connect(seAlertMin, &QSpinBox::valueChanged, this,
            [this, &m](int minutes) { handle([&] { m.alerts.seAlertMinChange(minutes); }); });
    // textEdited ignores setText; these update the model's text without handle, so typing causes
    // no refresh or end check per keystroke.
    connect(edBasicFee, &QLineEdit::textEdited, this,
            [&m](const QString& text) { m.edBasicFee = text.toStdString(); });
    connect(edAMinFee, &QLineEdit::textEdited, this,
            [&m](const QString& text) { m.edAMinFee = text.toStdString(); });
    edBasicFee->installEventFilter(this);
    edAMinFee->installEventFilter(this);
}

void TfrmMain::connectAdapters() {
    AdapterSelection& s = program_.selection;
    connect(lstAdapters, &QListWidget::itemChanged, this, [this, &s](QListWidgetItem* item) {
        handle([&] {
            s.lstAdaptersClickCheck(static_cast<std::size_t>(lstAdapters->row(item)),
                                    item->checkState() == Qt::Checked);
        });
    });
    const std::pair<QRadioButton*, WatchButton> radios[] = {
        {rbRAS, WatchButton::RAS}, {rbAll, WatchButton::All}, {rbFromList, WatchButton::FromList}};
    for (const auto& [widget, button] : radios) {
        connect(widget, &QRadioButton::clicked, this,
                [this, &s, b = button] { handle([&] { s.rbClick(b); }); });
    }
    connect(btnAdaptersApply, &QPushButton::clicked, this,
            [this, &s] { handle([&] { s.btnAdaptersApplyClick(); }); });
    connect(btnAdaptersRefresh, &QPushButton::clicked, this,
            [this, &s] { handle([&] { s.btnAdaptersRefreshClick(); }); });
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Only presses whose text is one character are judged; keys with no text, such as the arrows,
    // pass to the field. Backspace is mapped to '\b' so the model sees it as a character; typing
    // 'é' gives code 233, past 127, so the model receives 0. Returning true swallows the key.
    if ((watched == edBasicFee || watched == edAMinFee) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->key() == Qt::Key_Backspace ? QString("\b") : key->text();
        if (text.size() == 1) {
            // A character outside ASCII is none of the keys taken: it is dropped with a beep.
            const char typed = text[0].unicode() < 128 ? static_cast<char>(text[0].unicode()) : 0;
            return !program_.main.FeeKeyPress(typed);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The stored position is restored before the first refresh, which may show the window; MainTimer
// is started by refresh if the model enables it.
void TfrmMain::start() {
    move(program_.main.window.left, program_.main.window.top);
    tmAutoPlusTime->start();
    refresh();
}

// These three run even after the end; the steps below would show the window or tray again or
// restart MainTimer, so they are skipped once ended_ is set.
void TfrmMain::refresh() {
    refreshStatus();
    refreshOptions();
    refreshAdapters();
    if (ended_) {
        return;
    }
    // Only on a change: start on a running QTimer restarts its interval.
    if (MainTimer->isActive() != program_.main.MainTimerEnabled) {
        program_.main.MainTimerEnabled ? MainTimer->start() : MainTimer->stop();
    }
    refreshTray();
    refreshWindow();
    emit refreshed();
}

void TfrmMain::refreshStatus() {
    const TrackingDisplay& d = program_.engine.display;
    setText(lblOnlineStatus, d.lblOnlineStatus);
    setText(lblStatusBar, d.lblStatusBar);
    setText(lblDayPeriod, d.lblDayPeriod);
    setText(edStartTime, d.edStartTime);
    setText(edEndTime, d.edEndTime);
    setText(edElapsed, d.edElapsed);
    setText(edAdapter, d.edAdapter);
    setText(edReceived, d.edReceived);
    setText(edSent, d.edSent);
    setText(edIP, d.edIP);
    setText(lblSpendingHour, d.lblSpendingHour);
    lblSpendingHour->setVisible(d.lblSpendingHourVisible);
    imgScale->setVisible(d.imgScaleVisible);
    imgPointer->setVisible(d.imgPointerVisible);
    imgPointer->move(d.imgPointerLeft, imgPointer->y());
    setText(lblTest_CurMin, d.lblTest_CurMin);
    setText(lblTest_UsedTimeNPrevMin, d.lblTest_UsedTimeNPrevMin);
    setText(lblTest_FilePointer, d.lblTest_FilePointer);
    btnDisabled->setChecked(program_.main.btnDisabledDown);
}

void TfrmMain::refreshOptions() {
    const MainWindowModel& m = program_.main;
    chkRunMe->setChecked(m.chkRunMe.checked());
    chkInTray->setChecked(m.chkInTray.checked());
    chkSixtyMinsToAlert->setChecked(m.alerts.chkSixtyMinsToAlert.checked());
    chkAutoClose_60MinsForm->setChecked(m.alerts.chkAutoClose_60MinsForm.checked());
    chkAlertNoSound->setChecked(m.alerts.chkAlertNoSound.checked());
    chkAfterDisconnection->setChecked(m.alerts.chkAfterDisconnection.checked());
    chkKeepAlertSet->setChecked(m.alerts.chkKeepAlertSet.checked());
    // With no position in the model, index -1 clears the selection.
    cbAlertPos->setCurrentIndex(m.alerts.cbAlertPos.value_or(-1));
    {
        const QSignalBlocker quiet(seAlertMin);
        seAlertMin->setValue(m.alerts.seAlertMin);
    }
    setText(lblAlertStatus, m.alerts.lblAlertStatus);
    setText(edBasicFee, m.edBasicFee);
    setText(edAMinFee, m.edAMinFee);
    chkAlwaysRecord->setChecked(program_.selection.chkAlwaysRecord.checked());
}

void TfrmMain::refreshAdapters() {
    const AdapterSelection& s = program_.selection;
    const std::vector<CheckListItem>& items = s.lstAdapters();
    // Blocked so that rebuilding the rows raises no itemChanged, which would send each check set
    // here back to the model. Rows are trimmed or added to the model's count and then reused: 3
    // rows and 2 items delete the last row, then both rows get new text and check state.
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
    showRadio(rbRAS, s.rbRAS());
    showRadio(rbAll, s.rbAll());
    showRadio(rbFromList, s.rbFromList());
}

void TfrmMain::refreshTray() {
    const auto& t = program_.main.tray;
    mnuDisabled->setChecked(program_.main.mnuDisabledChecked);
    // The disconnect entry's caption is the last of the tray menu's captions.
    if (program_.trayMenu.hasDisconnectItem()) {
        mnuDisconnect->setText(qs(program_.trayMenu.captions().back()));
        if (!PopupMenu1->actions().contains(mnuDisconnect)) {
            PopupMenu1->addAction(mnuDisconnect);
        }
    } else {
        PopupMenu1->removeAction(mnuDisconnect);
    }
    // The tray icon shows only when the model wants it and the system has a tray.
    const bool show = t.active && trayAvailable_;
    // The icon is replaced only when the picture number changes. A number outside ilOnlineMin
    // shows the Offline picture, but the number itself is remembered, so it is not redrawn on each
    // refresh.
    if (show && shownPicture_ != t.picture) {
        const int index = t.picture >= 0 && t.picture < static_cast<int>(ilOnlineMin.size())
                              ? t.picture
                              : TrayPicture::Offline;
        TrayIcon->setIcon(QIcon(ilOnlineMin[static_cast<std::size_t>(index)]));
        shownPicture_ = t.picture;
    }
    TrayIcon->setToolTip(qs(t.hint));
    if (TrayIcon->isVisible() != show) {
        TrayIcon->setVisible(show);
    }
}

void TfrmMain::refreshWindow() {
    WindowState& w = program_.main.window;
    // Without a tray the window stays shown whatever the model asks: no tray icon could bring it
    // back.
    const bool show = w.visible || !trayAvailable_;
    if (show != isVisible()) {
        setVisible(show);
    }
    if (show && w.minimized != isMinimized()) {
        setWindowState(w.minimized ? (windowState() | Qt::WindowMinimized)
                                   : (windowState() & ~Qt::WindowMinimized));
    }
    // The focus request is one-shot: cleared once used, so the next refresh does not take focus
    // again.
    if (show && w.focusRequested) {
        raise();
        activateWindow();
        w.focusRequested = false;
    }
}

void TfrmMain::storePosition() {
    program_.main.window.top = y();
    program_.main.window.left = x();
}

// Runs at most once: the model saves first, then the timers stop, the tray icon and window hide,
// and programEnded is emitted; ended_ makes every later handle a no-op.
void TfrmMain::endIfRequested() {
    if (ended_ || !program_.main.end.requested) {
        return;
    }
    ended_ = true;
    program_.SaveBeforeEnd();
    for (QTimer* timer : {MainTimer, tmAutoPlusTime}) {
        timer->stop();
    }
    TrayIcon->hide();
    hide();
    emit programEnded();
}

// Through handle, so a session end that the model accepts runs the end steps at once.
void TfrmMain::WMEndSession(bool ending) {
    handle([&] { program_.main.WMEndSession(ending); });
}

// The model decides a close: FormCloseQuery may request the end, handle then runs it and sets
// ended_, and the close is accepted; otherwise it is ignored and the window stays. After the end,
// closes are accepted directly.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!ended_) {
        handle([this] { program_.main.FormCloseQuery(); });
    }
    if (ended_) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace kestro::ui
