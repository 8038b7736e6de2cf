/*
 * Maps the Position box's text to a corner and works out the vertical slide of an alert window
 * into that corner of the work area.
 */
#include "core/alerts/alert_placement.h"

#include <algorithm>

#include "core/settings/setting_values.h"

namespace kestro {

AlertCorner cornerOf(std::string_view positionText) {
    constexpr AlertCorner kCorners[] = {AlertCorner::UpperLeft, AlertCorner::UpperRight,
                                        AlertCorner::LowerLeft, AlertCorner::LowerRight};
    // The position at index i names kCorners[i], so the two lists must stay in the same order.
    for (std::size_t i = 0; i < kAlertPositions.size(); ++i) {
        if (positionText == kAlertPositions[i]) {
            return kCorners[i];
        }
    }
    return AlertCorner::LowerRight;
}

ScreenPoint SlideIn::placeAfter(int done) const {
    // Clamped so that a negative frame count or one past the end stays between the start and end
    // places.
    const int moved = std::clamp(done, 0, frames);
    return {start.left, start.top + moved * step};
}

SlideIn slideInFor(AlertCorner corner, ScreenArea area, WindowSize window) {
    const bool upper = corner == AlertCorner::UpperLeft || corner == AlertCorner::UpperRight;
    const bool left = corner == AlertCorner::UpperLeft || corner == AlertCorner::LowerLeft;
    const int x = left ? area.left : area.left + area.width - window.width;
    const int bottom = area.top + area.height;

    SlideIn slide;
    // A negative height gives zero frames, so start and end are the same place.
    slide.frames = std::max(window.height, 0);
    slide.step = upper ? 1 : -1;
    // Example: area top 0, height 768, window height 100. A lower corner starts at top 768 and
    // ends at 668 with step -1; an upper corner starts at -100 and ends at 0.
    slide.start = {x, upper ? area.top - slide.frames : bottom};
    slide.end = {x, upper ? area.top : bottom - slide.frames};
    return slide;
}

}  // namespace kestro
