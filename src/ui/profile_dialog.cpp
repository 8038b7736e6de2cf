/*
 * Builds a fixed-size dialog whose texts and day lists come from a ProfileDialogModel, and hands
 * the user's choices back to it. The constructor builds the widgets, then calls model_.start(),
 * then copies the model's state into them with showModel. OK, Load and Cancel each call the model:
 * create and load are given the dialog itself, which offers askText and chooseFile for asking the
 * user. The dialog then closes only if the model reports that it is closed.
 */
#include "ui/profile_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/profile/profile_texts.h"
#include "ui/screen_centre.h"
#include "ui/widget_names.h"

namespace kestro::ui {

namespace {

// The same 10-pixel margin on all four sides of the dialog.
constexpr int kBorder = 10;
// The information text wraps inside a fixed 289 by 129 box, so longer text cannot widen or
// heighten the dialog.
constexpr int kInformationWidth = 289;
constexpr int kInformationHeight = 129;

// "Description(*.kst)|*.kst" as the toolkit writes a filter: the patterns in parentheses.
QString toolkitFilter(const std::string& filter) {
    const QString text = qs(filter);
    const QString description = text.section('|', 0, 0);
    const QString pattern = text.section('|', 1, 1);
    // "Profiles|*.kst" becomes "Profiles (*.kst)". "Description(*.kst)|*.kst" already has '(' and
    // is kept whole. Text without '|' gets an empty pattern: "Profiles" becomes "Profiles ()".
    return description.contains('(') ? description : description + " (" + pattern + ")";
}

QLabel* boldLabel(const char* name, std::string_view caption) {
    auto* label = named<QLabel>(name, qs(caption));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Editable, so the user can type a day. NoInsert keeps typed text out of the item list, and
// takeDays reads it back through currentText.
QComboBox* dayBox(const char* name) {
    auto* box = named<QComboBox>(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

}  // namespace

// QFileDialog returns an empty string when the user cancels, and chooseFile treats that as no
// choice.
QString chooseFileWithDialog(QWidget* parent, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

ProfileDialog::ProfileDialog(ProfileDialogModel& model, QWidget* owner,
                             ProfileFileChooser chooseFile)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      model_(model),
      chooseFile_(std::move(chooseFile)) {
    setObjectName("ProfileDialog");
    setWindowTitle(qs(profiletext::Caption));
    // Widgets are built before the model starts, and they are filled only after start, so they
    // show the state that start leaves.
    build();
    model_.start();
    showModel();
}

void ProfileDialog::build() {
    lblInformation = named<QLabel>("lblInformation");
    lblInformation->setWordWrap(true);
    lblInformation->setFixedSize(kInformationWidth, kInformationHeight);
    lblInformation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* Bevel1 = named<QFrame>("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    auto* Label1 = boldLabel("Label1", profiletext::StartingDayLabel);
    cbStartingDay = dayBox("cbStartingDay");
    auto* Label2 = boldLabel("Label2", profiletext::EndingDayLabel);
    cbEndingDay = dayBox("cbEndingDay");
    lblActiveUser = named<QLabel>("lblActiveUser");
    auto* btnLoad = named<QPushButton>("btnLoad", qs(profiletext::Load));
    auto* btnOK = named<QPushButton>("btnOK", qs(profiletext::OK));
    auto* btnCancel = named<QPushButton>("btnCancel", qs(profiletext::Cancel));
    // As the default button, OK is pressed by Enter anywhere in the dialog.
    btnOK->setDefault(true);

    auto* days = new QGridLayout;
    days->addWidget(Label1, 0, 0);
    days->addWidget(cbStartingDay, 0, 1);
    days->addWidget(Label2, 1, 0);
    days->addWidget(cbEndingDay, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLoad);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // sized to its content, not resizable
    layout->addWidget(lblInformation);
    layout->addWidget(Bevel1);
    layout->addLayout(days);
    layout->addWidget(lblActiveUser);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The typed or chosen days reach the model before create, so create works on what the
        // combo boxes show.
        takeDays();
        model_.create(*this);
        closeWhenDone();
    });
    connect(btnLoad, &QPushButton::clicked, this, [this] {
        model_.load(*this);
        closeWhenDone();
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // Cancel also closes only if the model says so: the dialog stays open while the model is
        // not closed.
        model_.cancel();
        closeWhenDone();
    });
}

void ProfileDialog::showModel() {
    lblInformation->setText(qs(model_.information()));
    for (auto [box, combo] : {std::pair{cbStartingDay, &model_.startingDay()},
                              std::pair{cbEndingDay, &model_.endingDay()}}) {
        // Clearing first keeps repeated calls from adding the items twice. The text is set after
        // the items, since an editable box can show text that is not in its list.
        box->clear();
        for (const std::string& item : combo->items) {
            box->addItem(qs(item));
        }
        box->setCurrentText(qs(combo->text));
    }
    lblActiveUser->setText(qs(model_.activeFileLine()));
}

void ProfileDialog::takeDays() {
    model_.enterDays(cbStartingDay->currentText().toStdString(),
                     cbEndingDay->currentText().toStdString());
}

void ProfileDialog::closeWhenDone() {
    // accept() is used for every way of closing, including Cancel, so exec returns Accepted in
    // each case.
    if (model_.closed()) {
        accept();
    }
}

std::optional<std::string> ProfileDialog::askText(const std::string& caption,
                                                  const std::string& prompt,
                                                  const std::string& text) {
    // On the heap: the dialog, its owner, may be gone when the prompt's event loop returns.
    QPointer<QInputDialog> query = new QInputDialog(this);
    query->setWindowTitle(qs(caption));
    query->setLabelText(qs(prompt));
    query->setTextValue(qs(text));
    // The input dialog is re-centred each time it is shown.
    centreWhenShown(*query, Centring::EachShow);
    const int result = query->exec();
    std::optional<std::string> answer;
    // If the input dialog was deleted during exec, the QPointer is null: no answer is read, and
    // the delete below deletes nothing.
    if (query && result == QDialog::Accepted) {
        answer = query->textValue().toStdString();
    }
    delete query;
    return answer;
}

std::optional<std::string> ProfileDialog::chooseFile(const std::string& folder,
                                                     const std::string& filter) {
    // Goes through the chooser given to the constructor, such as chooseFileWithDialog. An empty
    // path means the user chose nothing.
    const QString path = chooseFile_(this, qs(folder), toolkitFilter(filter));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

}  // namespace kestro::ui
