#pragma once
// Fields that change every second, painted without what lies behind them.
//
// A see-through widget that changes has every widget behind it painted again first: the page,
// the tab frame, the group box with its title. Where what is painted around a field is one plain
// colour (it is in the usual styles), the field can fill its own rectangle with that colour and
// be opaque, and only the field itself is painted. The colour is read off the ground as the
// style painted it, so the window looks exactly as before; where the ground is not plain (a
// gradient, a picture) the field stays see-through.

#include <QPixmap>
#include <QProxyStyle>
#include <map>
#include <tuple>
#include <vector>

class QWidget;

namespace kestro::ui {

// Renders `ground` (which holds every field) once and makes each field opaque over the plain
// colour around it, or see-through where there is none.
void paintOwnBackgrounds(QWidget& ground, const std::vector<QWidget*>& fields);

// The application's style with the panel of a line edit (its frame and inside) drawn once for
// each size and state and then copied: the frame's rounded outline is most of what a field
// that changes every second costs to paint. Set on those fields alone.
class FramePanelCache final : public QProxyStyle {
  public:
    FramePanelCache();
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

  private:
    // Size, device pixel ratio, state, direction, palette, frame width and features.
    using Key = std::tuple<int, int, qreal, int, int, qint64, int, int>;
    mutable std::map<Key, QPixmap> panels_;
};

}  // namespace kestro::ui
