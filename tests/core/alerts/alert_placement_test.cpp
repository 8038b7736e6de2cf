/*
 * Checks the slide-in path of an alert for each corner over three work areas: a plain 1024 by 768
 * screen, one with a 40-pixel bar on top, and one with a 64-pixel bar on the left. Upper corners
 * start one alert height above the top of the area and step down; lower corners start at its
 * bottom edge and step up. An empty or unknown position text falls back to lower right.
 */
#include "core/alerts/alert_placement.h"

#include <gtest/gtest.h>

namespace kestro::test {
namespace {

constexpr WindowSize kAlert{215, 193};
constexpr ScreenArea kPlain{0, 0, 1024, 768};
// Top and height: the area starts at 40 and its bottom is still 40+728 = 768, so lower corners end
// at 768-193 = 575.
constexpr ScreenArea kBarOnTop{0, 40, 1024, 728};
// Left and width: the right edge is 64+960 = 1024, so right corners still end at 1024-215 = 809.
constexpr ScreenArea kBarOnLeft{64, 0, 960, 768};

struct Row {
    const char* name;
    ScreenArea area;
    const char* position;
    ScreenPoint start;
    ScreenPoint end;
    // +1 moves down a pixel a frame and -1 moves up.
    int step;
};

// clang-format off
const Row kRows[] = {
    {"plain upper left",    kPlain,     "Upper Left",  {0, -193},   {0, 0},     1},
    {"plain upper right",   kPlain,     "Upper Right", {809, -193}, {809, 0},   1},
    {"plain lower left",    kPlain,     "Lower Left",  {0, 768},    {0, 575},  -1},
    {"plain lower right",   kPlain,     "Lower Right", {809, 768},  {809, 575}, -1},
    {"plain no selection",  kPlain,     "",            {809, 768},  {809, 575}, -1},
    {"plain unknown text",  kPlain,     "Centre",      {809, 768},  {809, 575}, -1},
    {"top bar upper left",  kBarOnTop,  "Upper Left",  {0, -153},   {0, 40},    1},
    {"top bar upper right", kBarOnTop,  "Upper Right", {809, -153}, {809, 40},  1},
    {"top bar lower left",  kBarOnTop,  "Lower Left",  {0, 768},    {0, 575},  -1},
    {"top bar lower right", kBarOnTop,  "Lower Right", {809, 768},  {809, 575}, -1},
    {"left bar upper left", kBarOnLeft, "Upper Left",  {64, -193},  {64, 0},    1},
    {"left bar upper right",kBarOnLeft, "Upper Right", {809, -193}, {809, 0},   1},
    {"left bar lower left", kBarOnLeft, "Lower Left",  {64, 768},   {64, 575}, -1},
    {"left bar lower right",kBarOnLeft, "Lower Right", {809, 768},  {809, 575}, -1},
};
// clang-format on

TEST(AlertPlacement, EachCornerStartsOutsideTheWorkAreaAndEndsAgainstItsEdge) {
    for (const Row& row : kRows) {
        // Plain upper right, for example: left 1024-215 = 809, start top 0-193 = -193, end top 0.
        const SlideIn slide = slideInFor(cornerOf(row.position), row.area, kAlert);
        EXPECT_EQ(slide.start, row.start) << row.name;
        EXPECT_EQ(slide.end, row.end) << row.name;
        EXPECT_EQ(slide.step, row.step) << row.name;
        // One frame per pixel of the alert's height covers exactly the distance between start and
        // end, such as -193 to 0.
        EXPECT_EQ(slide.frames, kAlert.height) << row.name;
        // The animation moves one pixel a frame and stops exactly at the end place.
        EXPECT_EQ(slide.placeAfter(1), (ScreenPoint{row.start.left, row.start.top + row.step}))
            << row.name;
        EXPECT_EQ(slide.placeAfter(slide.frames), row.end) << row.name;
        // Frames past the end stay at the end place.
        EXPECT_EQ(slide.placeAfter(slide.frames + 50), row.end) << row.name;
    }
}

}  // namespace
}  // namespace kestro::test
