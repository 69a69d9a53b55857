#include "platform/windows/accessibility_tree.h"

namespace vantrel {

std::uint64_t AXUIElement::hash() const {
    // Mixes kind, process and node; the timeout is not part of the identity.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ std::uint64_t(m_kind);
    h = (h ^ std::uint64_t(std::uint32_t(m_pid))) * 0x100000001B3ull;
    h = (h ^ m_node) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

std::optional<QPointF> AXValue::pointValue() const {
    if (m_type != Type::point) return std::nullopt;
    return m_rect.topLeft();
}

std::optional<QSizeF> AXValue::sizeValue() const {
    if (m_type != Type::size) return std::nullopt;
    return m_rect.size();
}

std::optional<QRectF> AXValue::rectValue() const {
    if (m_type != Type::rect) return std::nullopt;
    return m_rect;
}

} // namespace vantrel
