/*
 * Builds and drives the alert pop-up: a black window with a thin border around a light yellow
 * panel that holds the message, the reminder row, OK and a recessed program name. Every input (the
 * tick, OK, the minutes box, a resize) goes to the AlertModel first. refresh then copies back from
 * the model the caption, closing, the reminder controls, stay-on-top, visibility and raising. The
 * message area's size is measured in advance from the widest hourly message. slideIn shows the
 * window at its start, and a second timer moves it frame by frame to its end.
 */
#include "ui/alert_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdint>

#include "core/alerts/alert_texts.h"
#include "core/alerts/hourly_alert.h"
#include "core/store/stamp.h"
#include "ui/qt_locale_format.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

constexpr int kBorderWidth = 2;
constexpr QSize kMessageSize{193, 113};
constexpr int kMessageFontPixels = 13;

// The panel's light yellow, stored the Windows way as 0x00BBGGRR: 11403263.
QColor lightYellow() {
    // The stored value keeps red in its low byte, green in the next byte and blue in the third;
    // the shifts pull these apart into QColor's red, green and blue.
    constexpr unsigned kStored = 11403263u;
    return QColor(static_cast<int>(kStored & 0xFFu), static_cast<int>((kStored >> 8) & 0xFFu),
                  static_cast<int>((kStored >> 16) & 0xFFu));
}

// The panel keeps its own light ground on a dark desktop too, so its texts are dark on it.
void paintBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // Window and Base both take the colour, so it serves a frame and a text edit's viewport alike;
    // the fill flag makes a child widget paint that ground itself.
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text}) {
        palette.setColor(text, Qt::black);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Grey letters pressed into the panel: a light copy one pixel down and right under them.
class RecessedLabel final : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The area is one pixel smaller at the right and bottom, so the shifted white copy stays
        // inside the label, and the grey copy drawn after it lies on top.
        const QRect area = contentsRect().adjusted(0, 0, -1, -1);
        painter.setPen(Qt::white);
        painter.drawText(area.translated(1, 1), static_cast<int>(alignment()), text());
        painter.setPen(Qt::gray);
        painter.drawText(area, static_cast<int>(alignment()), text());
    }
};

QString shownMessage(const std::string& message) {
    // Windows line ends become single newlines before the text is shown or measured.
    return qs(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The hourly alert's message with its widest byte figures: each unit's figure just below the
// next unit, and "1,023.99 TB", in the user's separators, after a long span's hour count.
QString widestHourlyMessage() {
    constexpr std::uint64_t kStep = 1024;
    constexpr std::uint64_t kTiB = kStep * kStep * kStep * kStep;
    constexpr int kManyHours = 9999;
    const QtLocaleFormat locale;
    QString lines;
    // next takes the values 1024, 1024², 1024³ and 1024⁴, so the figures run from 1,023 bytes up
    // to one byte below 1 TiB. That gives four lines, each with 9999 hours.
    for (std::uint64_t next = kStep; next <= kTiB; next *= kStep) {
        const std::string figure = friendlyBytes(next - 1, locale);
        lines += shownMessage(hourlyAlertMessage(kManyHours, figure, figure)) + "\n";
    }
    // The figure is 1024 TiB less TiB / 100, that is 10,995,116,277 bytes less.
    const std::string largest = friendlyBytes(kStep * kTiB - kTiB / 100, locale);
    return lines + shownMessage(hourlyAlertMessage(kManyHours, largest, largest));
}

// The designed size, or more where the widest hourly message would wrap a line or need a
// scroll bar in the font the message area has found.
QSize messageAreaSize(const QTextEdit& area) {
    // A separate document with the area's font and margin measures the text as the area would lay
    // it out.
    QTextDocument probe;
    probe.setDefaultFont(area.font());
    probe.setDocumentMargin(area.document()->documentMargin());
    probe.setPlainText(widestHourlyMessage());
    // The ideal width is the width of the widest unwrapped line, rounded up, plus one pixel of
    // room.
    const int width = static_cast<int>(std::ceil(probe.idealWidth())) + 1;
    // The height comes from a one-hour message with empty figures, not from the widest text.
    probe.setPlainText(shownMessage(hourlyAlertMessage(1, "", "")));
    const int height = static_cast<int>(std::ceil(probe.size().height()));
    // Neither side drops below the designed 193 by 113.
    return kMessageSize.expandedTo(QSize(width, height));
}

}  // namespace

AlertWindow::AlertWindow(std::shared_ptr<AlertModel> model) : model_(std::move(model)) {
    setObjectName("AlertWindow");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Once closed, the window is deleted by Qt.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::windowIcon());
    // The black ground shows only in the two-pixel margin around the panel, and that margin forms
    // the border.
    paintBackground(this, Qt::black);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    frame->setSizeConstraint(QLayout::SetFixedSize);  // the window sizes itself to its content
    frame->addWidget(buildPanel());

    alertTimer = named<QTimer>("Timer1", this);
    alertTimer->setInterval(AlertModel::kTimerIntervalMs);
    connect(alertTimer, &QTimer::timeout, this, &AlertWindow::advanceAlert);
    tmSlide = named<QTimer>("tmSlide", this);
    tmSlide->setInterval(SlideIn::kFrameIntervalMs);
    connect(tmSlide, &QTimer::timeout, this, &AlertWindow::slideStep);
    // The model's state is copied in before the first tick.
    refresh();
    alertTimer->start();
}

QWidget* AlertWindow::buildPanel() {
    auto* Panel1 = named<QFrame>("Panel1");
    paintBackground(Panel1, lightYellow());
    auto* mMsg = named<QTextEdit>("mMsg");
    mMsg->setReadOnly(true);
    mMsg->setFrameShape(QFrame::NoFrame);
    mMsg->setFocusPolicy(Qt::NoFocus);
    mMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    paintBackground(mMsg->viewport(), lightYellow());
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(kMessageFontPixels);
    font.setBold(true);
    mMsg->setFont(font);
    // The size is measured only after the font is set, because the probe takes the area's font.
    mMsg->setFixedSize(messageAreaSize(*mMsg));
    mMsg->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    mMsg->setPlainText(shownMessage(model_->message()));

    lblRemindMe = named<QLabel>("lblRemindMe", qs(alerts::kRemindMeLabel));
    reminderMinutesBox = named<QSpinBox>("SpinEdit1");
    // The spin box runs from zero to the model's limit, AlertModel::kMaxReminderMinutes.
    reminderMinutesBox->setRange(0, AlertModel::kMaxReminderMinutes);
    lblMinutes = named<QLabel>("lblMinutes", qs(alerts::kMinutesLabel));
    auto* btnOK = named<QPushButton>("btnOK", qs(alerts::kOkButton));
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    auto* lblProgName = new RecessedLabel(qs(model_->programNameLabel()));
    lblProgName->setObjectName("lblProgName");
    lblProgName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(btnOK, &QPushButton::clicked, this, &AlertWindow::acknowledge);
    // A change the user makes goes to the model, and refresh writes back the model's minutes if it
    // kept another value.
    connect(reminderMinutesBox, &QSpinBox::valueChanged, this, [this](int minutes) {
        model_->setReminderMinutes(minutes);
        refresh();
    });

    auto* layout = new QVBoxLayout(Panel1);
    layout->addWidget(mMsg, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->addWidget(lblRemindMe);
    row->addWidget(reminderMinutesBox);
    row->addWidget(lblMinutes);
    row->addStretch(1);
    row->addWidget(btnOK);
    layout->addLayout(row);
    layout->addWidget(lblProgName);
    return Panel1;
}

QSize AlertWindow::finalSize() {
    // adjustSize, under the fixed size constraint, settles the window on its content before size
    // is read.
    adjustSize();
    return size();
}

void AlertWindow::slideIn(const SlideIn& slide) {
    slide_ = slide;
    slid_ = 0;
    // From here on, refresh also matches the window's visibility to the model's.
    placed_ = true;
    move(slide.start.left, slide.start.top);
    show();
    raise();
    activateWindow();
    // With zero frames, the window stays at the slide's start and no timer runs.
    if (slide.frames > 0) {
        tmSlide->start();
    }
}

bool AlertWindow::sliding() const {
    return tmSlide->isActive();
}

void AlertWindow::slideStep() {
    ++slid_;
    // Each step asks the slide where the window lies after that many frames, and the timer stops
    // on the last frame.
    const ScreenPoint place = slide_.placeAfter(slid_);
    move(place.left, place.top);
    if (slid_ >= slide_.frames) {
        tmSlide->stop();
    }
}

void AlertWindow::advanceAlert() {
    // At each tick, the model learns whether the alert has focus.
    model_->timerTick(isActiveWindow());
    refresh();
}

void AlertWindow::acknowledge() {
    model_->acknowledge();
    refresh();
}

void AlertWindow::refresh() {
    setWindowTitle(qs(model_->caption()));
    // A closed model closes the window, which deletes it, so nothing after this step is done.
    if (model_->closed()) {
        close();
        return;
    }
    for (QWidget* control :
         {static_cast<QWidget*>(lblRemindMe), static_cast<QWidget*>(reminderMinutesBox),
          static_cast<QWidget*>(lblMinutes)}) {
        control->setVisible(model_->reminderControlsVisible());
    }
    // The blocker keeps this change, made by code, from firing valueChanged and looping back into
    // the model.
    if (reminderMinutesBox->value() != model_->reminderMinutes()) {
        const QSignalBlocker quiet(reminderMinutesBox);
        reminderMinutesBox->setValue(model_->reminderMinutes());
    }
    if (!model_->stayOnTop()) {
        dropStayOnTop();
    }
    // Before slideIn, the window stays hidden whatever the model says.
    if (placed_ && model_->visible() != isVisible()) {
        setVisible(model_->visible());
    }
    if (model_->reassertTopmost()) {
        raise();
    }
}

void AlertWindow::dropStayOnTop() {
    // Nothing is done once the flag is off, so the hide and reshow happen at most once.
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
        return;
    }
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);  // hides the window
    if (shown) {
        show();
    }
}

void AlertWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The model is told whether the window is in its normal state, neither minimised nor
    // maximised.
    model_->windowResized(!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)));
    refresh();
}

void AlertWindow::closeEvent(QCloseEvent* event) {
    // Both timers stop, so no tick or slide step reaches the window after it closes; accepting the
    // event lets the close and the deletion go ahead.
    model_->close();
    alertTimer->stop();
    tmSlide->stop();
    event->accept();
}

}  // namespace kestro::ui
