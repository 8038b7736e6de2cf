/*
 * Builds the two cap groups of the main window and copies the models' state into them. CapsGroup
 * gives each cap kind three grid lines (name, bar and figures; then pace; then allowance), and
 * showCaps and showMetered only touch a widget whose text, value or visibility differs.
 * CapSettingsGroup builds an edit per cap kind, two warning spin boxes, the metered option and the
 * hang-up box; each user edit goes to CapsModel, MeteredMark, CapHangUp or the household cap,
 * followed by edited(). showSettings copies the stored values back and blocks the spin boxes' and
 * check boxes' signals, so the copy is not taken for an edit. addHouseholdCap appends a row to the
 * form the constructor built and refreshes it.
 */
#include "ui/caps_group.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/settings/setting_values.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

// The object names of each cap's controls: "Downloaded" gives pbCapDownloaded,
// lblCapDownloaded, lblCapDownloadedPace, lblCapDownloadedAllowance and edCapDownloaded.
constexpr const char* kCapStems[kCapCount] = {"Downloaded", "Uploaded", "Total", "OnlineTime"};

// Joins prefix, the kind's stem and suffix. For example, "lblCap", Uploaded and "Pace" give
// "lblCapUploadedPace". kCapStems is indexed by capIndex(kind), so that index must stay below
// kCapCount.
QString capControlName(const char* prefix, CapKind kind, const char* suffix) {
    return QString::fromLatin1(prefix) + QString::fromLatin1(kCapStems[capIndex(kind)]) +
           QString::fromLatin1(suffix);
}

// Creates the control from the given constructor arguments and names it after the cap. It has no
// parent until a layout adds it, and the layout then reparents it to the group.
template <class T, class... Args>
T* capControl(const char* prefix, CapKind kind, const char* suffix, Args&&... args) {
    T* control = new T(std::forward<Args>(args)...);
    control->setObjectName(capControlName(prefix, kind, suffix));
    return control;
}

// Sets the label only when the converted text differs from the one it shows, so a repeated refresh
// with the same figures leaves the label alone.
void setText(QLabel* label, const std::string& text) {
    const QString value = qs(text);
    if (label->text() != value) {
        label->setText(value);
    }
}

// Figures as wide as a period's figures commonly grow, in the widest digits.
constexpr const char* kWideCapFigures = "8,888.88 MB / 8,888.88 GB / 8888%";

// Placeholder hints, indexed by capIndex like kCapStems; online time is typed in hours, the other
// caps with a byte unit.
constexpr const char* kCapHints[kCapCount] = {"e.g. 50 GB", "e.g. 800 MB", "e.g. 60 GB",
                                              "hours, e.g. 40"};

}  // namespace

CapsGroup::CapsGroup(QWidget* parent) : QGroupBox(" Caps ", parent) {
    setObjectName("gbCaps");
    auto* layout = new QGridLayout(this);
    int line = 0;
    // Each cap starts at grid line `line`. Name, bar and figures sit in columns 0 to 2, and pace
    // and allowance sit on the next two lines across columns 1 and 2. `line` then steps by 3, so
    // the days-left and metered labels come after the last cap.
    for (const CapKind kind : kCapKinds) {
        Row& row = rows_[capIndex(kind)];
        row.name = new QLabel(qs(capName(kind)));
        row.bar = capControl<QProgressBar>("pbCap", kind, "");
        // The bar runs 0 to 100, so model.percent is shown as a share of the cap; the figures
        // label carries the numbers.
        row.bar->setRange(0, 100);
        row.bar->setTextVisible(false);
        row.bar->setMaximumHeight(12);
        row.figures = capControl<QLabel>("lblCap", kind, "");
        row.pace = capControl<QLabel>("lblCap", kind, "Pace");
        row.allowance = capControl<QLabel>("lblCap", kind, "Allowance");
        // Figures that grow as the period goes on never widen the window: the figures keep
        // the width of large ones, and the longer lines wrap.
        row.figures->setMinimumWidth(row.figures->fontMetrics().horizontalAdvance(kWideCapFigures));
        row.figures->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel* wrapped : {row.pace, row.allowance}) {
            wrapped->setWordWrap(true);
            // With an Ignored width the wrapped label does not ask for its one-line width. It
            // takes what the two columns give, and height-for-width lets the grid give it more
            // height once it wraps.
            QSizePolicy wraps(QSizePolicy::Ignored, QSizePolicy::Preferred);
            wraps.setHeightForWidth(true);
            wrapped->setSizePolicy(wraps);
        }
        layout->addWidget(row.name, line, 0);
        layout->addWidget(row.bar, line, 1);
        layout->addWidget(row.figures, line, 2);
        layout->addWidget(row.pace, line + 1, 1, 1, 2);
        layout->addWidget(row.allowance, line + 2, 1, 1, 2);
        line += 3;
    }
    lblCapDaysLeft = named<QLabel>("lblCapDaysLeft");
    layout->addWidget(lblCapDaysLeft, line, 0, 1, 3);
    lblCapMetered = named<QLabel>("lblCapMetered");
    lblCapMetered->setWordWrap(true);
    // Stays hidden until showMetered has a line to show.
    lblCapMetered->hide();
    layout->addWidget(lblCapMetered, line + 1, 0, 1, 3);
    // The bar column takes all the spare width.
    layout->setColumnStretch(1, 1);
    // The group starts hidden; showCaps shows it when the view says so.
    hide();
}

void CapsGroup::showCaps(const CapsView& view) {
    for (const CapKind kind : kCapKinds) {
        const CapRow& model = view.rows[capIndex(kind)];
        const Row& row = rows_[capIndex(kind)];
        // Name, bar and figures follow model.shown alone. Pace and allowance also need text, so an
        // empty line leaves no blank row.
        for (QWidget* w : std::initializer_list<QWidget*>{row.name, row.bar, row.figures}) {
            w->setVisible(model.shown);
        }
        row.pace->setVisible(model.shown && !model.pace.empty());
        row.allowance->setVisible(model.shown && !model.allowance.empty());
        setText(row.figures, model.figures);
        setText(row.pace, model.pace);
        setText(row.allowance, model.allowance);
        // Compared first, like the texts, so an unchanged percent does not reset the bar.
        if (row.bar->value() != model.percent) {
            row.bar->setValue(model.percent);
        }
    }
    setText(lblCapDaysLeft, view.daysLeft);
    lblCapDaysLeft->setVisible(!view.daysLeft.empty());
    // isVisibleTo(parentWidget()) asks whether the group itself is set visible, whatever the
    // window's state. As a result, a group on a hidden tab is not shown again on every refresh.
    if (isVisibleTo(parentWidget()) != view.visible) {
        setVisible(view.visible);
    }
}

void CapsGroup::showMetered(const MeteredMark& metered) {
    // The state line and the mark note are joined by a newline only when both exist: "a" and "b"
    // give "a\nb", and "" and "b" give "b". With both empty the label hides.
    std::string text = metered.stateLine();
    if (!metered.markNote().empty()) {
        text += (text.empty() ? "" : "\n") + metered.markNote();
    }
    setText(lblCapMetered, text);
    lblCapMetered->setVisible(!text.empty());
}

// editingFinished fires on Return or when the box loses the focus, so a cap is handed to the model
// once typing is done, not on every keystroke.
CapSettingsGroup::CapSettingsGroup(CapsModel& caps, MeteredMark& metered, CapHangUp& hangUp,
                                   QWidget* parent)
    : QGroupBox(" Caps of the period ", parent), caps_(caps), metered_(metered), hangUp_(hangUp) {
    setObjectName("gbCapSettings");
    auto* layout = new QVBoxLayout(this);
    auto* fields = fields_ = new QFormLayout;
    for (const CapKind kind : kCapKinds) {
        QLineEdit* edit = capControl<QLineEdit>("edCap", kind, "");
        edit->setPlaceholderText(QString::fromLatin1(kCapHints[capIndex(kind)]));
        edit->setMaxLength(40);
        edits_[capIndex(kind)] = edit;
        // The online-time row is captioned in hours, matching its hint; the other rows take the
        // cap's own name.
        fields->addRow(kind == CapKind::OnlineTime ? QString("Online hours") : qs(capName(kind)),
                       edit);
        connect(edit, &QLineEdit::editingFinished, this, [this, kind] { capEdited(kind); });
    }
    layout->addLayout(fields);
    auto* warnings = new QHBoxLayout;
    warnings->addWidget(new QLabel("Warn at"));
    // The names run parallel to thresholds_, which holds two boxes, one for each warning.
    const char* names[] = {"seCapWarnFirst", "seCapWarnSecond"};
    for (std::size_t i = 0; i < thresholds_.size(); ++i) {
        QSpinBox* box = named<QSpinBox>(names[i]);
        // A threshold of 0 means no warning, as the tooltip says.
        box->setRange(0, kCapPercentMax);
        box->setSuffix(" %");
        box->setToolTip("0: no warning");
        thresholds_[i] = box;
        warnings->addWidget(box);
        // The box's index tells the model which threshold, first or second, the percent is for.
        connect(box, &QSpinBox::valueChanged, this, [this, i](int percent) {
            caps_.setThreshold(i, percent);
            emit edited();
        });
        // Reads as "Warn at [first] and [second] of a cap".
        if (i == 0) {
            warnings->addWidget(new QLabel("and"));
        }
    }
    warnings->addWidget(new QLabel("of a cap"));
    warnings->addStretch();
    layout->addLayout(warnings);
    layout->addLayout(meteredOption());
    chkCapHangUp = named<QCheckBox>("chkCapHangUp");
    chkCapHangUp->setText("Hang up the dial-up connection at 100 %");
    chkCapHangUp->setToolTip(
        "Only a dial-up connection the program counts; never an adapter "
        "it only watches");
    connect(chkCapHangUp, &QCheckBox::toggled, this, [this](bool on) {
        hangUp_.setOption(on);
        emit edited();
    });
    layout->addWidget(chkCapHangUp);
    lblCapSettingsStatus = named<QLabel>("lblCapSettingsStatus");
    lblCapSettingsStatus->setWordWrap(true);
    lblCapSettingsStatus->setStyleSheet("color: #b00000");
    // Room for the reason whether it shows or not: a reason that comes or goes never moves
    // the boxes above or the controls below while the user types and clicks.
    lblCapSettingsStatus->setFixedHeight(lblCapSettingsStatus->fontMetrics().lineSpacing() * 3);
    lblCapSettingsStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy keepRoom = lblCapSettingsStatus->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    lblCapSettingsStatus->setSizePolicy(keepRoom);
    layout->addWidget(lblCapSettingsStatus);
    showSettings();
}

void CapSettingsGroup::addHouseholdCap(HouseholdCap& cap) {
    // Once household_ is set, showSettings also copies the household's typed cap and appends its
    // status.
    household_ = &cap;
    edCapHousehold = named<QLineEdit>("edCapHousehold");
    edCapHousehold->setPlaceholderText("e.g. 1 TB, every machine together");
    edCapHousehold->setMaxLength(40);
    fields_->addRow("Household total", edCapHousehold);
    connect(edCapHousehold, &QLineEdit::editingFinished, this, [this] {
        // The raw text goes to the household cap; whether it is refused shows through its status
        // on the next showSettings.
        household_->setCap(edCapHousehold->text().toStdString());
        emit edited();
    });
    showSettings();
}

// "Mark the connection metered at [80] %", for the desktop's programs to back off.
QLayout* CapSettingsGroup::meteredOption() {
    auto* row = new QHBoxLayout;
    chkCapMarkMetered = named<QCheckBox>("chkCapMarkMetered");
    chkCapMarkMetered->setText("Mark the connection metered at");
    chkCapMarkMetered->setToolTip(
        "Tells the network manager, until it forgets it, that the counted connection is "
        "metered once a byte cap's use reaches this share; its stored profile is unchanged");
    seCapMarkMeteredAt = named<QSpinBox>("seCapMarkMeteredAt");
    // Unlike the warning boxes, 0 is not offered; marking is turned off only through the check
    // box.
    seCapMarkMeteredAt->setRange(1, kCapPercentMax);
    seCapMarkMeteredAt->setSuffix(" %");
    row->addWidget(chkCapMarkMetered);
    row->addWidget(seCapMarkMeteredAt);
    row->addStretch();
    connect(chkCapMarkMetered, &QCheckBox::toggled, this, [this](bool on) {
        metered_.setOption(on);
        emit edited();
    });
    connect(seCapMarkMeteredAt, &QSpinBox::valueChanged, this, [this](int percent) {
        metered_.setPercent(percent);
        emit edited();
    });
    // The caller adds the returned layout, which then owns the row.
    return row;
}

void CapSettingsGroup::capEdited(CapKind kind) {
    // Reads the box's text as it stands. Whether the model accepted it shows on the next
    // showSettings, through capRefused and settingsStatus.
    caps_.setCap(kind, edits_[capIndex(kind)]->text().toStdString());
    emit edited();
}

void CapSettingsGroup::showSettings() {
    for (const CapKind kind : kCapKinds) {
        QLineEdit* edit = edits_[capIndex(kind)];
        const QString stored = qs(caps_.typedCap(kind));
        // A refused text stays in its box, to be mended, after the box loses the focus.
        const bool refusedTyping = caps_.capRefused(kind) && edit->isModified();
        // A box with the focus is never overwritten, so a refresh while the user types keeps the
        // text.
        if (!edit->hasFocus() && !refusedTyping && edit->text() != stored) {
            edit->setText(stored);
        }
    }
    for (std::size_t i = 0; i < thresholds_.size(); ++i) {
        // The blocker lasts one iteration; without it setValue would emit valueChanged, call
        // setThreshold and emit edited() for a value that only came from the model.
        const QSignalBlocker quiet(thresholds_[i]);
        thresholds_[i]->setValue(caps_.threshold(i));
    }
    {
        const QSignalBlocker quietBox(chkCapMarkMetered);
        const QSignalBlocker quietShare(seCapMarkMeteredAt);
        const QSignalBlocker quietHangUp(chkCapHangUp);
        chkCapHangUp->setChecked(hangUp_.optionOn());
        chkCapMarkMetered->setChecked(metered_.optionOn());
        seCapMarkMeteredAt->setValue(metered_.percent());
    }
    // The caps' reason comes first and the household's second, joined by a newline when both
    // exist.
    std::string status = caps_.settingsStatus();
    if (household_ != nullptr) {
        const QString stored = qs(household_->typedCap());
        if (!edCapHousehold->hasFocus() && edCapHousehold->text() != stored) {
            edCapHousehold->setText(stored);
        }
        if (!household_->status().empty()) {
            status += (status.empty() ? "" : "\n") + household_->status();
        }
    }
    setText(lblCapSettingsStatus, status);
    // The tooltip holds the whole reason for whatever the fixed three-line height clips.
    lblCapSettingsStatus->setToolTip(qs(status));
    lblCapSettingsStatus->setVisible(!status.empty());
}

}  // namespace kestro::ui
