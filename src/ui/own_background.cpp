#include "ui/own_background.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QStyleOption>
#include <QWidget>
#include <cmath>
#include <optional>

namespace kestro::ui {

namespace {

// The role the filled background is painted with: one that no field paints anything else with,
// so that its own look (its frame and inside, drawn from the window and base colours) stays
// as the style makes it.
constexpr QPalette::ColorRole kGroundRole = QPalette::AlternateBase;

void paintOwnBackground(QWidget& field, const std::optional<QColor>& ground) {
    if (!ground) {
        field.setAutoFillBackground(false);
        return;
    }
    QPalette palette = field.palette();
    palette.setColor(kGroundRole, *ground);
    field.setPalette(palette);
    field.setBackgroundRole(kGroundRole);
    field.setAutoFillBackground(true);
}

// The one colour of the pixels just outside `rect` (logical pixels of `shot`), or none when
// they are not all one opaque colour or reach past the picture.
std::optional<QColor> plainGroundAround(const QImage& shot, const QRect& rect) {
    const QRect around = rect.adjusted(-1, -1, 1, 1);
    const QPoint centre = around.center();
    const QPoint samples[] = {around.topLeft(),
                              around.topRight(),
                              around.bottomLeft(),
                              around.bottomRight(),
                              {centre.x(), around.top()},
                              {centre.x(), around.bottom()},
                              {around.left(), centre.y()},
                              {around.right(), centre.y()}};
    const qreal ratio = shot.devicePixelRatio();
    std::optional<QRgb> colour;
    for (const QPoint& sample : samples) {
        const QPoint pixel(static_cast<int>(std::floor(sample.x() * ratio)),
                           static_cast<int>(std::floor(sample.y() * ratio)));
        if (!shot.rect().contains(pixel)) {
            return std::nullopt;
        }
        const QRgb here = shot.pixel(pixel);
        if (qAlpha(here) != 255 || (colour && *colour != here)) {
            return std::nullopt;
        }
        colour = here;
    }
    return QColor::fromRgba(*colour);
}

}  // namespace

void paintOwnBackgrounds(QWidget& ground, const std::vector<QWidget*>& fields) {
    for (QWidget* field : fields) {
        field->setAutoFillBackground(false);  // the ground as the style paints it, unfilled
    }
    const QImage shot = ground.grab().toImage();
    for (QWidget* field : fields) {
        const QRect rect(field->mapTo(&ground, QPoint(0, 0)), field->size());
        paintOwnBackground(*field, plainGroundAround(shot, rect));
    }
}

FramePanelCache::FramePanelCache() : QProxyStyle(QApplication::style()->name()) {}

void FramePanelCache::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element != PE_PanelLineEdit || frame == nullptr || frame->rect.isEmpty() ||
        !painter->transform().isIdentity() || painter->opacity() != 1.0) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    const Key key{frame->rect.width(),
                  frame->rect.height(),
                  ratio,
                  static_cast<int>(frame->state),
                  static_cast<int>(frame->direction),
                  frame->palette.cacheKey(),
                  frame->lineWidth,
                  static_cast<int>(frame->features)};
    auto panel = panels_.find(key);
    if (panel == panels_.end()) {
        if (panels_.size() > 16) {
            panels_.clear();  // a few states of a few fields; more means it is being resized
        }
        QPixmap drawn(frame->rect.size() * ratio);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QStyleOptionFrame atOrigin(*frame);
        atOrigin.rect.moveTo(0, 0);
        QPainter onto(&drawn);
        QProxyStyle::drawPrimitive(element, &atOrigin, &onto, widget);
        onto.end();
        panel = panels_.emplace(key, drawn).first;
    }
    painter->drawPixmap(frame->rect.topLeft(), panel->second);
}

}  // namespace kestro::ui
