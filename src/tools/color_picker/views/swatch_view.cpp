#include "tools/color_picker/views/swatch_view.h"

#include "kit/ui/widgets.h"

#include <QPainter>
#include <QPainterPath>

namespace vantrel {

QColor drawnColor(const ColorValue& color) {
    const Triple s = color.converted(RGBSpace::sRGB);
    return QColor::fromRgbF(float(s[0]), float(s[1]), float(s[2]), float(clamp01(color.alpha)));
}

void paintCheckerboard(QPainter& p, const QRectF& rect, double size) {
    p.fillRect(rect, Qt::white);
    const QColor grey = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    for (int row = 0; row * size < rect.height(); ++row)
        for (int col = 0; col * size < rect.width(); ++col)
            if ((row + col) % 2 == 0)
                p.fillRect(QRectF(rect.left() + col * size, rect.top() + row * size, size, size).intersected(rect), grey);
}

SwatchView::SwatchView(const ColorValue& color, double cornerRadius, QWidget* parent)
    : QWidget(parent), m_color(color), m_radius(cornerRadius) {}

void SwatchView::setColor(const ColorValue& color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void SwatchView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = roundedRectPath(r, m_radius);
    p.save();
    p.setClipPath(path);
    if (m_color.alpha < 1)
        paintCheckerboard(p, r, 8);
    p.fillPath(path, drawnColor(m_color));
    p.restore();
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.drawPath(path);
}

} // namespace vantrel
