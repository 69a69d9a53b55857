#include "kit/ui/flow_layout.h"

#include <QWidget>
#include <cmath>

namespace vantrel {

FlowLayout::FlowLayout(double spacing, bool centered, QWidget* parent)
    : QLayout(parent), m_spacing(spacing), m_centered(centered) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    for (auto* item : m_items) delete item;
}

std::vector<FlowLayout::Row> FlowLayout::rows(const std::vector<QSizeF>& sizes, double width, double spacing) {
    std::vector<Row> out;
    Row current;
    for (int i = 0; i < int(sizes.size()); ++i) {
        const QSizeF& s = sizes[size_t(i)];
        if (current.indices.empty()) {
            // A child wider than the width still gets a row of its own.
            current.width = s.width();
        } else if (current.width + spacing + s.width() <= width) {
            current.width += spacing + s.width();
        } else {
            out.push_back(current);
            current = Row{};
            current.width = s.width();
        }
        current.indices.push_back(i);
        current.height = std::max(current.height, s.height());
    }
    if (!current.indices.empty()) out.push_back(current);
    return out;
}

QSizeF FlowLayout::measure(const std::vector<QSizeF>& sizes, double width, double spacing) {
    auto rs = rows(sizes, width, spacing);
    if (rs.empty()) return {0, 0};
    double w = 0, h = 0;
    for (const auto& r : rs) {
        w = std::max(w, r.width);
        h += r.height;
    }
    h += spacing * double(rs.size() - 1);
    return {w, h};
}

std::vector<QPointF> FlowLayout::place(const std::vector<QSizeF>& sizes, const QRectF& bounds, double spacing,
                                       bool centered) {
    std::vector<QPointF> out(sizes.size());
    double top = bounds.top();
    for (const auto& r : rows(sizes, bounds.width(), spacing)) {
        double x = bounds.left() + (centered ? (bounds.width() - r.width) / 2 : 0);
        for (int i : r.indices) {
            out[size_t(i)] = QPointF(x, top);
            x += sizes[size_t(i)].width() + spacing;
        }
        top += r.height + spacing;
    }
    return out;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

std::vector<QSizeF> FlowLayout::idealSizes() const {
    std::vector<QSizeF> sizes;
    for (auto* item : m_items) sizes.push_back(item->isEmpty() ? QSizeF(0, 0) : QSizeF(item->sizeHint()));
    return sizes;
}

QSize FlowLayout::sizeHint() const {
    QSizeF s = measure(idealSizes(), std::numeric_limits<double>::infinity(), m_spacing);
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest child.
    int w = 0;
    for (const auto& s : idealSizes()) w = std::max(w, int(std::ceil(s.width())));
    return QSize(w, heightForWidth(w));
}

int FlowLayout::heightForWidth(int width) const {
    return int(std::ceil(measure(idealSizes(), width, m_spacing).height()));
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    auto sizes = idealSizes();
    auto origins = place(sizes, QRectF(rect), m_spacing, m_centered);
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(QRect(origins[i].toPoint(), sizes[i].toSize()));
}

} // namespace vantrel
