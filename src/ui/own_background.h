#pragma once
// Fields that change every second, painted without what lies behind them.
//
// A see-through widget that changes has every widget behind it painted again first: the page,
// the tab frame, the group box with its title. Where what is painted around a field is one plain
// colour (it is in the usual styles), the field can fill its own rectangle with that colour and
// be opaque, and only the field itself is painted. The colour is read off the ground as the
// style painted it, so the window looks exactly as before; where the ground is not plain (a
// gradient, a picture) the field stays see-through.

#include <QColor>
#include <optional>
#include <vector>

class QImage;
class QRect;
class QWidget;

namespace kestro::ui {

// The one colour of the pixels just outside `rect` (logical pixels of `shot`), or none when
// they are not all one opaque colour or reach past the picture.
std::optional<QColor> plainGroundAround(const QImage& shot, const QRect& rect);

// Renders `ground` (which holds every field) once and makes each field opaque over the plain
// colour around it, or see-through where there is none.
void paintOwnBackgrounds(QWidget& ground, const std::vector<QWidget*>& fields);

}  // namespace kestro::ui
