#pragma once

#include "tools/color_picker/model/color_value.h"

#include <QColor>
#include <QWidget>

namespace vantrel {

// A colour as Qt draws it: Display P3 becomes extended sRGB, clipped only by the screen.
QColor drawnColor(const ColorValue& color);

// The one drawing of a colour sample: a checkerboard under translucent colours, a hairline edge.
class SwatchView final : public QWidget {
    Q_OBJECT
public:
    SwatchView(const ColorValue& color, double cornerRadius, QWidget* parent = nullptr);
    void setColor(const ColorValue& color);
    const ColorValue& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorValue m_color;
    double m_radius;
};

// Fills with white and paints every other square light grey.
void paintCheckerboard(class QPainter& painter, const QRectF& rect, double size);

} // namespace vantrel
