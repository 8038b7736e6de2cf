#pragma once
// Windows that open in the middle of the screen: the About box, the warnings, the directory
// chooser, the dial-up window and the name prompt all go through these.

class QWidget;

namespace kestro::ui {

// Moves a top-level window so that its frame lies in the middle of the primary screen's
// available area.
void centreOnScreen(QWidget& window);

enum class Centring {
    EachShow,   // a window made for one use, or one that opens afresh each time
    FirstShow,  // a window that lives on: later it comes back where the user left it
};

// From now on the window is centred on the screen as the program shows it, after it has
// sized itself and before it reaches the screen.
void centreWhenShown(QWidget& window, Centring centring);

}  // namespace kestro::ui
