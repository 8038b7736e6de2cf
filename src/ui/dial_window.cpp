#include "ui/dial_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "ui/main_window.h"
#include "ui/screen_centre.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

constexpr int kTickMs = 1000;

void copyTo(QPushButton* button, const DialButton& model) {
    const QString caption = qs(model.caption);
    if (button->text() != caption) {
        button->setText(caption);
    }
    button->setEnabled(model.enabled);
}

void copyTo(QLineEdit* box, const DialEdit& model) {
    const QString text = qs(model.text);
    if (box->text() != text) {
        box->setText(text);
    }
    box->setEnabled(model.enabled);
}

void run(QTimer* timer, bool enabled) {
    if (timer->isActive() != enabled) {
        enabled ? timer->start() : timer->stop();
    }
}

bool sameItems(const QComboBox* box, const std::vector<std::string>& items) {
    if (box->count() != static_cast<int>(items.size())) {
        return false;
    }
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) != qs(items[static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    return true;
}

}  // namespace

DialWindow::DialWindow(DialModel& dial) : dial_(dial) {
    setObjectName("TDial");
    setWindowTitle(qs(dialtext::WindowCaption));
    // Only the system menu, without its Close command, and a border of fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint);
    buildControls();
    connectControls();
    centreWhenShown(*this, Centring::FirstShow);
    ActiveTimer = buildTimer("ActiveTimer", &DialWindow::watchTick);
    RedialTimer = buildTimer("RedialTimer", &DialWindow::redialTick);
    // The dial notifier may call from the service's thread: the notices are handled on ours,
    // one for each wake-up, so that each state shows before the next, and not at all once the
    // window is gone.
    dial_.setNoticeWaker([window = QPointer<DialWindow>(this)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window] {
                if (window) {
                    window->handle([&] { window->dial_.handleNextDialNotice(); });
                }
            },
            Qt::QueuedConnection);
    });
}

DialWindow::~DialWindow() {
    dial_.setNoticeWaker(nullptr);
}

void DialWindow::buildControls() {
    lstentries = named<QComboBox>("lstentries");  // a list to pick from, no typing
    auto* lblAccount = named<QLabel>("lblAccount", qs(dialtext::AccountLabel));
    auto* lblUserName = named<QLabel>("lblUserName", qs(dialtext::UserNameLabel));
    txtUserName = named<QLineEdit>("txtUserName");
    auto* lblPassword = named<QLabel>("lblPassword", qs(dialtext::PasswordLabel));
    txtPassword = named<QLineEdit>("txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");  // '*'
    btnDialEntry = named<QPushButton>("btnDialEntry", qs(dialtext::Connect));
    btnDialEntry->setToolTip(qs(dialtext::ConnectHint));
    btnHangup = named<QPushButton>("btnHangup", qs(dialtext::HangUp));
    btnHangup->setToolTip(qs(dialtext::HangUpHint));
    btnExit = named<QPushButton>("btnExit", qs(dialtext::ExitAtStart));
    lblStatus = named<QLabel>("lblStatus");
    lblStatus->setWordWrap(true);
    lblStatus->setMinimumHeight(2 * lblStatus->fontMetrics().height());
    edErrCode = named<QLineEdit>("edErrCode");
    edErrCode->setReadOnly(true);
    edErrCode->hide();
    lstErrMsg = named<QListWidget>("lstErrMsg");
    btnRefresh = named<QPushButton>("btnRefresh", qs(dialtext::Refresh));

    auto* fields = new QGridLayout;
    fields->addWidget(lblAccount, 0, 0);
    fields->addWidget(lstentries, 0, 1);
    fields->addWidget(lblUserName, 1, 0);
    fields->addWidget(txtUserName, 1, 1);
    fields->addWidget(lblPassword, 2, 0);
    fields->addWidget(txtPassword, 2, 1);
    fields->setColumnMinimumWidth(1, 220);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnDialEntry, btnHangup, btnRefresh, btnExit}) {
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus);
    layout->addWidget(lstErrMsg);
    layout->addWidget(edErrCode);
}

void DialWindow::connectControls() {
    connect(lstentries, &QComboBox::activated, this, [this](int index) {
        handle([&] {
            if (index != dial_.controls().entries.itemIndex) {
                dial_.chooseEntry(index);
            }
            dial_.entryClicked();
        });
    });
    connect(txtUserName, &QLineEdit::textEdited, this, [this](const QString& text) {
        handle([&] { dial_.userNameEdited(text.toStdString()); });
    });
    connect(txtPassword, &QLineEdit::textEdited, this, [this](const QString& text) {
        handle([&] { dial_.passwordEdited(text.toStdString()); });
    });
    const std::pair<QPushButton*, std::function<void()>> clicks[] = {
        {btnDialEntry, [this] { dial_.dialChosenEntry(); }},
        {btnHangup, [this] { dial_.hangUp(); }},
        {btnExit, [this] { dial_.exitClicked(); }},
        {btnRefresh, [this] { dial_.refresh(); }},
    };
    for (const auto& [button, action] : clicks) {
        // A copy, not the binding itself: Clang 14 cannot capture a structured binding.
        const std::function<void()> click = action;
        connect(button, &QPushButton::clicked, this, [this, click] { handle(click); });
    }
    btnDialEntry->installEventFilter(this);
    txtPassword->installEventFilter(this);
}

QTimer* DialWindow::buildTimer(const char* name, void (DialWindow::*tick)()) {
    auto* timer = named<QTimer>(name, this);
    timer->setInterval(kTickMs);
    connect(timer, &QTimer::timeout, this, tick);
    return timer;
}

template <class Handler>
void DialWindow::handle(Handler&& handler) {
    if (ended_) {
        return;
    }
    std::invoke(std::forward<Handler>(handler));
    refresh();
    emit changed();
}

void DialWindow::watchTick() {
    handle([this] { dial_.watchTick(); });
}

void DialWindow::redialTick() {
    handle([this] { dial_.redialTick(); });
}

bool DialWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == btnDialEntry && event->type() == QEvent::MouseButtonPress &&
        btnDialEntry->isEnabled()) {
        handle([this] { dial_.dialPressed(); });
    }
    if (watched == txtPassword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bool swallowed = false;
            handle([&] { swallowed = dial_.passwordKeyTyped('\r'); });
            return swallowed;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DialWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void DialWindow::start() {
    refresh();
}

void DialWindow::refresh() {
    const DialControls& c = dial_.controls();
    refreshEntries();
    copyTo(txtUserName, c.userName);
    copyTo(txtPassword, c.password);
    copyTo(btnDialEntry, c.dialButton);
    copyTo(btnHangup, c.hangUpButton);
    copyTo(btnExit, c.exitButton);
    copyTo(btnRefresh, c.refreshButton);
    const QString status = qs(c.status);
    if (lblStatus->text() != status) {
        lblStatus->setText(status);
    }
    // A line edit redoes its text layout on every set, even of the same text.
    if (const QString code = QString::number(dial_.lastDialError()); edErrCode->text() != code) {
        edErrCode->setText(code);
    }
    refreshLog();
    if (ended_) {
        return;
    }
    refreshTimers();
    refreshVisibility();
}

void DialWindow::refreshEntries() {
    const DialEntryList& model = dial_.controls().entries;
    const QSignalBlocker quiet(lstentries);
    if (!sameItems(lstentries, model.items)) {
        lstentries->clear();
        for (const std::string& item : model.items) {
            lstentries->addItem(qs(item));
        }
    }
    if (lstentries->currentIndex() != model.itemIndex) {
        lstentries->setCurrentIndex(model.itemIndex);
    }
    lstentries->setEnabled(model.enabled);
}

// The log mostly grows at its end; only the lines that differ are replaced.
void DialWindow::refreshLog() {
    const DialLog& model = dial_.controls().log;
    const int count = static_cast<int>(model.lines.size());
    int same = 0;
    while (same < count && same < lstErrMsg->count() &&
           lstErrMsg->item(same)->text() == qs(model.lines[static_cast<std::size_t>(same)])) {
        ++same;
    }
    while (lstErrMsg->count() > same) {
        delete lstErrMsg->takeItem(lstErrMsg->count() - 1);
    }
    for (int i = same; i < count; ++i) {
        lstErrMsg->addItem(qs(model.lines[static_cast<std::size_t>(i)]));
    }
    if (model.scrolledTo != shownScroll_) {
        shownScroll_ = model.scrolledTo;
        if (QListWidgetItem* line = lstErrMsg->item(model.scrolledTo)) {
            lstErrMsg->scrollToItem(line);
            lstErrMsg->clearSelection();
        }
    }
}

void DialWindow::refreshTimers() {
    run(ActiveTimer, dial_.controls().watchTimer.enabled);
    run(RedialTimer, dial_.controls().redialTimer.enabled);
}

// Only the model's own changes are put on screen, so that a window the desktop minimised
// stays so until the user asks for it again.
void DialWindow::refreshVisibility() {
    const bool showing = dial_.controls().showing;
    if (showing == shownShowing_) {
        return;
    }
    shownShowing_ = showing;
    if (!showing) {
        hide();
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    QWidget::show();
}

void DialWindow::bringToFront() {
    refresh();
    if (ended_ || !dial_.controls().showing) {
        return;
    }
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    raise();
    activateWindow();
}

void DialWindow::end() {
    ended_ = true;
    ActiveTimer->stop();
    RedialTimer->stop();
    hide();
}

void attachDialWindow(MainWindow& main, DialWindow& dial) {
    dial.setWindowIcon(main.windowIcon());  // the application's icon
    QObject::connect(&dial, &DialWindow::changed, &main, &MainWindow::refresh);
    QObject::connect(&main, &MainWindow::refreshed, &dial, &DialWindow::refresh);
    QObject::connect(&main, &MainWindow::dialWindowRequested, &dial, &DialWindow::bringToFront);
    QObject::connect(&main, &MainWindow::programEnded, &dial, &DialWindow::end);
}

}  // namespace kestro::ui
