#pragma once

// The recent history of one measurement as a small line chart with a soft
// fill; the newest value sits on the right edge.

#include "kit/ui/look.h"

#include <QPointF>
#include <QWidget>
#include <vector>

namespace vantrel {

class Sparkline : public QWidget {
    Q_OBJECT
public:
    Sparkline(std::vector<double> values, double maximum, const DynamicColor& color, int capacity,
              QWidget* parent = nullptr);

    void setValues(std::vector<double> values);

    // The chart's points for a view of this size; fewer than two means nothing is drawn.
    static std::vector<QPointF> points(const std::vector<double>& values, double maximum, int capacity, double width,
                                       double height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> m_values;
    double m_maximum;
    DynamicColor m_color;
    int m_capacity;
};

} // namespace vantrel
