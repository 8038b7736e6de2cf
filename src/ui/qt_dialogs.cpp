/*
 * Each box is modal, run with exec on the stack, titled with the program caption and closed by its
 * single OK button; beep is the application's system beep.
 */
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "core/settings/program_title.h"

namespace kestro::ui {

namespace {

void showBox(QMessageBox::Icon icon, const std::string& text) {
    // The caption is passed by pointer and length, so it needs no terminating zero.
    QMessageBox box(icon, QString::fromUtf8(kProgramCaption.data(), kProgramCaption.size()),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

}  // namespace

void QtDialogs::beep() {
    QApplication::beep();
}

void QtDialogs::showError(const std::string& text) {
    showBox(QMessageBox::Critical, text);
}

void QtDialogs::showInformation(const std::string& text) {
    showBox(QMessageBox::Information, text);
}

}  // namespace kestro::ui
