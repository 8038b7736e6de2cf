#include "ui/own_background.h"

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <cmath>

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

}  // namespace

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

}  // namespace kestro::ui
