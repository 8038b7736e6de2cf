#pragma once
// Plays the user's part in the "Create Personal File" dialog and the name prompt it opens:
// each queued step acts on the modal window it is meant for, in turn. Message boxes are left
// to ModalBoxAnswerer. A dialog or prompt that waits with no step for it is closed after a
// time limit and recorded, so a test fails instead of hanging.

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

#include "modal_box_answerer.h"
#include "ui/profile_dialog.h"

namespace kestro::test {

class ProfileDialogDriver {
  public:
    explicit ProfileDialogDriver(ModalBoxAnswerer& boxes) : boxes_(boxes) {
        poll_.setInterval(kPollMs);
        QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
        poll_.start();
    }

    // The next time the dialog waits for the user, `act` runs on it.
    void inDialog(std::function<void(ui::ProfileDialog&)> act) {
        steps_.push_back(
            {Kind::Dialog, [act](QWidget* w) { act(*static_cast<ui::ProfileDialog*>(w)); }});
    }
    // The name prompt is answered with `name`; `thenBox`: a message box is expected next.
    void typeName(const QString& name, bool thenBox = false) {
        steps_.push_back({Kind::Prompt, [this, name, thenBox](QWidget* w) {
                              auto* prompt = static_cast<QInputDialog*>(w);
                              record(*prompt);
                              prompt->setTextValue(name);
                              if (thenBox) {
                                  boxes_.expectBox();
                              }
                              prompt->accept();
                          }});
    }
    void cancelName() {
        steps_.push_back({Kind::Prompt, [this](QWidget* w) {
                              auto* prompt = static_cast<QInputDialog*>(w);
                              record(*prompt);
                              prompt->reject();
                          }});
    }

    bool allPlayed() const { return steps_.empty(); }

    QStringList promptTexts;   // the text each name prompt showed for editing
    QStringList promptLabels;  // the prompt's caption and text: "caption|label"
    QStringList unexpected;    // windows nobody expected, closed

  private:
    enum class Kind { Dialog, Prompt, Other };
    struct Step {
        Kind kind;
        std::function<void(QWidget*)> act;
    };
    static constexpr int kPollMs = 20;
    static constexpr int kLimitMs = 3000;

    void record(const QInputDialog& prompt) {
        promptTexts.append(prompt.textValue());
        promptLabels.append(prompt.windowTitle() + "|" + prompt.labelText());
    }

    static Kind kindOf(QWidget* w) {
        if (qobject_cast<ui::ProfileDialog*>(w) != nullptr) {
            return Kind::Dialog;
        }
        return qobject_cast<QInputDialog*>(w) != nullptr ? Kind::Prompt : Kind::Other;
    }

    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || qobject_cast<QMessageBox*>(w) != nullptr || w == acting_) {
            return;
        }
        if (!steps_.empty() && steps_.front().kind == kindOf(w)) {
            Step step = steps_.front();
            steps_.pop_front();
            waitedMs_ = 0;
            acting_ = w;
            // Not from inside this timer: the step may open a nested event loop.
            QTimer::singleShot(0, w, [this, step, target = QPointer<QWidget>(w)] {
                if (target) {
                    step.act(target);
                }
                acting_ = nullptr;
            });
            return;
        }
        if ((waitedMs_ += kPollMs) > kLimitMs) {
            unexpected.append(w->metaObject()->className() + QString(" ") + w->windowTitle());
            waitedMs_ = 0;
            if (auto* dialog = qobject_cast<QDialog*>(w)) {
                dialog->reject();
            }
        }
    }

    ModalBoxAnswerer& boxes_;
    QTimer poll_;
    std::deque<Step> steps_;
    QPointer<QWidget> acting_;
    int waitedMs_ = 0;
};

}  // namespace kestro::test
