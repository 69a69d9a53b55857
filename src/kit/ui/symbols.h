#pragma once

// System symbols by name. The names the views use map to freedesktop theme
// icons where one fits; every symbol also has a drawn form used when the
// desktop theme has no icon for it.

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace vantrel {

// The freedesktop icon name for a symbol, or empty when none fits.
QString themeIconName(const QString& symbol);

// Draws the symbol into `rect` in `color`. Uses the theme icon when the
// desktop has one (tinted, unless `multicolor`), else the drawn form.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color,
                 bool multicolor = false);

// Draws only the built-in form (the theme is not consulted).
void paintDrawnSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color);

// True when the symbol has a dedicated drawn form (others get a generic glyph).
bool hasDrawnSymbol(const QString& symbol);

// The symbol as a square pixmap of `points` at `devicePixelRatio`.
QPixmap symbolPixmap(const QString& symbol, double points, const QColor& color, qreal devicePixelRatio = 1.0,
                     bool multicolor = false);

} // namespace vantrel
