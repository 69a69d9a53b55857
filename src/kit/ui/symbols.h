#pragma once

// System symbols by name. Each name is drawn by an SVG file in the app's
// resources (":/symbols/<name>.svg", or the file the name is mapped to in the
// one alias table in symbols.cpp). Ink drawn in "#000" takes the colour asked
// for; other colours in a file stay as drawn. Adding a
// symbol is adding a file under resources/symbols/.

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace vantrel {

// The resource path of the file that draws the symbol, or empty when none does.
QString symbolResource(const QString& symbol);

// Draws the symbol into `rect` in `color`; with `multicolor` the file's own
// colours are kept instead of tinting.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color,
                 bool multicolor = false);

// Draws the symbol tinted in `color`. A name without a file gets a generic
// glyph: a rounded frame with the name's first letter.
void paintDrawnSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color);

// True when a file draws the symbol (others get the generic glyph).
bool hasDrawnSymbol(const QString& symbol);

// The symbol as a square pixmap of `points` at `devicePixelRatio`.
QPixmap symbolPixmap(const QString& symbol, double points, const QColor& color, qreal devicePixelRatio = 1.0,
                     bool multicolor = false);

} // namespace vantrel
