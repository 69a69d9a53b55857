#pragma once

// Places children left to right in rows, starting a new row when the next
// child would not fit, like words in a paragraph.

#include <QLayout>
#include <QRect>
#include <QSize>
#include <limits>
#include <vector>

namespace vantrel {

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    struct Row {
        std::vector<int> indices;
        double width = 0;
        double height = 0;
    };

    FlowLayout(double spacing, bool centered, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // The rows for an available width (infinity: one row).
    static std::vector<Row> rows(const std::vector<QSizeF>& sizes, double width, double spacing);
    // The measured size for a proposed width.
    static QSizeF measure(const std::vector<QSizeF>& sizes, double width, double spacing);
    // Top-leading corners of the children placed in `bounds`.
    static std::vector<QPointF> place(const std::vector<QSizeF>& sizes, const QRectF& bounds, double spacing,
                                      bool centered);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    std::vector<QSizeF> idealSizes() const;
    std::vector<QLayoutItem*> m_items;
    double m_spacing;
    bool m_centered;
};

} // namespace vantrel
