#pragma once
// Answers modal boxes so that a test never waits on one forever: an expected box is answered
// with OK and its text kept; a box nobody expected is closed too and recorded, so the test
// fails instead of hanging.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace kestro::test {

class ModalBoxAnswerer {
  public:
    ModalBoxAnswerer() {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerOpenBox(); });
        poll_.start();
    }

    // The next box is expected; it counts as unexpected when it comes after `limitMs`.
    void expectBox(int limitMs = 3000) {
        expected_ = true;
        QTimer::singleShot(limitMs, &poll_, [this] { expected_ = false; });
    }

    QStringList answered;    // texts of the expected boxes, in order
    QStringList unexpected;  // texts of the boxes nobody expected

  private:
    void answerOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        (expected_ ? answered : unexpected).append(box->text());
        expected_ = false;
        box->done(QMessageBox::Ok);
    }

    QTimer poll_;
    bool expected_ = false;
};

}  // namespace kestro::test
