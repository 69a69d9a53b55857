#include "kit/services/windows/screen_reservation.h"

#include "kit/services/windows/display_space.h"

#include <algorithm>

namespace vantrel {

QRectF ScreenReservation::trimmed(const std::optional<ScreenReservation>& reservation, const QRectF& rect) {
    if (!reservation || reservation->thickness <= 0) return rect;
    const QRectF& s = reservation->screen;
    const double t = reservation->thickness;
    QRectF out = rect;
    switch (reservation->edge) {
    case DockEdge::bottom: {
        const double m = std::min(rect.bottom(), s.top() + t); // y grows upward: top() is the minimum y
        if (rect.top() < m) {
            out.setTop(m);
            out.setHeight(std::max(rect.bottom() - m, 0.0));
        }
        break;
    }
    case DockEdge::left: {
        const double l = std::min(rect.right(), s.left() + t);
        if (rect.left() < l) {
            out.setLeft(l);
            out.setWidth(std::max(rect.right() - l, 0.0));
        }
        break;
    }
    case DockEdge::right: {
        const double k = std::max(rect.left(), s.right() - t);
        if (rect.right() > k) out.setWidth(std::max(k - rect.left(), 0.0));
        break;
    }
    }
    return out;
}

ScreenReservationRegistry::ScreenReservationRegistry(const DisplayServer& displays, QObject* parent)
    : QObject(parent), m_displays(displays) {}

std::optional<ScreenReservation> ScreenReservationRegistry::registered(const Screen& screen) const {
    if (m_reservations.empty()) return std::nullopt;
    const auto it = m_reservations.find(stableScreenID(m_displays, screen));
    if (it == m_reservations.end()) return std::nullopt;
    return it->second;
}

void ScreenReservationRegistry::replaceAll(const ScreenReservations& reservations) {
    if (reservations == m_reservations) return;
    m_reservations = reservations;
    Q_EMIT didChange();
}

} // namespace vantrel
