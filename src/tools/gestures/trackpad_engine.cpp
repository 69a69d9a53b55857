#include "tools/gestures/trackpad_engine.h"

#include "kit/base/main_loop.h"
#include "platform/input/tap_run_loop.h"

#include <future>
#include <limits>

namespace vantrel {

namespace {

void waitFor(TapRunLoop& loop) {
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    if (!loop.post([done] { done->set_value(); })) return;
    future.wait();
}

} // namespace

std::vector<PlatformEvent> trackpadKeyEvents(TrackpadKey key, bool fine) {
    std::vector<PlatformEvent> out;
    for (std::int64_t state : {0xa00, 0xb00}) {
        PlatformEvent e;
        e.type = EventType::SystemDefined;
        e.subtype = kAuxControlButtonsSubtype;
        e.data1 = std::int64_t(key) * 65536 + state;
        e.flags = std::uint64_t(state) | (fine ? 0xa0000u : 0u);
        out.push_back(e);
    }
    return out;
}

TrackpadKeys::TrackpadKeys(EventTaps* taps)
    : m_taps(taps), m_queue(std::make_unique<TapRunLoop>(QStringLiteral("Vantrel Trackpad Keys"))) {
    m_queue->start();
}

TrackpadKeys::~TrackpadKeys() { m_queue->stop(); }

void TrackpadKeys::post(TrackpadKey key, bool fine) {
    m_queue->post([taps = m_taps, key, fine] {
        if (!taps) return;
        for (const PlatformEvent& e : trackpadKeyEvents(key, fine))
            if (taps->canCreateEvents()) taps->postEvent(e);
    });
}

void TrackpadKeys::postLockScreenShortcut() {
    m_queue->post([taps = m_taps] {
        if (!taps) return;
        constexpr std::uint64_t kControlCommand = 0x140000;
        for (bool down : {true, false})
            if (taps->canCreateEvents())
                taps->postEvent(down ? PlatformEvent::keyDown(12, kControlCommand) : PlatformEvent::keyUp(12, kControlCommand));
    });
}

void TrackpadKeys::waitIdle() { waitFor(*m_queue); }

TrackpadEngine::TrackpadEngine(TrackpadSystem system) : m_system(std::move(system)) {
    PointerGuard::System g;
    g.taps = m_system.taps;
    g.cursor = m_system.cursor;
    g.uptime = m_system.uptime;
    g.pointer = m_system.pointer;
    MainLoop* loop = m_system.loop;
    g.toMain = [loop](std::function<void()> work) {
        if (loop) loop->post(std::move(work));
    };
    m_guard = std::make_unique<PointerGuard>(std::move(g));
    m_haptics = std::make_unique<Haptics>(Haptics::System{m_system.actuate, m_system.alignmentFeedback, loop});
    m_keys = std::make_unique<TrackpadKeys>(m_system.taps);
}

TrackpadEngine::~TrackpadEngine() {
    m_alive.reset();
    setActive(false);
    m_guard->stop();
}

void TrackpadEngine::toMain(std::function<void()> work) {
    if (m_system.loop) m_system.loop->post(std::move(work));
}

void TrackpadEngine::setHandlers(std::function<void(Corner)> onCorner, std::function<void(std::vector<Touch>)> onPreview) {
    std::lock_guard lock(m_lock);
    m_onCorner = std::move(onCorner);
    m_onPreview = std::move(onPreview);
}

void TrackpadEngine::configure(const EdgeConfig& config, HapticStrength haptics, bool freezesCursor) {
    {
        std::lock_guard lock(m_lock);
        m_config = config;
        m_strength = haptics;
        m_freezes = freezesCursor;
    }
    if (!freezesCursor) m_guard->release();
}

void TrackpadEngine::setDevices(const std::vector<TrackpadDevice>& devices) {
    bool droppedBusy = false;
    {
        std::lock_guard lock(m_lock);
        m_devices.clear();
        for (const TrackpadDevice& d : devices) m_devices.try_emplace(d.id, d);
        for (auto it = m_recognizers.begin(); it != m_recognizers.end();) {
            auto found = m_devices.find(it->first);
            if (found != m_devices.end() && found->second == it->second.device) {
                ++it;
                continue;
            }
            const auto& phase = it->second.phase;
            droppedBusy = droppedBusy || !(std::holds_alternative<EdgeRecognizer::Idle>(phase) ||
                                           std::holds_alternative<EdgeRecognizer::Ignoring>(phase));
            it = m_recognizers.erase(it);
        }
    }
    // A slide or tap that can no longer end must not leave the pointer frozen or clicks swallowed.
    if (droppedBusy) {
        m_guard->release();
        m_guard->setShieldUntil(0);
    }
}

void TrackpadEngine::setActive(bool active) {
    {
        std::lock_guard lock(m_lock);
        m_active = active;
        if (!active) m_recognizers.clear();
    }
    if (!active) {
        m_guard->release();
        m_guard->setShieldUntil(0);
    }
}

void TrackpadEngine::setWantsPreview(bool wants) {
    std::lock_guard lock(m_lock);
    m_wantsPreview = wants;
}

bool TrackpadEngine::isActive() const {
    std::lock_guard lock(m_lock);
    return m_active;
}

std::size_t TrackpadEngine::recognizerCount() const {
    std::lock_guard lock(m_lock);
    return m_recognizers.size();
}

void TrackpadEngine::waitIdle() {
    m_keys->waitIdle();
    m_haptics->waitIdle();
}

void TrackpadEngine::handle(const TouchFrame& frame) {
    std::vector<Touch> down;
    for (const Touch& t : frame.touches)
        if (t.isDown) down.push_back(t);
    std::function<void(std::vector<Touch>)> preview;
    std::function<void(Corner)> onCorner;
    std::vector<EdgeEvent> events;
    HapticStrength strength = HapticStrength::off;
    bool freezes = false;
    bool switchesOutput = false;
    {
        std::lock_guard lock(m_lock);
        if (m_wantsPreview && ((!down.empty() && frame.timestamp - m_lastPreview >= kPreviewInterval) ||
                               (down.empty() && m_previewHadTouches))) {
            m_lastPreview = frame.timestamp;
            m_previewHadTouches = !down.empty();
            preview = m_onPreview;
        }
        if (m_active) {
            if (auto device = m_devices.find(frame.deviceID); device != m_devices.end()) {
                auto [it, fresh] = m_recognizers.try_emplace(frame.deviceID, device->second, m_config);
                it->second.config = m_config;
                const std::uint64_t flags = m_system.taps ? m_system.taps->currentModifierFlags() : 0;
                events = it->second.process(frame.touches, flags, frame.timestamp);
                onCorner = m_onCorner;
                strength = m_strength;
                freezes = m_freezes;
                switchesOutput = m_config.mediaStripSwitchesOutput;
            }
        }
    }
    if (preview) toMain([preview, down] { preview(down); });
    for (const EdgeEvent& e : events) perform(e, frame.deviceID, strength, freezes, switchesOutput, onCorner);
}

void TrackpadEngine::tick(HapticStrength strength, std::uint64_t device) {
    if (auto a = actuation(strength)) m_haptics->play(*a, device);
}

void TrackpadEngine::perform(const EdgeEvent& e, std::uint64_t device, HapticStrength strength, bool freezes,
                             bool switchesOutput, const std::function<void(Corner)>& onCorner) {
    using K = EdgeEvent::Kind;
    switch (e.kind) {
    case K::step: {
        if (e.target == Adjustable::appVolume) {
            tick(strength, device);
            const double by = (e.up ? 1.0 : -1.0) / (e.fine ? 64.0 : 16.0);
            toMain([this, alive = std::weak_ptr<bool>(m_alive), by, up = e.up, fine = e.fine] {
                if (alive.expired()) return;
                if (!m_system.nudgeAppVolume || !m_system.nudgeAppVolume(by))
                    m_keys->post(up ? TrackpadKey::volumeUp : TrackpadKey::volumeDown, fine);
            });
            return;
        }
        bool atLimit = false;
        if (e.target == Adjustable::volume && m_system.outputVolume) {
            if (const auto volume = m_system.outputVolume())
                atLimit = e.up ? *volume >= 0.999f : *volume <= (e.fine ? 0.016625f : 0.0635f);
        }
        TrackpadKey key = TrackpadKey::volumeUp;
        switch (e.target) {
        case Adjustable::volume: key = e.up ? TrackpadKey::volumeUp : TrackpadKey::volumeDown; break;
        case Adjustable::brightness: key = e.up ? TrackpadKey::brightnessUp : TrackpadKey::brightnessDown; break;
        default: key = e.up ? TrackpadKey::backlightUp : TrackpadKey::backlightDown; break;
        }
        m_keys->post(key, e.fine);
        if (atLimit) m_haptics->bump(strength, device);
        else tick(strength, device);
        return;
    }
    case K::doubleTap:
        tick(strength, device);
        if (onCorner) toMain([onCorner, corner = e.corner] { onCorner(corner); });
        return;
    case K::releaseClicks:
        m_guard->setShieldUntil(e.grace ? (m_system.uptime ? m_system.uptime() : 0) + kShieldGrace : 0);
        return;
    case K::guardClicks: m_guard->setShieldUntil(std::numeric_limits<double>::infinity()); return;
    case K::maySlide:
        if (freezes) m_guard->setAnchor(m_system.pointer ? m_system.pointer() : std::nullopt);
        return;
    case K::slideBegan:
        if (freezes) m_guard->freeze();
        return;
    case K::slideEnded: m_guard->release(); return;
    case K::nextTrack:
    case K::previousTrack: {
        const bool next = e.kind == K::nextTrack;
        if (switchesOutput) {
            tick(strength, device);
            toMain([this, alive = std::weak_ptr<bool>(m_alive), next] {
                if (!alive.expired() && m_system.cycleOutput) m_system.cycleOutput(next ? 1 : -1);
            });
            return;
        }
        m_keys->post(next ? TrackpadKey::next : TrackpadKey::previous, false);
        tick(strength, device);
        return;
    }
    case K::playPause:
        m_keys->post(TrackpadKey::playPause, false);
        tick(strength, device);
        return;
    }
}

} // namespace vantrel
