/*
 * Builds the About box from named labels, fills their texts from the help commands, and turns left
 * clicks on the mail and home-page labels into the commands' mail and browse calls. The
 * constructor creates every control and the layout first, and start then copies in the texts and
 * the icon. HelpMenu keeps a guarded pointer to the one open box, runs that box modally on the
 * stack and forgets it when exec returns. attachHelpMenu ties the main window's signals to the
 * menu.
 */
#include "ui/about_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/main_window.h"
#include "ui/screen_centre.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

constexpr QSize kClientSize{353, 451};
constexpr QSize kLogoSize{178, 71};
constexpr QSize kIconSize{32, 33};
constexpr QSize kWareSize{305, 33};
constexpr QSize kNoticeSize{295, 32};
constexpr int kFontPixels = 14;
constexpr int kNameFontPixels = 15;

// The font is sized in pixels, not points, to match the box's other pixel sizes.
QFont pixelFont(const char* family, int pixels) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

// The maker's logo: its name on a blue plate.
QPixmap drawLogo() {
    QPixmap logo(kLogoSize);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from the lighter blue at the top edge to the darker blue at the bottom,
    // and the plate is inset one pixel on every side.
    QLinearGradient plate(0, 0, 0, kLogoSize.height());
    plate.setColorAt(0, QColor(40, 90, 170));
    plate.setColorAt(1, QColor(15, 40, 100));
    p.setBrush(plate);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, kLogoSize.width() - 2, kLogoSize.height() - 2), 10, 10);
    QFont font = pixelFont("Serif", 44);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(250, 210, 90));
    p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("Qor"));
    return logo;
}

// A link in the desktop's link colour, which stays readable on a dark palette.
QLabel* linkLabel(const char* name) {
    auto* label = named<QLabel>(name);
    label->setForegroundRole(QPalette::Link);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace

AboutBox::AboutBox(HelpCommands& commands, const QIcon& programIcon) : commands_(commands) {
    setObjectName("AboutBox");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(pixelFont("MS Sans Serif", kFontPixels));
    setFixedSize(kClientSize);

    // The logo is drawn at the label's own size, and the label keeps exactly that size.
    auto* imgQor = named<QLabel>("imgQor");
    imgQor->setFixedSize(kLogoSize);
    imgQor->setScaledContents(true);
    imgQor->setPixmap(drawLogo());
    imgMainIcon = named<QLabel>("imgMainIcon");
    imgMainIcon->setFixedSize(kIconSize);
    imgMainIcon->setScaledContents(true);
    lblProgNameVer = named<QLabel>("lblProgNameVer");
    lblProgNameVer->setFont(pixelFont("Comic Sans MS", kNameFontPixels));
    lblWare = named<QLabel>("lblWare");
    lblWare->setWordWrap(true);
    lblWare->setFixedSize(kWareSize);
    lblCpyRightAuthor = named<QLabel>("lblCpyRightAuthor");
    lblCpyRightAuthor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* OKButton = named<QPushButton>("OKButton", qs(about::kOkButton));
    OKButton->setDefault(true);  // Escape is the dialog's own cancel
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // The box keeps its designed size: the room the rows leave is shared between them.
    auto* layout = new QVBoxLayout(this);
    auto* name = new QHBoxLayout;
    name->addWidget(imgMainIcon);
    name->addWidget(lblProgNameVer, 1);
    layout->addWidget(imgQor, 0, Qt::AlignHCenter);
    // The five equal stretches split the spare height evenly between the six rows.
    layout->addStretch(1);
    layout->addLayout(name);
    layout->addStretch(1);
    layout->addWidget(lblWare, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(lblCpyRightAuthor);
    layout->addStretch(1);
    layout->addWidget(buildLinks());
    layout->addStretch(1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // The texts are filled only after every label exists, since start writes to all of them.
    start(programIcon);
}

QWidget* AboutBox::buildLinks() {
    auto* GroupBox1 = named<QGroupBox>("GroupBox1");
    lblNotice = named<QLabel>("lblNotice");
    lblNotice->setWordWrap(true);
    lblNotice->setFixedSize(kNoticeSize);
    lblEmail = linkLabel("lblEmail");
    lblHomePage = linkLabel("lblHomePage");
    // The box filters the two link labels' events itself, and eventFilter below acts on their
    // clicks.
    lblEmail->installEventFilter(this);
    lblHomePage->installEventFilter(this);
    auto* layout = new QVBoxLayout(GroupBox1);
    layout->addWidget(lblNotice);
    layout->addWidget(lblEmail);
    layout->addWidget(lblHomePage);
    return GroupBox1;
}

void AboutBox::start(const QIcon& programIcon) {
    const AboutBoxTexts texts = commands_.aboutBoxTexts();
    setWindowTitle(qs(texts.caption));
    // The icon is rendered at the label's 32 by 33 size, which setScaledContents then fills.
    imgMainIcon->setPixmap(programIcon.pixmap(kIconSize));
    lblProgNameVer->setText(qs(texts.programNameVersion));
    lblWare->setText(qs(texts.licence));
    lblCpyRightAuthor->setText(qs(texts.copyright));
    lblNotice->setText(qs(texts.notice));
    lblEmail->setText(qs(texts.email));
    lblHomePage->setText(qs(texts.homePage));
}

void AboutBox::showEvent(QShowEvent* event) {
    // The box is centred each time it is shown, after the base class has handled the show.
    QDialog::showEvent(event);
    centreOnScreen(*this);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    // A click counts on release of the left button; other buttons and other events fall through to
    // the base filter.
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (click && watched == lblEmail) {
        // The label's shown text is passed to the commands as it stands.
        commands_.mailTo(lblEmail->text().toStdString());
        // Returning true consumes the release, so the label does nothing more with it.
        return true;
    }
    if (click && watched == lblHomePage) {
        commands_.browseTo(lblHomePage->text().toStdString());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

HelpMenu::HelpMenu(HelpCommands& commands, QIcon programIcon)
    : commands_(commands), programIcon_(std::move(programIcon)) {}

void HelpMenu::showAbout() {
    // While a box is open in its modal loop, another request only brings it forward; the guarded
    // pointer turns null once that box is destroyed.
    if (box_) {
        box_->raise();
        box_->activateWindow();
        return;
    }
    // exec runs a nested event loop, and when it returns the box leaves scope and box_ clears
    // itself.
    AboutBox box(commands_, programIcon_);  // no owner; destroyed when it closes
    box_ = &box;
    box.exec();
}

void attachHelpMenu(MainWindow& window, HelpMenu& menu) {
    // The window is the context of each connection, so the links end when the window is destroyed;
    // the menu is captured by reference and must outlive the window's signals.
    QObject::connect(&window, &MainWindow::aboutRequested, &window, [&menu] { menu.showAbout(); });
    QObject::connect(&window, &MainWindow::openHelp, &window, [&menu] { menu.openHelp(); });
    QObject::connect(&window, &MainWindow::openHomePage, &window, [&menu] { menu.openHomePage(); });
}

}  // namespace kestro::ui
