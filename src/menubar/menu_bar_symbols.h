#pragma once

// The few symbols of the tray item and its panel that the kit has no drawn
// form for (recording, power, the "More" ellipsis …). Everything else, and
// any symbol the desktop theme has an icon for, goes to the kit.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

class QPainter;

namespace vantrel {

// True when the symbol is drawn here rather than by the kit.
bool hasMenuBarDrawnSymbol(const QString& symbol);

// Paints the symbol into `rect` in `color`.
void paintMenuBarSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color);

// A symbol in a square, in a fixed colour from the palette or a tint.
class MenuBarSymbolView : public QWidget {
    Q_OBJECT
public:
    MenuBarSymbolView(const QString& symbol, double points, QWidget* parent = nullptr);
    QString symbol() const { return m_symbol; }
    // Resolved for the widget's appearance on every paint.
    void setColor(std::function<QColor(const QWidget*)> color) { m_color = std::move(color); update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_points;
    std::function<QColor(const QWidget*)> m_color;
};

} // namespace vantrel
