#include "tools/color_picker/views/swatch_view.h"

#include "kit/ui/widgets.h"

#include <QHash>
#include <cmath>
#include <QImage>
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

namespace {

// The rounded shape's coverage and its hairline edge for one size, drawn once. Filling an antialiased
// rounded path makes enough spans for Qt to hand them to its fill threads, and a slider step repaints a
// dozen swatches: waiting on those threads cost more than the drawing. A swatch is now its colour, cut
// by the mask and topped by the edge, all plain image blends.
struct SwatchShape {
    QImage mask;
    QImage edge;
};

const SwatchShape& swatchShape(const QSize& pixels, double radius, qreal ratio) {
    static QHash<QString, SwatchShape> shapes;
    const QString key = QStringLiteral("%1x%2/%3@%4").arg(pixels.width()).arg(pixels.height()).arg(radius).arg(ratio);
    if (auto it = shapes.constFind(key); it != shapes.constEnd())
        return *it;
    if (shapes.size() > 256) // a guard against a window resized through every width
        shapes.clear();
    SwatchShape shape{QImage(pixels, QImage::Format_ARGB32_Premultiplied), QImage(pixels, QImage::Format_ARGB32_Premultiplied)};
    const QSizeF size = QSizeF(pixels) / ratio;
    const QPainterPath path = roundedRectPath(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), radius);
    for (QImage* image : {&shape.mask, &shape.edge}) {
        image->setDevicePixelRatio(ratio);
        image->fill(Qt::transparent);
    }
    QPainter mask(&shape.mask);
    mask.setRenderHint(QPainter::Antialiasing);
    mask.fillPath(path, Qt::white);
    QPainter edge(&shape.edge);
    edge.setRenderHint(QPainter::Antialiasing);
    edge.setPen(QPen(QColor(0, 0, 0, 40), 1));
    edge.drawPath(path);
    return *shapes.insert(key, std::move(shape));
}

} // namespace

void SwatchView::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    const SwatchShape& shape = swatchShape(pixels, m_radius, ratio);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const bool opaque = m_color.alpha >= 1;
    image.fill(opaque ? drawnColor(m_color) : QColor(Qt::white));
    {
        QPainter p(&image);
        if (!opaque) {
            paintCheckerboard(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
            p.fillRect(rect(), drawnColor(m_color));
        }
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, shape.mask);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(0, 0, shape.edge);
    }
    QPainter(this).drawImage(0, 0, image);
}

} // namespace vantrel
