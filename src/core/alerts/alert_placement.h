#pragma once
// Where an alert window slides in: from just outside the chosen corner's edge of the screen's
// work area to lying exactly against that edge, one pixel per frame. The window animates the
// slide with its own timer, so the slide never holds the tick that raised the alert.

#include <string_view>

namespace kestro {

enum class AlertCorner { UpperLeft, UpperRight, LowerLeft, LowerRight };

// The corner named by the Position box's text; an empty text or one that is no item gives the
// lower right corner.
AlertCorner cornerOf(std::string_view positionText);

struct ScreenPoint {
    int left = 0;
    int top = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// The part of the screen that windows may cover (the screen without its task bars).
struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The alert window's final outer size.
struct WindowSize {
    int width = 0;
    int height = 0;
};

struct SlideIn {
    static constexpr int kFrameIntervalMs = 2;

    ScreenPoint start;  // placed here, then shown
    ScreenPoint end;    // reached after `frames` frames
    int step = 0;       // pixels added to the top per frame: +1 downwards, -1 upwards
    int frames = 0;     // the window's height

    // The place after `done` frames; frames beyond the last keep the end place.
    ScreenPoint placeAfter(int done) const;
};

SlideIn slideInFor(AlertCorner corner, ScreenArea area, WindowSize window);

}  // namespace kestro
