#include "kit/ui/app_icon.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/widgets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vantrel {

QPixmap appIconPixmap(double points, qreal devicePixelRatio) {
    const int px = std::max(1, int(std::ceil(points * devicePixelRatio)));
    QPixmap pixmap(px, px);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(px / 100.0, px / 100.0);
        // Drawn on a 100-unit square with a margin, as app icons are.
        const QRectF body(6, 6, 88, 88);
        QLinearGradient fill(body.topLeft(), body.bottomLeft());
        fill.setColorAt(0, brand::blue().light.lighter(115));
        fill.setColorAt(1, brand::deepBlue().light);
        p.setPen(Qt::NoPen);
        p.fillPath(roundedRectPath(body, 22), fill);
        // Two layers under the mark: the app is one layer on top of the system.
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(QRectF(24, 64, 52, 8), 4, 4);
        p.setBrush(QColor(255, 255, 255, 35));
        p.drawRoundedRect(QRectF(30, 76, 40, 6), 3, 3);
        QPen mark(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(mark);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(30, 24), QPointF(50, 56), QPointF(70, 24)}));
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace vantrel
