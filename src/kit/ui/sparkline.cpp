#include "kit/ui/sparkline.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <limits>

namespace vantrel {

Sparkline::Sparkline(std::vector<double> values, double maximum, const DynamicColor& color, int capacity,
                     QWidget* parent)
    : QWidget(parent), m_values(std::move(values)), m_maximum(maximum), m_color(color), m_capacity(capacity) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Sparkline::setValues(std::vector<double> values) {
    m_values = std::move(values);
    update();
}

std::vector<QPointF> Sparkline::points(const std::vector<double>& values, double maximum, int capacity, double width,
                                       double height) {
    // Never a zero or negative scale.
    double top = std::max(maximum, std::numeric_limits<double>::min());
    if (!values.empty()) top = std::max(top, *std::max_element(values.begin(), values.end()));
    double step = width / std::max(capacity - 1, 1);
    std::vector<QPointF> out;
    out.reserve(values.size());
    const size_t n = values.size();
    for (size_t i = 0; i < n; ++i) {
        double x = width - double(n - 1 - i) * step;
        double y = 1 + (height - 2) * (1 - std::min(1.0, values[i] / top));
        out.emplace_back(x, y);
    }
    return out;
}

void Sparkline::paintEvent(QPaintEvent*) {
    auto pts = points(m_values, m_maximum, m_capacity, width(), height());
    if (pts.size() < 2) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color.resolve(colorScheme(this));

    QPainterPath fill;
    fill.moveTo(pts.front().x(), height());
    for (const auto& pt : pts) fill.lineTo(pt);
    fill.lineTo(pts.back().x(), height());
    fill.closeSubpath();
    QLinearGradient g(0, 0, 0, height());
    QColor topColor = color, bottomColor = color;
    topColor.setAlphaF(0.30);
    bottomColor.setAlphaF(0.03);
    g.setColorAt(0, topColor);
    g.setColorAt(1, bottomColor);
    p.fillPath(fill, g);

    QPainterPath line;
    line.moveTo(pts.front());
    for (size_t i = 1; i < pts.size(); ++i) line.lineTo(pts[i]);
    QPen pen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    p.strokePath(line, pen);
}

} // namespace vantrel
