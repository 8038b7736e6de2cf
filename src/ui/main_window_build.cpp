// The main window's controls, as the user meets them.

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/settings/setting_values.h"
#include "core/windows/main_menus.h"
#include "ui/app_usage_group.h"
#include "ui/caps_group.h"
#include "ui/export_group.h"
#include "ui/household_group.h"
#include "ui/main_window.h"
#include "ui/steady_label_slot.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

// The scale label is moved right by this much so that the pointer, centred on minute 0, still
// fits: its left edge is 4 - 9 / 2 = 0 in integer arithmetic.
constexpr int kScaleLeft = 4;     // the scale's minute 0, where the pointer's tip starts
// With 240 pixels for 60 minutes, minute m sits at x = m * 4 on the scale.
constexpr int kScaleWidth = 240;  // four pixels a minute
// Odd, so the triangle's tip falls at 4.5; integer placement uses 9 / 2 = 4.
constexpr int kPointerWidth = 9;

// Read-only fields are display only: the user can select and copy the text but cannot type into
// them.
QLineEdit* readOnlyField(const char* name) {
    auto* field = named<QLineEdit>(name);
    field->setReadOnly(true);
    return field;
}

// The pixmap is 241 pixels wide so the tick for minute 60 at x 240 fits. Each minute from 0 to 60
// gets a tick rising from the baseline at y 9. Quarter hours start at y 0, every fifth minute at y
// 4 and the rest at y 7. For example, minute 30 is at x 120 and full height, and minute 7 is at x
// 28 and 2 pixels tall.
QPixmap drawScale() {
    QPixmap scale(kScaleWidth + 1, 10);
    scale.fill(Qt::transparent);
    QPainter p(&scale);
    p.setPen(Qt::darkGray);
    p.drawLine(0, 9, kScaleWidth, 9);
    for (int minute = 0; minute <= 60; ++minute) {
        const int x = minute * kScaleWidth / 60;
        p.drawLine(x, minute % 15 == 0 ? 0 : (minute % 5 == 0 ? 4 : 7), x, 9);
    }
    return scale;
}

// A 9 by 8 red triangle with its tip at the top centre (4.5, 0). Antialiasing smooths the slanted
// edges, and the tip falls on a half pixel.
QPixmap drawPointer() {
    QPixmap pointer(kPointerWidth, 8);
    pointer.fill(Qt::transparent);
    QPainter p(&pointer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawPolygon(
        QPolygonF({QPointF(kPointerWidth / 2.0, 0), QPointF(0, 8), QPointF(kPointerWidth, 8)}));
    return pointer;
}

}  // namespace

// The pointer values match the layout in buildStatusGroup: pointerHome = 4 - 9 / 2 = 0, the x
// where the pointer label is moved, and scaleStep = 240 / 60 = 4.0 pixels a minute. Notices
// default to on only when Qt's platform name begins with "wayland".
ProgramSetup designedSetup(std::string programFolder, std::string programFile) {
    ProgramSetup setup;
    setup.programFolder = std::move(programFolder);
    setup.programFile = std::move(programFile);
    setup.pointerHome = kScaleLeft - kPointerWidth / 2;
    setup.scaleStep = static_cast<float>(kScaleWidth) / 60.0f;
    setup.noticesByDefault = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return setup;
}

// Assigns the member widget pointers as it builds, so they stay unset until this runs. The top
// row, status and others groups, caps group, status bar and hidden test panel are stacked in that
// order.
QWidget* MainWindow::buildMainTab() {
    auto* page = named<QWidget>("tabMain");
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    btnCreateModify = named<QPushButton>("btnCreateModify", "Create / Modify");
    lblDayPeriod = named<QLabel>("lblDayPeriod");
    top->addWidget(btnCreateModify);
    // Stretch factor 1 gives the label all spare width, so the button keeps its natural size.
    top->addWidget(lblDayPeriod, 1);
    layout->addLayout(top);
    layout->addWidget(buildStatusGroup());
    layout->addWidget(buildOthersGroup());
    gbCaps = new CapsGroup;
    layout->addWidget(gbCaps);
    lblStatusBar = named<QLabel>("lblStatusBar");
    lblStatusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblStatusBar->setToolTip("Extra Message");
    layout->addWidget(lblStatusBar);
    layout->addWidget(buildTestControls());
    // The trailing stretch takes any extra height, so the controls stay packed at the top.
    layout->addStretch();
    return page;
}

// The group has three parts stacked vertically: a row with the status label and the two buttons, a
// form of read-only times and adapters, and the minute scale with its pointer.
QWidget* MainWindow::buildStatusGroup() {
    auto* gbCurrentStatus = named<QGroupBox>("gbCurrentStatus", " Current Status ");
    auto* layout = new QVBoxLayout(gbCurrentStatus);
    auto* buttons = new QHBoxLayout;
    btnDisabled = named<QPushButton>("btnDisabled", qs(kStopCaption));
    // Checkable, so the button stays down while on and reads as a toggle, not a one-shot action.
    btnDisabled->setCheckable(true);
    btnDisabled->setToolTip(qs(kStopHint));
    btnResetData = named<QPushButton>("btnResetData", "&Reset");
    lblOnlineStatus = named<QLabel>("lblOnlineStatus");
    QFont bold = lblOnlineStatus->font();
    bold.setBold(true);
    lblOnlineStatus->setFont(bold);
    onlineStatusSlot_ = new SteadyLabelSlot(lblOnlineStatus);
    // The label is placed through its slot, and the slot takes the row's spare width.
    buttons->addWidget(onlineStatusSlot_, 1);
    buttons->addWidget(btnDisabled);
    buttons->addWidget(btnResetData);
    layout->addLayout(buttons);

    auto* fields = new QFormLayout;
    edAdapter = readOnlyField("edAdapter");
    edStartTime = readOnlyField("edStartTime");
    edEndTime = readOnlyField("edEndTime");
    fields->addRow("Adapter(s)", edAdapter);
    fields->addRow("Start", edStartTime);
    fields->addRow("End", edEndTime);
    layout->addLayout(fields);

    auto* clock = new QHBoxLayout;
    lblSpendingHour = named<QLabel>("lblSpendingHour");
    lblSpendingHour->setToolTip("hour(s)");
    auto* scaleArea = new QWidget;
    // 4 + 240 + 9 = 253 pixels wide, so the pointer fits even at minute 60, where its left edge is
    // 4 + 240 - 4 = 240 and its right edge is 249. The area has no layout, so its children are
    // placed with move.
    scaleArea->setFixedSize(kScaleLeft + kScaleWidth + kPointerWidth, 20);
    imgScale = named<QLabel>("imgScale", scaleArea);
    imgScale->setPixmap(drawScale());
    // The scale is 10 pixels tall at y 0, so its baseline is at y 9.
    imgScale->move(kScaleLeft, 0);
    imgPointer = named<QLabel>("imgPointer", scaleArea);
    imgPointer->setPixmap(drawPointer());
    // At y 11, just below the baseline, with its left edge at x 0 so its tip points at the tick
    // for minute 0.
    imgPointer->move(kScaleLeft - kPointerWidth / 2, 11);
    clock->addWidget(lblSpendingHour);
    clock->addWidget(scaleArea);
    clock->addStretch();
    layout->addLayout(clock);
    return gbCurrentStatus;
}

// Four read-only fields in a form, each with its caption on the left.
QWidget* MainWindow::buildOthersGroup() {
    auto* gbOthers = named<QGroupBox>("gbOthers", " Others ");
    auto* fields = new QFormLayout(gbOthers);
    edIP = readOnlyField("edIP");
    edElapsed = readOnlyField("edElapsed");
    edReceived = readOnlyField("edReceived");
    edSent = readOnlyField("edSent");
    fields->addRow("IP Address(es)", edIP);
    fields->addRow("Time", edElapsed);
    fields->addRow("Downloaded", edReceived);
    fields->addRow("Uploaded", edSent);
    return gbOthers;
}

// The panel is built and filled, then hidden, so it takes no room in the tab unless something
// shows it. The buttons keep the object names Button1 to Button3 while their members carry
// descriptive names.
QWidget* MainWindow::buildTestControls() {
    auto* box = named<QWidget>("pnlTest");
    auto* layout = new QHBoxLayout(box);
    lblTest_CurMin = named<QLabel>("lblTest_CurMin");
    lblTest_UsedTimeNPrevMin = named<QLabel>("lblTest_UsedTimeNPrevMin");
    lblTest_FilePointer = named<QLabel>("lblTest_FilePointer");
    testOnlineButton = named<QPushButton>("Button1", "Set Online");
    advanceMinuteButton = named<QPushButton>("Button2", "XiUsedTime ++");
    autoMinuteButton = named<QPushButton>("Button3", "Auto-Plus Time");
    for (QWidget* w : std::initializer_list<QWidget*>{lblTest_CurMin, lblTest_UsedTimeNPrevMin,
                                                      lblTest_FilePointer, testOnlineButton,
                                                      advanceMinuteButton, autoMinuteButton}) {
        layout->addWidget(w);
    }
    box->hide();
    return box;
}

// The cap, app usage, export and household groups are built from the matching parts of program_.
// The household's cap is also added to the cap settings group, and it is taken before the
// household group is built.
QWidget* MainWindow::buildSettingsTab() {
    auto* page = named<QWidget>("tabSettings");
    auto* layout = new QVBoxLayout(page);
    auto* startup = named<QGroupBox>("gbStartup");
    auto* startupLayout = new QVBoxLayout(startup);
    chkRunMe = named<QCheckBox>("chkRunMe", "Run at system startup ( in tray )");
    chkInTray = named<QCheckBox>("chkInTray", "Show icon in tray");
    startupLayout->addWidget(chkRunMe);
    startupLayout->addWidget(chkInTray);
    layout->addWidget(startup);
    layout->addWidget(buildAlertGroup());
    layout->addWidget(buildAdapterGroup());
    gbCapSettings = new CapSettingsGroup(program_.caps(), program_.metered(), program_.capHangUp());
    gbCapSettings->addHouseholdCap(program_.household().cap());
    layout->addWidget(gbCapSettings);
    gbAppUsage = new AppUsageGroup(program_.appUsage());
    layout->addWidget(gbAppUsage);
    gbExport = new ExportGroup(program_.figuresExport());
    layout->addWidget(gbExport);
    gbHousehold = new HouseholdGroup(program_.household());
    layout->addWidget(gbHousehold);
    return page;
}

QWidget* MainWindow::buildAlertGroup() {
    auto* gbAlert = named<QGroupBox>("gbAlert", " Alert ");
    auto* layout = new QVBoxLayout(gbAlert);
    // Each box gets an object name through named, so it can be looked up by that name.
    chkSixtyMinsToAlert = named<QCheckBox>("chkSixtyMinsToAlert", "Every 60 mins ");
    chkAutoClose_60MinsForm =
        named<QCheckBox>("chkAutoClose_60MinsForm", "Automatically close window");
    chkAlertNoSound = named<QCheckBox>("chkAlertNoSound", "Do not play sound");
    chkAfterDisconnection = named<QCheckBox>("chkAfterDisconnection", "After disconnection");
    // Built and placed in the layout like the others, but hidden.
    chkAfterDisconnection->hide();
    cbAlertPos = named<QComboBox>("cbAlertPos");  // a drop-down list: no text of its own
    // Items follow the order of kAlertPositions, so a combo index corresponds to a position in
    // that list.
    for (std::string_view position : kAlertPositions) {
        cbAlertPos->addItem(qs(position));
    }
    cbAlertPos->installEventFilter(this);  // Enter stores the position
    auto* position = new QHBoxLayout;
    position->addWidget(new QLabel("Position:"));
    position->addWidget(cbAlertPos, 1);
    // The four boxes are added in this order, above the position row. The hidden one takes no
    // space.
    for (QCheckBox* box :
         {chkSixtyMinsToAlert, chkAutoClose_60MinsForm, chkAlertNoSound, chkAfterDisconnection}) {
        layout->addWidget(box);
    }
    layout->addLayout(position);
    chkDesktopNotifications =
        named<QCheckBox>("chkDesktopNotifications", "Also show alerts as desktop notifications");
    layout->addWidget(chkDesktopNotifications);
    return gbAlert;
}

// The adapter list takes the row's spare width. The radio buttons, tunnel checkbox and Apply and
// Refresh buttons stack in a column to its right, pushed to the top by a stretch.
QWidget* MainWindow::buildAdapterGroup() {
    auto* gbAdapters = named<QGroupBox>("gbAdapters", qs(AdapterGroupCaptions::Adapters));
    auto* layout = new QHBoxLayout(gbAdapters);
    lstAdapters = named<QListWidget>("lstAdapters");
    layout->addWidget(lstAdapters, 1);
    auto* side = new QVBoxLayout;
    rbRAS = named<QRadioButton>("rbRAS");
    rbAll = named<QRadioButton>("rbAll");
    rbFromList = named<QRadioButton>("rbFromList");
    // With auto-exclusivity off and no button group, clicking one radio button does not uncheck
    // the others, so which ones are checked depends wholly on the code that sets them.
    for (QRadioButton* rb : {rbRAS, rbAll, rbFromList}) {
        rb->setAutoExclusive(false);  // the model decides, also that none is checked
        side->addWidget(rb);
    }
    chkTunnelInterfaces =
        named<QCheckBox>("chkTunnelInterfaces", qs(AdapterGroupCaptions::TunnelInterfaces));
    side->addWidget(chkTunnelInterfaces);
    btnAdaptersApply = named<QPushButton>("btnAdaptersApply", qs(AdapterGroupCaptions::Apply));
    btnAdaptersRefresh =
        named<QPushButton>("btnAdaptersRefresh", qs(AdapterGroupCaptions::Refresh));
    side->addWidget(btnAdaptersApply);
    side->addWidget(btnAdaptersRefresh);
    side->addStretch();
    layout->addLayout(side);
    return gbAdapters;
}

// The spin box accepts 0 to 1440. The checkbox and the status label sit below it, and a stretch
// takes the remaining height.
QWidget* MainWindow::buildAlertTab() {
    auto* page = named<QWidget>("tabAlert");
    auto* layout = new QVBoxLayout(page);
    seAlertMin = named<QSpinBox>("seAlertMin");
    seAlertMin->setRange(0, 1440);
    chkKeepAlertSet = named<QCheckBox>("chkKeepAlertSet", "Keep this setting");
    lblAlertStatus = named<QLabel>("lblAlertStatus");
    layout->addWidget(seAlertMin);
    layout->addWidget(chkKeepAlertSet);
    layout->addWidget(lblAlertStatus);
    layout->addStretch();
    return page;
}

QWidget* MainWindow::buildSettings2Tab() {
    auto* page = named<QWidget>("tabSettings2");
    auto* layout = new QVBoxLayout(page);
    // The phone-book list is a local, not a member, so nothing outside this method keeps a handle
    // to it.
    auto* gbRecordEntries =
        named<QGroupBox>("gbRecordEntries", qs(AdapterGroupCaptions::PhoneBooks));
    auto* entries = new QVBoxLayout(gbRecordEntries);
    auto* lstPhoneBook = named<QListWidget>("lstPhoneBook");
    chkAlwaysRecord = named<QCheckBox>("chkAlwaysRecord", qs(AdapterGroupCaptions::AlwaysRecord));
    entries->addWidget(lstPhoneBook);
    entries->addWidget(chkAlwaysRecord);
    // Its two buttons do nothing: the list is never filled.
    entries->addWidget(
        named<QPushButton>("btnPhoneBookRefresh", qs(AdapterGroupCaptions::Refresh)));
    entries->addWidget(
        named<QPushButton>("btnPhoneBookSave", qs(AdapterGroupCaptions::PhoneBookSave)));
    // Both groups on this tab are hidden after building, so the page shows only empty space unless
    // they are shown again.
    gbRecordEntries->hide();
    auto* gbFee = named<QGroupBox>("gbFee", " Fee ");
    auto* fee = new QFormLayout(gbFee);
    edBasicFee = named<QLineEdit>("edBasicFee");
    // Limits the basic fee to 6 characters. The per-minute fee field has no limit.
    edBasicFee->setMaxLength(6);
    edAMinFee = named<QLineEdit>("edAMinFee");
    fee->addRow("Bacic fee", edBasicFee);
    fee->addRow("1 min for", edAMinFee);
    // A row with a widget and no label, so the Apply button spans the form's width.
    fee->addRow(named<QPushButton>("BitBtn1", "&Apply"));
    gbFee->hide();
    layout->addWidget(gbRecordEntries);
    layout->addWidget(gbFee);
    layout->addStretch();
    return page;
}

}  // namespace kestro::ui
