#include "kit/ui/adaptive_grid.h"

#include <QWidget>

namespace vantrel {

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing, QWidget* parent)
    : QLayout(parent), m_minimum(minimumColumnWidth), m_columnSpacing(columnSpacing), m_rowSpacing(rowSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout() {
    for (auto* item : m_items) delete item;
}

int AdaptiveGridLayout::columnCount(int width, int minimum, int spacing) {
    if (minimum + spacing <= 0) return 1;
    return std::max(1, (width + spacing) / (minimum + spacing));
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

QSize AdaptiveGridLayout::sizeHint() const {
    if (m_items.empty()) return {0, 0};
    return {m_minimum, heightForWidth(m_minimum)};
}

QSize AdaptiveGridLayout::minimumSize() const {
    if (m_items.empty()) return {0, 0};
    return {m_minimum, heightForWidth(m_minimum)};
}

int AdaptiveGridLayout::heightForWidth(int width) const { return layoutCells(QRect(0, 0, width, 0), false); }

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    layoutCells(rect, true);
}

int AdaptiveGridLayout::layoutCells(const QRect& rect, bool apply) const {
    std::vector<QLayoutItem*> visible;
    for (auto* item : m_items)
        if (!item->isEmpty()) visible.push_back(item);
    if (visible.empty()) return 0;
    int columns = columnsForWidth(rect.width());
    double columnWidth = double(rect.width() - (columns - 1) * m_columnSpacing) / columns;
    int y = rect.y();
    for (size_t start = 0; start < visible.size(); start += size_t(columns)) {
        int rowHeight = 0;
        size_t end = std::min(visible.size(), start + size_t(columns));
        for (size_t i = start; i < end; ++i) {
            QLayoutItem* item = visible[i];
            int h = item->hasHeightForWidth() ? item->heightForWidth(int(columnWidth)) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (apply) {
            for (size_t i = start; i < end; ++i) {
                QLayoutItem* item = visible[i];
                int column = int(i - start);
                int x = rect.x() + int(column * (columnWidth + m_columnSpacing));
                int h = item->hasHeightForWidth() ? item->heightForWidth(int(columnWidth)) : item->sizeHint().height();
                // Cells keep their own height at the top of the row.
                item->setGeometry(QRect(x, y, int(columnWidth), std::min(rowHeight, std::max(h, 0))));
            }
        }
        y += rowHeight;
        if (end < visible.size()) y += m_rowSpacing;
    }
    return y - rect.y();
}

} // namespace vantrel
