/*
 * Builds the warning window: the constructor lays out a warning picture, a word-wrapped text and a
 * default OK button on a grid of fixed size, and showCentred sizes, shows, centres and focuses it.
 * OK, Escape and the title-bar close all end in closeEvent, which tells the model each time before
 * the window lets itself be deleted.
 */
#include "ui/warning_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "core/alerts/alert_texts.h"
#include "ui/screen_centre.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

// Margin kept on all four sides of the grid; kTextSize gives the label a fixed width of 209 and a
// least height of 97.
constexpr int kBorderWidth = 10;
constexpr int kPictureSize = 32;
constexpr QSize kTextSize{209, 97};

}  // namespace

WarningWindow::WarningWindow(std::shared_ptr<WarningModel> model) : model_(std::move(model)) {
    setObjectName("WarningWindow");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Qt deletes the widget after a close it accepts, so no pointer to the window may be used once
    // it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::windowIcon());
    setWindowTitle(qs(model_->caption()));

    auto* imgWarning = named<QLabel>("imgWarning");
    imgWarning->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kPictureSize, kPictureSize));
    imgWarning->setFixedSize(kPictureSize, kPictureSize);
    auto* lblWarn = named<QLabel>("lblWarn", qs(model_->text()));
    lblWarn->setWordWrap(true);
    lblWarn->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With word wrap and a fixed width, a long text makes the label taller, not wider; the least
    // height stops a short text from shrinking the window below 97 pixels of text.
    lblWarn->setFixedWidth(kTextSize.width());
    lblWarn->setMinimumHeight(kTextSize.height());
    btnOK = named<QPushButton>("btnOK", qs(alerts::kWarningOkButton));
    // Default and auto-default make Enter press OK.
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    // The fixed-size constraint also stops the user from resizing the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);  // sizes itself to its content
    layout->addWidget(imgWarning, 0, 0, Qt::AlignTop);
    layout->addWidget(lblWarn, 0, 1);
    layout->addWidget(btnOK, 1, 1, Qt::AlignRight);
}

void WarningWindow::showCentred() {
    // The size is settled before showing so that the first frame already has its final size.
    adjustSize();
    show();  // the frame's size is known from here on
    centreOnScreen(*this);
    // Raising and activating bring it in front; the focus goes to OK last, once the window is
    // active.
    raise();
    activateWindow();
    btnOK->setFocus();
}

void WarningWindow::keyPressEvent(QKeyEvent* event) {
    // Escape takes the same close() path as OK, so the model is told either way; other keys keep
    // QWidget's default handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WarningWindow::closeEvent(QCloseEvent* event) {
    // The model is told first; accepting the event lets the close go ahead, and the window is then
    // deleted.
    model_->close();
    event->accept();
}

}  // namespace kestro::ui
