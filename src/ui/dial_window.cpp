/*
 * Builds the dial-up window's widgets and keeps them as a view of the model's controls. Every user
 * action is wrapped in controller.handle, which runs it on the model and then calls refresh here.
 * refresh copies captions, texts, enabled states, the entry list, the status, the last error code
 * and the log back into the widgets, touching each widget only where it differs. followShowing
 * shows or hides the window only when the model's showing flag has changed since it last acted,
 * and a close from the title bar is ignored.
 */
#include "ui/dial_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "ui/dial_controller.h"
#include "ui/screen_centre.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

// Compares first, so the button's text is set only when the model's caption has changed.
void copyTo(QPushButton* button, const DialButton& model) {
    const QString caption = qs(model.caption);
    if (button->text() != caption) {
        button->setText(caption);
    }
    button->setEnabled(model.enabled);
}

// Setting a line edit's text moves its cursor to the end and clears its undo history. The text is
// therefore set only when the model's text differs; otherwise each refresh after a keystroke would
// throw the cursor to the end.
void copyTo(QLineEdit* box, const DialEdit& model) {
    const QString text = qs(model.text);
    if (box->text() != text) {
        box->setText(text);
    }
    box->setEnabled(model.enabled);
}

// True only when the combo box holds exactly these items in this order; any difference in count or
// text means the list is rebuilt.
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

DialWindow::DialWindow(DialModel& dial, DialController& controller)
    : dial_(dial), controller_(controller) {
    setObjectName("TDial");
    setWindowTitle(qs(dialtext::WindowCaption));
    // Only the system menu, without its Close command, and a border of fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint);
    buildControls();
    connectControls();
    centreWhenShown(*this, Centring::FirstShow);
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
    // Two lines of height are kept even for a short status, so a status that wraps onto a second
    // line does not change the height of the fixed-size window.
    lblStatus->setMinimumHeight(2 * lblStatus->fontMetrics().height());
    edErrCode = named<QLineEdit>("edErrCode");
    edErrCode->setReadOnly(true);
    // The error code box is built and kept up to date but never shown.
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
    // The window takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus);
    layout->addWidget(lstErrMsg);
    layout->addWidget(edErrCode);
}

void DialWindow::connectControls() {
    // activated fires only on the user's choice, not on setCurrentIndex, and it also fires when
    // the same entry is picked again. chooseEntry runs only for a different index, while
    // entryClicked runs every time.
    connect(lstentries, &QComboBox::activated, this, [this](int index) {
        controller_.handle([&] {
            if (index != dial_.controls().entries.itemIndex) {
                dial_.chooseEntry(index);
            }
            dial_.entryClicked();
        });
    });
    // textEdited, unlike textChanged, is not emitted by the setText calls that refresh makes, so
    // copying the model back into the box does not loop into another edit.
    connect(txtUserName, &QLineEdit::textEdited, this, [this](const QString& text) {
        controller_.handle([&] { dial_.userNameEdited(text.toStdString()); });
    });
    connect(txtPassword, &QLineEdit::textEdited, this, [this](const QString& text) {
        controller_.handle([&] { dial_.passwordEdited(text.toStdString()); });
    });
    // Each button's action on the model; like the other events, all of them go through handle.
    const std::pair<QPushButton*, std::function<void()>> clicks[] = {
        {btnDialEntry, [this] { dial_.dialChosenEntry(); }},
        {btnHangup, [this] { dial_.hangUp(); }},
        {btnExit, [this] { dial_.exitClicked(); }},
        {btnRefresh, [this] { dial_.refresh(); }},
    };
    for (const auto& [button, action] : clicks) {
        // A copy, not the binding itself: Clang 14 cannot capture a structured binding.
        const std::function<void()> click = action;
        connect(button, &QPushButton::clicked, this, [this, click] { controller_.handle(click); });
    }
    // The dial button's press, which comes before its click, and Enter in the password box both
    // reach the model through eventFilter.
    btnDialEntry->installEventFilter(this);
    txtPassword->installEventFilter(this);
}

bool DialWindow::eventFilter(QObject* watched, QEvent* event) {
    // A press on the enabled dial button tells the model before the clicked signal, which comes on
    // release. The press is not swallowed, so the button still clicks.
    if (watched == btnDialEntry && event->type() == QEvent::MouseButtonPress &&
        btnDialEntry->isEnabled()) {
        controller_.handle([this] { dial_.dialPressed(); });
    }
    if (watched == txtPassword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the password box goes to the model as a carriage return, and the model's answer
        // decides whether the key is swallowed. If it is not swallowed, the password box handles
        // the key as usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bool swallowed = false;
            controller_.handle([&] { swallowed = dial_.passwordKeyTyped('\r'); });
            return swallowed;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DialWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the close event keeps the window open, whatever asked for the close.
    event->ignore();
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
}

void DialWindow::refreshEntries() {
    const DialEntryList& model = dial_.controls().entries;
    // Signals stay blocked while the list is rebuilt and its index set, so clear, addItem and
    // setCurrentIndex raise no change notices back into the window.
    const QSignalBlocker quiet(lstentries);
    if (!sameItems(lstentries, model.items)) {
        lstentries->clear();
        for (const std::string& item : model.items) {
            lstentries->addItem(qs(item));
        }
    }
    if (lstentries->currentIndex() != model.itemIndex) {
        // An index of -1 leaves no entry selected.
        lstentries->setCurrentIndex(model.itemIndex);
    }
    lstentries->setEnabled(model.enabled);
}

// The log mostly grows at its end; only the lines that differ are replaced.
void DialWindow::refreshLog() {
    const DialLog& model = dial_.controls().log;
    const int count = static_cast<int>(model.lines.size());
    // For example, with shown lines A B C and model lines A B D E, same stops at 2: C is deleted,
    // and D and E are added.
    int same = 0;
    while (same < count && same < lstErrMsg->count() &&
           lstErrMsg->item(same)->text() == qs(model.lines[static_cast<std::size_t>(same)])) {
        ++same;
    }
    while (lstErrMsg->count() > same) {
        // takeItem hands the item over, so it is deleted here. Items are taken from the end, so
        // the indexes still to be removed stay valid.
        delete lstErrMsg->takeItem(lstErrMsg->count() - 1);
    }
    for (int i = same; i < count; ++i) {
        lstErrMsg->addItem(qs(model.lines[static_cast<std::size_t>(i)]));
    }
    // Scrolls only when the model's scroll target has changed, so the user can scroll the log
    // freely between the model's scrolls. An index out of range gives a null item and no scroll,
    // but it is still recorded as shown.
    if (model.scrolledTo != shownScroll_) {
        shownScroll_ = model.scrolledTo;
        if (QListWidgetItem* line = lstErrMsg->item(model.scrolledTo)) {
            lstErrMsg->scrollToItem(line);
            lstErrMsg->clearSelection();
        }
    }
}

// Only the model's own changes are put on screen, so that a window the desktop minimised
// stays so until the user asks for it again.
void DialWindow::followShowing() {
    const bool showing = dial_.controls().showing;
    if (showing == shownShowing_) {
        return;
    }
    shownShowing_ = showing;
    if (!showing) {
        hide();
        return;
    }
    // Only the minimised bit is cleared and other states such as maximised are kept, so a model
    // that shows the window again brings it back from the taskbar.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    QWidget::show();
}

void DialWindow::bringToFront() {
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    raise();
    activateWindow();
}

}  // namespace kestro::ui
