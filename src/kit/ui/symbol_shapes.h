#pragma once

// Drawn forms of the symbols of the tools, their categories and the stats
// cards, in a 24-unit box. Used when the desktop theme has no icon.

#include <QColor>
#include <QString>

class QPainter;

namespace vantrel {

// Draws the symbol; false when it has no drawn form here.
bool drawSymbolShape(QPainter& painter, const QString& symbol, const QColor& color);

} // namespace vantrel
