#pragma once

#include "tools/color_picker/picking/loupe_geometry.h"
#include "tools/color_picker/picking/pick_session.h"

#include <QWidget>

namespace vantrel {

// The magnifier beside the pointer during a loupe pick: the magnified pixels with their grid
// and the picked pixel's outline, then the swatch, the value, the detail and the hint. Shows
// only what it is given.
class LoupeView final : public QWidget {
    Q_OBJECT
public:
    explicit LoupeView(double zoomSize, QWidget* parent = nullptr);

    void apply(const LoupeContent& content);
    // Takes effect at the next layout; the height follows at the next apply that resizes.
    void setZoomSize(double zoomSize);
    double zoomSize() const { return m_zoomSize; }
    int cells() const { return m_cells; }
    const LoupeGeometry::Grid& grid() const { return m_grid; }
    int gridRebuilds() const { return m_rebuilds; }
    const LoupeContent& content() const { return m_content; }
    // The value as drawn, truncated in the middle when it does not fit.
    QString shownValue() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildGrid();
    QRectF zoomRect() const;

    double m_zoomSize;
    int m_cells = 15;
    LoupeContent m_content;
    LoupeGeometry::Grid m_grid;
    int m_rebuilds = 0;
    QFont m_valueFont, m_detailFont, m_hintFont;
};

} // namespace vantrel
