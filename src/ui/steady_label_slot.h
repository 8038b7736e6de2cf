#pragma once
// Holds a label whose text changes every second (the online status's moving dots) outside any
// layout. In a layout each new text would have every layout up to the window done again and
// repainted, although the row gives the label the same room whatever it says. The slot takes
// the room the row gives it and asks for more only when a text needs more than any before it.

#include <QLabel>
#include <QResizeEvent>
#include <QSet>
#include <QString>
#include <QWidget>

namespace kestro::ui {

class SteadyLabelSlot final : public QWidget {
  public:
    explicit SteadyLabelSlot(QLabel* label) : label_(label) {
        label_->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        reserve();
    }
    QSize sizeHint() const override { return reserved_; }
    QSize minimumSizeHint() const override { return reserved_; }

    // Called after each new text: the slot grows when the text needs more room than it has.
    // A text met before is not laid out again: the moving dots come round every few seconds.
    void fit() {
        if (fitted_.contains(label_->text())) {
            return;
        }
        if (fitted_.size() >= kTextsKept) {
            fitted_.clear();
        }
        fitted_.insert(label_->text());
        if (reserve()) {
            updateGeometry();
        }
    }

  protected:
    // A new font or style may give a text another size.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            fitted_.clear();
        }
        QWidget::changeEvent(event);
    }

    // The label keeps the slot's fixed size: a label of a fixed size tells nobody of a new
    // text, where one of a free size posts a layout request to its parent, an event (and a
    // wakeup of the event loop) every second.
    void resizeEvent(QResizeEvent* event) override {
        label_->setFixedSize(event->size());
        label_->move(0, 0);
    }

  private:
    // Widens the reserved room to the label's need; answers whether it grew.
    bool reserve() {
        const QSize need = label_->minimumSizeHint().expandedTo(
            {0, label_->fontMetrics().height() + label_->contentsMargins().top() +
                    label_->contentsMargins().bottom()});
        if (need.width() <= reserved_.width() && need.height() <= reserved_.height()) {
            return false;
        }
        reserved_ = reserved_.expandedTo(need);
        return true;
    }

    static constexpr qsizetype kTextsKept = 32;

    QLabel* label_;
    QSize reserved_{0, 0};
    QSet<QString> fitted_;  // texts the reserved room is known to hold
};

}  // namespace kestro::ui
