#include "tools/audio_switcher/dial/volume_dial_controller.h"

#include "kit/base/clock.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
constexpr double kZone = 3;
constexpr double kDwell = 0.25;
constexpr double kKeepOpen = 24;
constexpr double kHideDelay = 0.7;
constexpr double kPanel = 220;
constexpr double kInset = 8;
constexpr double kFade = 0.15;
const QPointF kCentre(110, 110);
constexpr double kRim = 88;
} // namespace

QPointF dialCornerPoint(const QRectF& f, DialCorner corner) {
    // Rects here are y-up: top() is the minimum y, bottom() the maximum.
    switch (corner) {
    case DialCorner::topLeft: return {f.left(), f.bottom()};
    case DialCorner::topRight: return {f.right(), f.bottom()};
    case DialCorner::bottomLeft: return {f.left(), f.top()};
    case DialCorner::bottomRight: return {f.right(), f.top()};
    }
    return {};
}

QRectF dialPanelFrame(const QRectF& v, DialCorner corner) {
    const double far = kPanel + kInset;
    switch (corner) {
    case DialCorner::topLeft: return {v.left() + kInset, v.bottom() - far, kPanel, kPanel};
    case DialCorner::topRight: return {v.right() - far, v.bottom() - far, kPanel, kPanel};
    case DialCorner::bottomLeft: return {v.left() + kInset, v.top() + kInset, kPanel, kPanel};
    case DialCorner::bottomRight: return {v.right() - far, v.top() + kInset, kPanel, kPanel};
    }
    return {};
}

std::optional<int> dialAppAtDistance(double distance, int count) {
    for (int i = 0; i < count; ++i)
        if (std::abs(distance - (74.0 - 20.0 * i)) <= 10.0) return i;
    return std::nullopt;
}

double dialScrollStep(const DialScroll& scroll) { return scroll.deltaY * (scroll.precise ? 0.004 : 0.04); }

std::vector<MixerApp> dialApps(const AudioSwitcherStore& store) {
    std::vector<MixerApp> out;
    for (const auto& app : store.mixerApps(false))
        if (app.isRunning && out.size() < 3) out.push_back(app);
    return out;
}

VolumeDialController::VolumeDialController(VolumeDialHost& host, MainLoop& loop) : m_host(host), m_loop(loop) {}

VolumeDialController::~VolumeDialController() {
    *m_alive = false;
    stopTracking();
    hide();
}

void VolumeDialController::update(AudioSwitcherStore* store, std::optional<DialCorner> corner) {
    m_store = store;
    stopTracking();
    hide();
    if (!corner || !store || store->hasHotCorner(*corner)) return;
    std::weak_ptr<bool> alive = m_alive;
    const DialCorner c = *corner;
    for (const bool global : {true, false})
        if (const auto token = m_host.addPointerMonitor(global, [this, alive, c] {
                if (alive.lock()) pointerMoved(c);
            }))
            m_monitors.push_back(*token);
}

void VolumeDialController::stopTracking() {
    for (const auto token : m_monitors) m_host.removeMonitor(token);
    m_monitors.clear();
    m_cornerSince.reset();
}

void VolumeDialController::hide() {
    if (m_hideTask) m_loop.cancel(m_hideTask);
    m_hideTask = 0;
    if (m_scrollMonitor) m_host.removeMonitor(*m_scrollMonitor);
    m_scrollMonitor.reset();
    if (m_host.isPanelVisible()) {
        m_host.hidePanel();
        if (m_store) m_store->setVisibleMixers(std::max(m_store->visibleMixers() - 1, 0));
    }
}

void VolumeDialController::pointerMoved(DialCorner corner) {
    const QPointF p = m_host.pointerLocation();
    if (m_host.isPanelVisible()) {
        if (m_host.panelFrame().adjusted(-kKeepOpen, -kKeepOpen, kKeepOpen, kKeepOpen).contains(p)) {
            if (m_hideTask) m_loop.cancel(m_hideTask);
            m_hideTask = 0;
        } else if (!m_hideTask) {
            scheduleHide();
        }
        return;
    }
    const auto screens = m_host.screens();
    const auto screen = std::find_if(screens.begin(), screens.end(), [&](const DialScreen& s) {
        // Closed on every side: a pointer pinned to the far edge is still on the screen.
        return p.x() >= s.frame.left() && p.x() <= s.frame.right() && p.y() >= s.frame.top() && p.y() <= s.frame.bottom();
    });
    if (screen == screens.end()) return;
    const QPointF c = dialCornerPoint(screen->frame, corner);
    if (std::abs(p.x() - c.x()) < kZone && std::abs(p.y() - c.y()) < kZone) {
        const double now = m_loop.clock().uptime();
        if (!m_cornerSince) m_cornerSince = now;
        else if (now - *m_cornerSince > kDwell) show(corner, *screen);
    } else {
        m_cornerSince.reset();
    }
}

void VolumeDialController::scheduleHide() {
    std::weak_ptr<bool> alive = m_alive;
    m_hideTask = m_loop.after(kHideDelay, [this, alive] {
        if (!alive.lock()) return;
        m_hideTask = 0;
        hide();
    });
}

void VolumeDialController::show(DialCorner corner, const DialScreen& screen) {
    if (!m_store) return;
    m_cornerSince.reset();
    m_host.showPanel(dialPanelFrame(screen.visibleFrame, corner), corner, m_host.reduceMotion() ? 0.0 : kFade);
    m_store->mixerAppeared();
    if (m_scrollMonitor) m_host.removeMonitor(*m_scrollMonitor);
    std::weak_ptr<bool> alive = m_alive;
    m_scrollMonitor = m_host.addScrollMonitor([this, alive](const DialScroll& scroll) {
        return alive.lock() && handleScroll(scroll);
    });
}

bool VolumeDialController::handleScroll(const DialScroll& scroll) {
    if (!m_host.isPanelVisible() || !scroll.overPanel || !m_store) return false;
    const double step = dialScrollStep(scroll);
    const double distance = std::hypot(scroll.location.x() - kCentre.x(), scroll.location.y() - kCentre.y());
    const auto apps = dialApps(*m_store);
    if (const auto index = dialAppAtDistance(distance, int(apps.size()))) {
        const auto& app = apps[std::size_t(*index)];
        const float volume = m_store->appSettings(app.id).volume;
        m_store->setVolume(float(std::clamp(double(volume) + step, 0.0, 2.0)), app.id);
    } else if (distance > kRim) {
        if (const auto volume = m_store->snapshot().outputLevels.volume)
            m_store->setVolume(float(std::clamp(double(*volume) + step / 2.0, 0.0, 1.0)), AudioDirection::output);
    }
    return true;
}

} // namespace vantrel
