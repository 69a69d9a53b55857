#include "tools/middle_click/middle_click_engine.h"

#include "kit/services/input/synthetic_event.h"
#include "platform/core/preference_domains.h"
#include "platform/input/tap_run_loop.h"
#include "platform/windows/window_server.h"

#include <future>

namespace vantrel {

std::optional<std::int32_t> windowOwnerUnder(const std::vector<WindowInfo>& windows, QPointF point) {
    for (const WindowInfo& w : windows) {
        if (!w.bounds.contains(point)) continue;
        if (w.alpha && *w.alpha < 0.02) continue;
        if (w.ownerName == QLatin1String("Window Server")) continue;
        if (w.ownerPid == 0) continue;
        return w.ownerPid;
    }
    return std::nullopt;
}

namespace {

PlatformEvent centreEvent(EventType type, QPointF at, std::uint64_t flags) {
    PlatformEvent e;
    e.type = type;
    e.x = at.x();
    e.y = at.y();
    e.flags = flags & modifier::kShortcutMask;
    e.buttonNumber = 2;
    e.clickState = 1;
    e.sourceUserData = kSyntheticEventMarker;
    return e;
}

void waitFor(TapRunLoop& loop) {
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    if (!loop.post([done] { done->set_value(); })) return;
    try {
        future.get();
    } catch (const std::future_error&) {
    }
}

} // namespace

// ---- press remapper

PressRemapper::PressRemapper(MiddleClickSystem system)
    : m_system(std::move(system)), m_thread(std::make_unique<TapRunLoop>(QStringLiteral("Vantrel Middle Click"))) {}

PressRemapper::~PressRemapper() { stop(); }

bool PressRemapper::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_tap.has_value();
}

bool PressRemapper::start(std::function<bool(QPointF)> decide, std::function<void()> report) {
    {
        std::lock_guard lock(m_mutex);
        m_decide = std::move(decide);
        m_report = std::move(report);
        if (m_tap) return true;
    }
    if (!m_system.taps) return false;
    m_thread->start();
    TapSpec spec;
    spec.placement = TapPlacement::Head;
    spec.listenOnly = false;
    spec.mask = eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::LeftMouseUp) |
                eventMaskBit(EventType::LeftMouseDragged);
    spec.callback = [this](EventType type, const PlatformEvent& event) { return callback(type, event); };
    spec.runLoop = m_thread.get();
    const auto tap = m_system.taps->createTap(std::move(spec));
    std::lock_guard lock(m_mutex);
    if (!tap) {
        m_decide = nullptr;
        m_report = nullptr;
        m_thread->stop();
        return false;
    }
    m_tap = tap;
    return true;
}

void PressRemapper::stop() {
    std::optional<TapId> tap;
    bool wasRemapping = false;
    {
        std::lock_guard lock(m_mutex);
        tap = m_tap;
        wasRemapping = m_remapping;
        m_tap.reset();
        m_decide = nullptr;
        m_report = nullptr;
        m_remapping = false;
    }
    if (tap && m_system.taps) {
        m_system.taps->setTapEnabled(*tap, false);
        m_system.taps->removeTap(*tap);
    }
    m_thread->stop();
    if (wasRemapping) postCentreUp();
}

void PressRemapper::postCentreUp() {
    const auto at = m_system.pointer ? m_system.pointer() : std::nullopt;
    if (!at) return;
    m_system.post({centreEvent(EventType::OtherMouseUp, *at, m_system.modifierFlags ? m_system.modifierFlags() : 0)});
}

std::optional<PlatformEvent> PressRemapper::callback(EventType type, const PlatformEvent& event) {
    if (type == EventType::TapDisabledByTimeout || type == EventType::TapDisabledByUserInput) {
        std::optional<TapId> tap;
        bool closeRelease = false;
        {
            std::lock_guard lock(m_mutex);
            tap = m_tap;
            if (m_remapping && !(m_system.pressedMouseButtons() & 1u)) {
                m_remapping = false;
                closeRelease = true;
            }
        }
        if (tap) m_system.taps->setTapEnabled(*tap, true);
        if (closeRelease) postCentreUp();
        return event;
    }
    if (isSyntheticEvent(event)) return event;
    auto remapped = [&](EventType to) {
        PlatformEvent e = event;
        e.type = to;
        e.buttonNumber = 2;
        e.sourceUserData = kSyntheticEventMarker;
        return e;
    };
    switch (type) {
    case EventType::LeftMouseDown: {
        std::function<bool(QPointF)> decide;
        {
            std::lock_guard lock(m_mutex);
            decide = m_decide;
        }
        if (!decide || !decide(QPointF(event.x, event.y))) return event;
        std::lock_guard lock(m_mutex);
        m_remapping = true;
        return remapped(EventType::OtherMouseDown);
    }
    case EventType::LeftMouseDragged: {
        std::lock_guard lock(m_mutex);
        return m_remapping ? remapped(EventType::OtherMouseDragged) : event;
    }
    case EventType::LeftMouseUp: {
        bool was = false;
        std::function<void()> report;
        {
            std::lock_guard lock(m_mutex);
            was = m_remapping;
            report = m_report;
            m_remapping = false;
        }
        if (!was) return event;
        PlatformEvent e = remapped(EventType::OtherMouseUp);
        if (report) report();
        return e;
    }
    default: return event;
    }
}

// ---- native gestures

NativeGestures NativeGestures::read(PreferenceDomains* domains) {
    NativeGestures out;
    if (!domains) return out;
    for (const char* domain : {"com.apple.AppleMultitouchTrackpad", "com.apple.driver.AppleBluetoothMultitouch.trackpad"}) {
        const QVariant tap = domains->value(QLatin1String(domain), QStringLiteral("TrackpadThreeFingerTapGesture"));
        if (tap.typeId() == QMetaType::LongLong && tap.toLongLong() == 2) out.lookUpByTap = true;
        const QVariant drag = domains->value(QLatin1String(domain), QStringLiteral("TrackpadThreeFingerDrag"));
        if ((drag.typeId() == QMetaType::LongLong && drag.toLongLong() == 1) ||
            (drag.typeId() == QMetaType::Bool && drag.toBool()))
            out.threeFingerDrag = true;
    }
    return out;
}

// ---- engine

struct MiddleClickEngine::State {
    std::mutex mutex;
    Config config;
    std::map<std::uint64_t, TrackpadDevice> devices;
    std::map<std::uint64_t, TapRecognizer> recognizers;
    std::map<std::uint64_t, std::pair<int, double>> fingers;
    bool isActive = false;
    int generation = 0;
    std::set<std::uint64_t> seen;
    bool wantsLive = false;
    int lastLiveCount = -1;
    std::shared_ptr<const std::function<void(const MiddleClickEvent&)>> onEvent;
};

MiddleClickEngine::MiddleClickEngine(MiddleClickSystem system)
    : m_system(std::move(system)), m_state(std::make_shared<State>()),
      m_remapper(std::make_unique<PressRemapper>(m_system)),
      m_delivery(std::make_unique<TapRunLoop>(QStringLiteral("Vantrel Middle Click delivery"))) {
    m_delivery->start();
}

MiddleClickEngine::~MiddleClickEngine() {
    m_remapper->stop();
    m_delivery->stop();
}

void MiddleClickEngine::setOnEvent(std::function<void(const MiddleClickEvent&)> handler) {
    std::lock_guard lock(m_state->mutex);
    m_state->onEvent = handler ? std::make_shared<const std::function<void(const MiddleClickEvent&)>>(std::move(handler)) : nullptr;
}

void MiddleClickEngine::setConfig(const Config& config) {
    std::lock_guard lock(m_state->mutex);
    if (config.gesture != m_state->config.gesture || config.thresholds != m_state->config.thresholds) {
        ++m_state->generation;
        m_state->recognizers.clear();
    }
    m_state->config = config;
}

void MiddleClickEngine::setDevices(const std::vector<TrackpadDevice>& list) {
    std::lock_guard lock(m_state->mutex);
    std::map<std::uint64_t, TrackpadDevice> devices;
    for (const TrackpadDevice& d : list) devices.emplace(d.id, d);
    std::set<std::uint64_t> before, after;
    for (const auto& [id, d] : m_state->devices) before.insert(id);
    for (const auto& [id, d] : devices) after.insert(id);
    if (before != after) ++m_state->generation;
    m_state->devices = std::move(devices);
    std::erase_if(m_state->recognizers, [&](const auto& e) { return !after.contains(e.first); });
    std::erase_if(m_state->fingers, [&](const auto& e) { return !after.contains(e.first); });
    std::erase_if(m_state->seen, [&](std::uint64_t id) { return !after.contains(id); });
}

void MiddleClickEngine::setActive(bool active) {
    std::lock_guard lock(m_state->mutex);
    if (active == m_state->isActive) return;
    m_state->isActive = active;
    ++m_state->generation;
    m_state->recognizers.clear();
    m_state->fingers.clear();
    if (!active) m_state->lastLiveCount = -1;
}

bool MiddleClickEngine::isActive() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->isActive;
}

std::size_t MiddleClickEngine::recognizerCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->recognizers.size();
}

void MiddleClickEngine::setLive(bool live) {
    std::lock_guard lock(m_state->mutex);
    m_state->wantsLive = live;
    m_state->lastLiveCount = -1;
}

void MiddleClickEngine::resetTouches() {
    std::lock_guard lock(m_state->mutex);
    ++m_state->generation;
    for (auto& [id, r] : m_state->recognizers) r.reset();
    m_state->fingers.clear();
}

void MiddleClickEngine::handle(const TouchFrame& frame, double uptime) {
    int down = 0;
    for (const Touch& t : frame.touches) down += t.isDown ? 1 : 0;
    State& s = *m_state;
    bool inGesture = false;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.recognizers.find(frame.deviceID);
        inGesture = s.isActive && s.config.gesture == MiddleClickGesture::tap && it != s.recognizers.end() &&
                    it->second.isInGesture();
    }
    const bool buttonDown = inGesture && m_system.pressedMouseButtons && (m_system.pressedMouseButtons() & 1u);

    std::vector<MiddleClickEvent> events;
    std::optional<std::pair<int, Config>> tap;
    std::shared_ptr<const std::function<void(const MiddleClickEvent&)>> onEvent;
    {
        std::lock_guard lock(s.mutex);
        auto device = s.devices.find(frame.deviceID);
        if (!s.isActive || device == s.devices.end()) return;
        onEvent = s.onEvent;
        s.fingers[frame.deviceID] = {down, uptime};
        if (down > 0 && !s.seen.contains(frame.deviceID)) {
            s.seen.insert(frame.deviceID);
            MiddleClickEvent e;
            e.kind = MiddleClickEvent::Kind::deviceSeen;
            e.device = frame.deviceID;
            events.push_back(e);
        }
        if (s.wantsLive) {
            int total = 0;
            for (const auto& [id, count] : s.fingers) total += count.first;
            if (total != s.lastLiveCount) {
                s.lastLiveCount = total;
                MiddleClickEvent e;
                e.kind = MiddleClickEvent::Kind::fingers;
                e.fingers = total;
                events.push_back(e);
            }
        }
        if (s.config.gesture == MiddleClickGesture::tap) {
            auto it = s.recognizers.find(frame.deviceID);
            if (it == s.recognizers.end())
                it = s.recognizers
                         .emplace(frame.deviceID, TapRecognizer(s.config.thresholds, device->second.widthMM,
                                                                device->second.heightMM))
                         .first;
            std::vector<TapResult> results;
            if (buttonDown && it->second.isInGesture())
                if (auto r = it->second.cancelPressed(frame.timestamp)) results.push_back(*r);
            if (auto r = it->second.feed(frame.touches, frame.timestamp)) results.push_back(*r);
            for (const TapResult& r : results) {
                if (s.wantsLive) {
                    MiddleClickEvent e;
                    e.kind = MiddleClickEvent::Kind::attempt;
                    e.attempt = r;
                    events.push_back(e);
                }
                if (r.isTap()) tap = std::pair{s.generation, s.config};
            }
        }
    }
    if (!events.empty() && onEvent && m_system.toMain)
        m_system.toMain([onEvent, events] {
            for (const auto& e : events) (*onEvent)(e);
        });
    if (tap) {
        std::weak_ptr<State> weak = m_state;
        m_delivery->post([this, weak, generation = tap->first, config = tap->second, uptime] {
            if (weak.lock()) deliver(generation, config, uptime);
        });
    }
}


void MiddleClickEngine::deliver(int generation, Config config, double frameUptime) {
    State& s = *m_state;
    bool live = false;
    std::shared_ptr<const std::function<void(const MiddleClickEvent&)>> onEvent;
    {
        std::lock_guard lock(s.mutex);
        if (!s.isActive || s.generation != generation) return;
        live = s.wantsLive;
        onEvent = s.onEvent;
    }
    auto report = [&](const MiddleClickEvent& e) {
        if (onEvent && m_system.toMain) m_system.toMain([onEvent, e] { (*onEvent)(e); });
    };
    auto drop = [&](MiddleClickDropKind kind, QString bundleID = {}) {
        if (kind != MiddleClickDropKind::noAccess && !live) return;
        MiddleClickEvent e;
        e.kind = MiddleClickEvent::Kind::dropped;
        e.drop = {kind, bundleID};
        report(e);
    };
    if (m_system.uptime() - frameUptime > kDeliveryDeadline) return drop(MiddleClickDropKind::late);
    if (!m_system.isTrusted()) return drop(MiddleClickDropKind::noAccess);
    if (m_system.pressedMouseButtons() & 1u) return drop(MiddleClickDropKind::pressed);
    const auto where = m_system.pointer();
    if (!where) return drop(MiddleClickDropKind::uncertainTarget);
    std::optional<QString> bundleID;
    if (!config.excluded.empty() || live) {
        const auto found = m_system.appUnder(*where);
        if (found && !found->isEmpty()) bundleID = found;
        if (!config.excluded.empty()) {
            if (!bundleID) return drop(MiddleClickDropKind::uncertainTarget);
            if (config.excluded.contains(*bundleID)) return drop(MiddleClickDropKind::excluded, *bundleID);
        }
    }
    const auto at = m_system.pointer();
    if (!at) return;
    const std::uint64_t flags = m_system.modifierFlags();
    if (!m_system.post({centreEvent(EventType::OtherMouseDown, *at, flags), centreEvent(EventType::OtherMouseUp, *at, flags)}))
        return;
    MiddleClickEvent e;
    e.kind = MiddleClickEvent::Kind::sent;
    e.gesture = MiddleClickGesture::tap;
    e.bundleID = bundleID;
    report(e);
}

void MiddleClickEngine::waitForDelivery() { waitFor(*m_delivery); }

void MiddleClickEngine::runOnDelivery(std::function<void()> work) { m_delivery->post(std::move(work)); }

bool MiddleClickEngine::shouldRemap(QPointF location) {
    std::set<QString> excluded;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->isActive || m_state->config.gesture != MiddleClickGesture::press) return false;
        const double now = m_system.uptime();
        bool three = false;
        for (const auto& [id, f] : m_state->fingers)
            if (f.first == 3 && now - f.second <= kPressFreshness) three = true;
        if (!three) return false;
        excluded = m_state->config.excluded;
    }
    if (excluded.empty()) return true;
    const auto found = m_system.appUnder(location);
    return found && !found->isEmpty() && !excluded.contains(*found);
}

void MiddleClickEngine::remappedReleased() {
    std::shared_ptr<const std::function<void(const MiddleClickEvent&)>> onEvent;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->wantsLive) return;
        onEvent = m_state->onEvent;
    }
    std::optional<QString> bundleID;
    if (const auto at = m_system.pointer()) {
        const auto found = m_system.appUnder(*at);
        if (found && !found->isEmpty()) bundleID = found;
    }
    MiddleClickEvent e;
    e.kind = MiddleClickEvent::Kind::sent;
    e.gesture = MiddleClickGesture::press;
    e.bundleID = bundleID;
    if (onEvent && m_system.toMain) m_system.toMain([onEvent, e] { (*onEvent)(e); });
}

bool MiddleClickEngine::setPressRemapping(bool on) {
    if (!on) {
        m_remapper->stop();
        return true;
    }
    std::weak_ptr<State> weak = m_state;
    return m_remapper->start(
        [this, weak](QPointF at) { return weak.lock() ? shouldRemap(at) : false; },
        [this, weak] {
            if (weak.lock()) remappedReleased();
        });
}

} // namespace vantrel
