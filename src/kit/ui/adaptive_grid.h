#pragma once

// A grid of as many equal columns as fit the width, each at least a minimum
// wide; rows as tall as their tallest cell.

#include <QLayout>
#include <vector>

namespace vantrel {

class AdaptiveGridLayout : public QLayout {
    Q_OBJECT
public:
    AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    // How many columns of at least `minimum` fit `width` with `spacing` between them (at least one).
    static int columnCount(int width, int minimum, int spacing);
    int columnsForWidth(int width) const { return columnCount(width, m_minimum, m_columnSpacing); }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int layoutCells(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> m_items;
    int m_minimum;
    int m_columnSpacing;
    int m_rowSpacing;
};

} // namespace vantrel
