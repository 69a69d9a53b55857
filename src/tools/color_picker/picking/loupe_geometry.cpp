#include "tools/color_picker/picking/loupe_geometry.h"

#include <algorithm>

namespace vantrel::LoupeGeometry {

QSizeF naturalSize(double zoomSize) { return {zoomSize + 16, zoomSize + 82}; }

double fittedWidth(double zoomSize, double valueWidth, double detailWidth, double hintWidth) {
    const double content = std::max({valueWidth + 30, detailWidth, hintWidth}) + 12;
    return std::min(std::max(content, zoomSize) + 16, 440.0);
}

Grid grid(double width, int cells) {
    Grid g;
    if (cells < 1 || !(width > 0))
        return g;
    g.empty = false;
    const double cell = width / cells;
    // Below 6 pt a grid would be more line than pixel.
    if (cell >= 6)
        for (int i = 1; i < cells; ++i) {
            g.lines.emplace_back(i * cell, 0, i * cell, width);
            g.lines.emplace_back(0, i * cell, width, i * cell);
        }
    const double f = (cells / 2) * cell;
    const QRectF picked(f, f, cell, cell);
    g.outer = picked.adjusted(-1, -1, 1, 1);
    g.inner = picked.adjusted(-0.5, -0.5, 0.5, 0.5);
    return g;
}

QPointF origin(QPointF pointer, QSizeF size, const QRectF& host) {
    const double px = pointer.x(), py = pointer.y(), w = size.width(), h = size.height();
    // QRectF's top is the smaller y, which is the bottom edge here.
    const double minX = host.left(), maxX = host.right(), minY = host.top(), maxY = host.bottom();
    double x = px + 26, y = py - 26 - h;
    if (px + 26 + w > maxX - 6)
        x = px - 26 - w;
    if (py - 26 - h < minY + 6)
        y = py + 26;
    x = std::min(std::max(x, minX + 6), maxX - w - 6);
    y = std::min(std::max(y, minY + 6), maxY - h - 6);
    if (QRectF(x, y, w, h).adjusted(-4, -4, 4, 4).contains(pointer))
        y = py - 26 - h >= minY ? py - 26 - h : py + 26;
    return {x, y};
}

} // namespace vantrel::LoupeGeometry
