#include "kit/services/windows/reserved_space_keeper.h"

#include "kit/services/windows/ax_attribute_readers.h"
#include "kit/services/windows/display_space.h"
#include "platform/windows/window_server.h"

#include <QCoreApplication>
#include <cmath>

namespace vantrel {

namespace {

constexpr double kMatchTolerance = 2;
constexpr double kRecheckDelay = 0.15;
constexpr double kBatchRecheckDelay = 0.6;
const QString kWindowMoved = QStringLiteral("AXWindowMoved");
const QString kWindowResized = QStringLiteral("AXWindowResized");
const QString kWindowCreated = QStringLiteral("AXWindowCreated");

// Main-axis span [min, max] of a rectangle for an edge's band.
struct Span {
    double min;
    double max;
};

Span mainSpan(DockEdge edge, const QRectF& r) {
    return edge == DockEdge::bottom ? Span{r.top(), r.bottom()} : Span{r.left(), r.right()};
}

Span crossSpan(DockEdge edge, const QRectF& r) {
    return edge == DockEdge::bottom ? Span{r.left(), r.right()} : Span{r.top(), r.bottom()};
}

} // namespace

ReservedSpaceKeeper::ReservedSpaceKeeper(const Platform& platform)
    : m_platform(platform), m_loop(*platform.loop), m_ownPID(platform.windowServer->currentProcessId()) {}

ReservedSpaceKeeper::~ReservedSpaceKeeper() {
    if (m_activation) m_platform.windowServer->removeActivationObserver(*m_activation);
    if (m_termination) QObject::disconnect(*m_termination);
    dropObserver();
    for (const auto& [key, timer] : m_pending) m_loop.cancel(timer);
}

// ---- geometry

bool ReservedSpaceKeeper::looksTiled(DockEdge edge, const QRectF& window, const QRectF& visible, double tolerance) {
    if (window.width() <= 0 || window.height() <= 0 || visible.width() <= 0 || visible.height() <= 0) return false;
    const Span w = mainSpan(edge, window);
    const Span v = mainSpan(edge, visible);
    const double mid = (v.min + v.max) / 2;
    auto matches = [&](double a, double b) { return std::abs(w.min - a) <= tolerance && std::abs(w.max - b) <= tolerance; };
    if (!matches(v.min, v.max) && !matches(v.min, mid) && !matches(mid, v.max)) return false;
    const Span wc = crossSpan(edge, window);
    const Span vc = crossSpan(edge, visible);
    return wc.min >= vc.min - tolerance && wc.max <= vc.max + tolerance;
}

QRectF ReservedSpaceKeeper::remap(DockEdge edge, const QRectF& window, const QRectF& from, const QRectF& into) {
    const Span v = mainSpan(edge, from);
    const Span a = mainSpan(edge, into);
    const Span w = mainSpan(edge, window);
    const double scale = v.min < v.max ? (a.max - a.min) / (v.max - v.min) : 1;
    const double start = std::round((w.min - v.min) * scale + a.min);
    const double end = std::round((w.max - v.min) * scale + a.min);
    const double length = std::max(end - start, 0.0);
    QRectF out = window;
    if (edge == DockEdge::bottom) {
        out.moveTop(start);
        out.setHeight(length);
    } else {
        out.moveLeft(start);
        out.setWidth(length);
    }
    return out;
}

double ReservedSpaceKeeper::currentTolerance() const {
    WindowServer& server = *m_platform.windowServer;
    if (server.operatingSystemMajorVersion() < 15) return 3;
    const QVariant margins = server.windowManagerPreference(QStringLiteral("EnableTiledWindowMargins"));
    if (margins.typeId() == QMetaType::Bool && !margins.toBool()) return 3;
    return 19;
}

// ---- reading

std::optional<QRectF> ReservedSpaceKeeper::screenFrame(const WindowElement& window) const {
    const auto frame = WindowElement::frame(m_platform, window);
    if (!frame) return std::nullopt;
    return flippedRect(*m_platform.displays, *frame);
}

bool ReservedSpaceKeeper::mouseButtonDown() const { return m_platform.windowServer->pressedMouseButtons() != 0; }

std::int32_t ReservedSpaceKeeper::processIdOf(const AXUIElement& element) const {
    const auto pid = m_platform.accessibility->processId(element);
    return pid ? pid.value() : 0;
}

std::optional<ReservedSpaceKeeper::Placed> ReservedSpaceKeeper::placedEntry(const AXUIElement& window) const {
    const auto it = m_placed.find(WindowKey{window});
    if (it == m_placed.end()) return std::nullopt;
    return it->second;
}

// ---- the entry point

void ReservedSpaceKeeper::update(const ScreenReservations& reservations) {
    if (reservations == m_reservations) return;
    const ScreenReservations old = m_reservations;
    m_reservations = reservations;
    m_tolerance = currentTolerance();
    const DisplayServer& displays = *m_platform.displays;

    // Give back the windows of screens that lost their band, unless moved since.
    std::vector<Placed> released;
    for (auto it = m_placed.begin(); it != m_placed.end();) {
        if (!reservations.count(it->second.display)) {
            released.push_back(it->second);
            it = m_placed.erase(it);
        } else {
            ++it;
        }
    }
    for (const Placed& entry : released) {
        const auto now = screenFrame(entry.window);
        if (now && rectsMatch(*now, entry.placed, kMatchTolerance)) {
            setAXFrame(*m_platform.accessibility, entry.window.element, flippedRect(displays, entry.original));
        }
    }

    // Re-fit windows of screens whose band changed, from where they were first.
    std::vector<Placed> refit;
    for (auto it = m_placed.begin(); it != m_placed.end();) {
        const auto before = old.find(it->second.display);
        const auto after = reservations.find(it->second.display);
        if (before != old.end() && after != reservations.end() && before->second == after->second) {
            ++it;
            continue;
        }
        refit.push_back(it->second);
        it = m_placed.erase(it);
    }
    for (const Placed& entry : refit) {
        const auto now = screenFrame(entry.window);
        if (now && rectsMatch(*now, entry.placed, kMatchTolerance)) consider(entry.window, entry.original, *now);
    }

    for (const auto& [id, reservation] : reservations) {
        const auto before = old.find(id);
        if (before == old.end() || !(before->second == reservation)) sweep(id);
    }

    if (reservations.empty()) stopWatching();
    else startWatching();
}

void ReservedSpaceKeeper::applicationWillTerminate() { update({}); }

void ReservedSpaceKeeper::sweep(const QString& displayID) {
    const DisplayServer& displays = *m_platform.displays;
    for (const auto& app : m_platform.windowServer->runningApplications()) {
        if (app.activationPolicy != ActivationPolicy::regular || app.hidden || app.pid == m_ownPID) continue;
        for (const auto& window : WindowElement::windows(m_platform, app.pid)) {
            const auto frame = screenFrame(window);
            if (!frame || m_placed.count(WindowKey{window.element})) continue;
            const auto screen = screens::best(displays, *frame);
            if (screen && stableScreenID(displays, *screen) == displayID) consider(window, *frame);
        }
    }
}

void ReservedSpaceKeeper::consider(const WindowElement& window, const QRectF& frame, std::optional<QRectF> current) {
    if (window.pid == m_ownPID) return;
    const DisplayServer& displays = *m_platform.displays;
    const auto screen = screens::best(displays, frame);
    if (!screen || isManagedElsewhere(*screen)) return;
    const QString id = stableScreenID(displays, *screen);
    const auto reservation = m_reservations.find(id);
    if (reservation == m_reservations.end()) return;
    const ScreenReservation& r = reservation->second;
    const QRectF visible = screen->visibleFrame;
    if (!looksTiled(r.edge, frame, visible, m_tolerance)) return;

    const AccessibilityTree& ax = *m_platform.accessibility;
    if (AXAttributeReaders::string(ax, window.element, QStringLiteral("AXSubrole")) != QStringLiteral("AXStandardWindow")) return;
    if (AXAttributeReaders::boolean(ax, window.element, QStringLiteral("AXMinimized")) == true) return;
    if (AXAttributeReaders::boolean(ax, window.element, QStringLiteral("AXFullScreen")) == true) return;

    const QRectF area = ScreenReservation::trimmed(r, visible);
    const QRectF target = remap(r.edge, frame, visible, area);
    // Compared with where the window is, not where it was: a band that shrank
    // to nothing must still bring a re-fitted window back to its target.
    if (rectsMatch(current.value_or(frame), target, kMatchTolerance)) return;
    const auto result = WindowElement::setFrame(m_platform, window, target, area);
    if (!result) return;
    m_placed[WindowKey{window.element}] = Placed{window, id, flippedRect(displays, *result), frame};
}

// ---- watching the frontmost app

void ReservedSpaceKeeper::startWatching() {
    if (!m_termination) {
        if (auto* app = QCoreApplication::instance()) {
            m_termination = QObject::connect(app, &QCoreApplication::aboutToQuit, [alive = std::weak_ptr<int>(m_alive), this] {
                if (!alive.expired()) applicationWillTerminate();
            });
        }
    }
    if (!m_activation) {
        m_activation = m_platform.windowServer->addActivationObserver(
            [alive = std::weak_ptr<int>(m_alive), this](const RunningApplication&) {
                if (!alive.expired()) observeFrontmostApp();
            });
    }
    observeFrontmostApp();
}

void ReservedSpaceKeeper::stopWatching() {
    if (m_activation) {
        m_platform.windowServer->removeActivationObserver(*m_activation);
        m_activation.reset();
    }
    dropObserver();
    m_manual.clear();
    for (const auto& [key, timer] : m_pending) m_loop.cancel(timer);
    m_pending.clear();
    // Windows of screens that lost their band were given back by update().
    m_placed.clear();
}

void ReservedSpaceKeeper::observeFrontmostApp() {
    const auto front = m_platform.windowServer->frontmostApplication();
    const std::int32_t pid = front ? front->pid : 0;
    if (pid == m_observedPID) return;

    if (!m_pending.empty()) {
        // Windows of the app that lost the front still had a re-check due;
        // look at them once more, a little later, as a batch.
        std::vector<AXUIElement> elements;
        for (const auto& [key, timer] : m_pending) elements.push_back(key.element);
        m_loop.after(kBatchRecheckDelay, [alive = std::weak_ptr<int>(m_alive), this, elements] {
            if (!alive.expired()) recheckAll(elements);
        });
    }

    dropObserver();
    if (pid <= 0 || pid == m_ownPID) return;

    AccessibilityTree& ax = *m_platform.accessibility;
    auto created = ax.createObserver(pid, [alive = std::weak_ptr<int>(m_alive), this](const AXUIElement& element, const QString& name) {
        if (alive.expired()) return;
        if (name == kWindowCreated) watch(element);
        windowChanged(element);
    });
    if (!created) return;
    m_observer = created.value();
    AXUIElement app = AXUIElement::application(pid);
    app.setMessagingTimeout(0.5f);
    m_observer->addNotification(app, kWindowCreated);
    m_observer->schedule();
    m_observedPID = pid;
    for (const auto& window : WindowElement::windows(m_platform, pid)) watch(window.element);
}

void ReservedSpaceKeeper::dropObserver() {
    if (m_observer) m_observer->unschedule();
    m_observer.reset();
    m_observedPID = 0;
    m_watched.clear();
}

void ReservedSpaceKeeper::watch(const AXUIElement& element) {
    if (!m_observer || m_watched.count(WindowKey{element})) return;
    m_observer->addNotification(element, kWindowMoved);
    m_observer->addNotification(element, kWindowResized);
    m_watched.insert(WindowKey{element});
}

void ReservedSpaceKeeper::windowChanged(const AXUIElement& element) {
    const std::int32_t pid = processIdOf(element);
    const WindowKey key{element};
    if (const auto it = m_pending.find(key); it != m_pending.end()) {
        m_loop.cancel(it->second);
        m_pending.erase(it);
    }
    if (mouseButtonDown()) {
        // The user is placing the window by hand: it is theirs now.
        m_placed.erase(key);
        const auto frame = screenFrame({element, pid});
        if (!frame) return;
        m_manual[key] = *frame;
        return;
    }
    m_pending[key] = m_loop.after(kRecheckDelay, [alive = std::weak_ptr<int>(m_alive), this, element, pid] {
        if (alive.expired()) return;
        m_pending.erase(WindowKey{element});
        if (!mouseButtonDown()) recheck(element, pid);
    });
}

void ReservedSpaceKeeper::recheck(const AXUIElement& element, std::int32_t pid) {
    const WindowElement window{element, pid};
    const auto frame = screenFrame(window);
    if (!frame) {
        m_placed.erase(WindowKey{element});
        return;
    }
    recheckFrame(window, *frame);
}

// Steps shared by a single re-check and the batch: a window the user put
// somewhere, or one still where the keeper put it, is left alone.
void ReservedSpaceKeeper::recheckFrame(const WindowElement& window, const QRectF& frame) {
    const WindowKey key{window.element};
    if (const auto it = m_manual.find(key); it != m_manual.end()) {
        const QRectF manual = it->second;
        m_manual.erase(it);
        if (rectsMatch(frame, manual, kMatchTolerance)) return;
    }
    if (const auto it = m_placed.find(key); it != m_placed.end()) {
        if (rectsMatch(frame, it->second.placed, kMatchTolerance)) return;
        m_placed.erase(it);
    }
    consider(window, frame);
}

void ReservedSpaceKeeper::recheckAll(const std::vector<AXUIElement>& elements) {
    if (m_reservations.empty() || mouseButtonDown()) return;
    for (const auto& element : elements) {
        const WindowElement window{element, processIdOf(element)};
        const auto frame = screenFrame(window);
        if (!frame) {
            m_placed.erase(WindowKey{element});
            continue;
        }
        recheckFrame(window, *frame);
    }
}

} // namespace vantrel
