#include "ui/screen_centre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kestro::ui {

namespace {

// Centres its window at the show event the program's own show() sends; a show that the
// desktop makes (a restore from the task bar) leaves the window where it is.
class CentreWhenShown final : public QObject {
  public:
    CentreWhenShown(QWidget& window, Centring centring) : QObject(&window), centring_(centring) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            auto* window = static_cast<QWidget*>(watched);
            centreOnScreen(*window);
            if (centring_ == Centring::FirstShow) {
                window->removeEventFilter(this);
                deleteLater();
            }
        }
        return false;
    }

  private:
    Centring centring_;
};

}  // namespace

void centreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen != nullptr ? screen->availableGeometry().center() : frame.center());
    window.move(frame.topLeft());
}

void centreWhenShown(QWidget& window, Centring centring) {
    new CentreWhenShown(window, centring);
}

}  // namespace kestro::ui
