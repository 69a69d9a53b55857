#include "tools/color_picker/panels/loupe_view.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vantrel {

namespace {

QColor onScreen(const ColorValue& c) {
    const ColorValue s = c.rgb(RGBSpace::sRGB).color;
    auto clamp = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(clamp(s.red), clamp(s.green), clamp(s.blue), 1.f);
}

QFont sized(QFont font, double points, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace

LoupeView::LoupeView(double zoomSize, QWidget* parent)
    : QWidget(parent), m_zoomSize(zoomSize),
      m_valueFont(sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 12.5, QFont::DemiBold)),
      m_detailFont(sized(font(), 11)), m_hintFont(sized(font(), 10.5)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    const QSizeF natural = LoupeGeometry::naturalSize(zoomSize);
    setGeometry(0, 0, int(natural.width()), int(natural.height()));
    rebuildGrid();
}

void LoupeView::setZoomSize(double zoomSize) {
    m_zoomSize = zoomSize;
    update();
}

QRectF LoupeView::zoomRect() const { return QRectF((width() - m_zoomSize) / 2, 8, m_zoomSize, m_zoomSize); }

void LoupeView::rebuildGrid() {
    m_grid = LoupeGeometry::grid(m_zoomSize, m_cells);
    ++m_rebuilds;
}

void LoupeView::apply(const LoupeContent& content) {
    const bool newCells = content.cells != m_cells;
    m_content = content;
    if (newCells) {
        m_cells = content.cells;
        rebuildGrid();
    }
    const double fitted = LoupeGeometry::fittedWidth(m_zoomSize, QFontMetricsF(m_valueFont).horizontalAdvance(content.value),
                                                     QFontMetricsF(m_detailFont).horizontalAdvance(content.detail),
                                                     QFontMetricsF(m_hintFont).horizontalAdvance(content.hint));
    // Small changes of the value do not make the card jitter.
    if (std::abs(fitted - width()) > 0.5)
        resize(int(std::lround(fitted)), int(std::lround(m_zoomSize + 82)));
    update();
}

void LoupeView::resizeEvent(QResizeEvent*) { rebuildGrid(); }

QString LoupeView::shownValue() const {
    return QFontMetricsF(m_valueFont).elidedText(m_content.value, Qt::ElideMiddle, width() - 46);
}

void LoupeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 14, 14);
    p.fillPath(card, QColor(28, 28, 30, 240));

    const QRectF zoom = zoomRect();
    QPainterPath square;
    square.addRoundedRect(zoom, 8, 8);
    p.save();
    p.setClipPath(square);
    p.fillRect(zoom, Qt::black);
    if (!m_content.patch.isNull()) {
        // Each screen pixel a sharp block.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(zoom, m_content.patch);
    }
    // The grid is laid out with y up from the square's bottom.
    auto flip = [&](const QRectF& r) {
        return QRectF(zoom.left() + r.left(), zoom.bottom() - r.bottom(), r.width(), r.height());
    };
    p.setPen(QPen(QColor(255, 255, 255, 36), 0.5));
    for (const QLineF& l : m_grid.lines)
        p.drawLine(QLineF(zoom.left() + l.x1(), zoom.bottom() - l.y1(), zoom.left() + l.x2(), zoom.bottom() - l.y2()));
    if (!m_grid.empty) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 3));
        p.drawRect(flip(m_grid.outer));
        p.setPen(QPen(Qt::white, 1.2));
        p.drawRect(flip(m_grid.inner));
    }
    p.restore();

    const double top = m_zoomSize + 16; // the text block's top line, from the card's top
    const QRectF swatch(10, top + 10, 20, 20);
    QPainterPath chip;
    chip.addRoundedRect(swatch, 5, 5);
    p.fillPath(chip, onScreen(m_content.color));
    p.setPen(QPen(QColor(255, 255, 255, 89), 1));
    p.drawPath(chip);

    const double w = width();
    p.setFont(m_valueFont);
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(QRectF(36, top + 12, w - 46, 18), Qt::AlignLeft | Qt::AlignVCenter, shownValue());
    p.setFont(m_detailFont);
    p.setPen(QColor(255, 255, 255, 140));
    p.drawText(QRectF(10, top + 33, w - 20, 15), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(m_detailFont).elidedText(m_content.detail, Qt::ElideRight, w - 20));
    p.setFont(m_hintFont);
    p.setPen(QColor(255, 255, 255, 64));
    p.drawText(QRectF(10, top + 49, w - 20, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(m_hintFont).elidedText(m_content.hint, Qt::ElideRight, w - 20));
}

} // namespace vantrel
