#pragma once

#include "kit/base/main_loop.h"
#include "kit/services/windows/screen_reservation.h"
#include "kit/services/windows/window_element.h"
#include "kit/services/windows/window_key.h"
#include "platform/platform.h"

#include <QMetaObject>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vantrel {

class AXObserver;

// Keeps other apps' tiled or maximised windows out of reserved screen bands,
// through accessibility: shrinks them into the remaining area, remembers
// where they were, and puts them back when the band goes or the app quits.
// Main thread only. Needs the platform's loop, displays, window server and
// accessibility tree.
class ReservedSpaceKeeper {
public:
    struct Placed {
        WindowElement window;
        QString display;  // screen id of the reservation it was moved for
        QRectF placed;    // frame read back after the move, screen coordinates
        QRectF original;  // frame before the move, screen coordinates
    };

    explicit ReservedSpaceKeeper(const Platform& platform);
    ~ReservedSpaceKeeper();
    ReservedSpaceKeeper(const ReservedSpaceKeeper&) = delete;
    ReservedSpaceKeeper& operator=(const ReservedSpaceKeeper&) = delete;

    // Set by the owner: true for a screen whose windows another feature arranges.
    std::function<bool(const Screen&)> isManagedElsewhere = [](const Screen&) { return false; };

    // The one entry point: the bands to keep free, by screen id.
    void update(const ScreenReservations& reservations);
    // The app is quitting: give every moved window back.
    void applicationWillTerminate();

    // Whether a window frame fills the full length, first half or second half
    // of the visible frame along the band's edge (all screen coordinates).
    static bool looksTiled(DockEdge edge, const QRectF& window, const QRectF& visible, double tolerance);
    // Maps a window frame from `from` into `into` along the band's main axis.
    static QRectF remap(DockEdge edge, const QRectF& window, const QRectF& from, const QRectF& into);
    // How far a window's edges may be from a tiled position: 19 points when
    // the system puts margins around tiled windows, else 3.
    double currentTolerance() const;

    const ScreenReservations& reservations() const { return m_reservations; }
    double tolerance() const { return m_tolerance; }
    std::int32_t observedPID() const { return m_observedPID; }
    std::optional<Placed> placedEntry(const AXUIElement& window) const;
    std::size_t pendingCount() const { return m_pending.size(); }

private:
    void sweep(const QString& displayID);
    // `current` is where the window is now when that differs from `frame`
    // (a re-fit from its original frame).
    void consider(const WindowElement& window, const QRectF& frame, std::optional<QRectF> current = std::nullopt);
    void startWatching();
    void stopWatching();
    void observeFrontmostApp();
    void dropObserver();
    void watch(const AXUIElement& element);
    void windowChanged(const AXUIElement& element);
    void recheck(const AXUIElement& element, std::int32_t pid);
    void recheckFrame(const WindowElement& window, const QRectF& frame);
    void recheckAll(const std::vector<AXUIElement>& elements);
    std::optional<QRectF> screenFrame(const WindowElement& window) const;
    bool mouseButtonDown() const;
    std::int32_t processIdOf(const AXUIElement& element) const;

    Platform m_platform;
    MainLoop& m_loop;
    ScreenReservations m_reservations;
    std::unordered_map<WindowKey, Placed> m_placed;
    std::unordered_map<WindowKey, QRectF> m_manual;
    std::unordered_map<WindowKey, TimerId> m_pending;
    std::shared_ptr<AXObserver> m_observer;
    std::int32_t m_observedPID = 0;
    std::unordered_set<WindowKey> m_watched;
    std::optional<std::uint64_t> m_activation;
    std::optional<QMetaObject::Connection> m_termination;
    double m_tolerance = 3;
    const std::int32_t m_ownPID;
    // Delayed work and observer callbacks check this before touching the keeper.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vantrel
