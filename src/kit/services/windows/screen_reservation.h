#pragma once

#include "platform/displays/display_server.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <map>
#include <optional>

namespace vantrel {

// The screen edges the widget dock can sit on.
enum class DockEdge { bottom, left, right };

// A band along one screen edge that windows should keep clear of.
struct ScreenReservation {
    DockEdge edge = DockEdge::bottom;
    double thickness = 0;   // points, measured into the screen from `edge`
    QRectF screen;          // the screen's frame, screen coordinates

    friend bool operator==(const ScreenReservation& a, const ScreenReservation& b) {
        return a.edge == b.edge && a.thickness == b.thickness && a.screen == b.screen;
    }

    // `rect` (screen coordinates, usually a visible frame) with the band cut
    // off. The band is measured from the screen's own edge, so an area that
    // already stops short of it comes back unchanged.
    static QRectF trimmed(const std::optional<ScreenReservation>& reservation, const QRectF& rect);
};

// Reservations by stable screen id.
using ScreenReservations = std::map<QString, ScreenReservation>;

// The app's one registry of reserved bands, main thread only. The widget
// dock writes it; the window tools read it.
class ScreenReservationRegistry final : public QObject {
    Q_OBJECT

public:
    // The name under which the change is announced.
    static inline const QString didChangeNotification = QStringLiteral("Vantrel.ReservedScreenSpace.didChange");

    explicit ScreenReservationRegistry(const DisplayServer& displays, QObject* parent = nullptr);

    std::optional<ScreenReservation> registered(const Screen& screen) const;
    // Replaces the whole registry; announces once, and only a real change.
    void replaceAll(const ScreenReservations& reservations);
    const ScreenReservations& reservations() const { return m_reservations; }

Q_SIGNALS:
    void didChange();

private:
    const DisplayServer& m_displays;
    ScreenReservations m_reservations;
};

} // namespace vantrel
