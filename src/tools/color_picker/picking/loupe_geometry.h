#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace vantrel::LoupeGeometry {

// The card around a zoom square of `zoomSize` points: 16 wider, 82 taller.
QSizeF naturalSize(double zoomSize);

// The card's width for the texts' natural widths: never under the natural width, never over 440.
double fittedWidth(double zoomSize, double valueWidth, double detailWidth, double hintWidth);

struct Grid {
    std::vector<QLineF> lines; // empty when the cells are under 6 pt
    QRectF outer;              // the picked pixel's outlines, y up from the square's bottom
    QRectF inner;
    bool empty = true;         // nothing to draw at all (no cells or no width)
};
Grid grid(double width, int cells);

// Where the card's origin goes beside the pointer; all in the host's coordinates, y up.
QPointF origin(QPointF pointer, QSizeF size, const QRectF& host);

} // namespace vantrel::LoupeGeometry
