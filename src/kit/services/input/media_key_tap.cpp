#include "kit/services/input/media_key_tap.h"

#include "platform/input/key_codes.h"

#include <algorithm>

namespace vantrel {

namespace {
// Brightness keys that arrive as ordinary key events are kept apart from media key codes.
constexpr int kKeyEventOffset = 1000;
constexpr EventMask kMask = eventMaskBit(EventType::KeyDown) | eventMaskBit(EventType::KeyUp) |
                            eventMaskBit(EventType::SystemDefined);
static_assert(kMask == 0x4c00);

std::optional<DisplayMediaKey> mediaKey(int code) {
    switch (code) {
    case mediakey::kSoundUp: return DisplayMediaKey::volumeUp;
    case mediakey::kSoundDown: return DisplayMediaKey::volumeDown;
    case mediakey::kBrightnessUp: return DisplayMediaKey::brightnessUp;
    case mediakey::kBrightnessDown: return DisplayMediaKey::brightnessDown;
    case mediakey::kMute: return DisplayMediaKey::mute;
    default: return std::nullopt;
    }
}
} // namespace

MediaKeyTap::MediaKeyTap(EventTaps& taps) : m_taps(taps) {}

MediaKeyTap::~MediaKeyTap() { stop(); }

bool MediaKeyTap::setHandler(const QString& id, int order, std::optional<Handle> handle) {
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(), [&](const Entry& e) { return e.id == id; }),
                     m_handlers.end());
    if (handle && *handle) {
        m_handlers.push_back({id, order, std::move(*handle)});
        std::stable_sort(m_handlers.begin(), m_handlers.end(),
                         [](const Entry& a, const Entry& b) { return a.order < b.order; });
    }
    if (m_handlers.empty()) {
        stop();
        return true;
    }
    return start();
}

std::vector<QString> MediaKeyTap::handlerIDs() const {
    std::vector<QString> ids;
    for (const auto& entry : m_handlers) ids.push_back(entry.id);
    return ids;
}

bool MediaKeyTap::start() {
    if (m_tap) return true;
    TapSpec setup;
    setup.placement = TapPlacement::Head;
    setup.listenOnly = false;
    setup.mask = kMask;
    setup.runLoop = nullptr; // the main run loop: handlers run while the key waits
    setup.callback = [this](EventType type, const PlatformEvent& event) -> std::optional<PlatformEvent> {
        if (handleEvent(type, event)) return std::nullopt;
        return event;
    };
    m_tap = m_taps.createTap(std::move(setup));
    return m_tap.has_value();
}

void MediaKeyTap::stop() {
    if (m_tap) {
        m_taps.setTapEnabled(*m_tap, false);
        m_taps.removeTap(*m_tap);
    }
    m_tap.reset();
    m_swallowedKeys.clear();
}

bool MediaKeyTap::askHandlers(DisplayMediaKey key, bool isRepeat, int identifier) {
    // A copy: a handler may change the registrations.
    const auto handlers = m_handlers;
    for (const auto& entry : handlers) {
        if (entry.handle(key, isRepeat)) {
            m_swallowedKeys.insert(identifier);
            return true;
        }
    }
    m_swallowedKeys.erase(identifier);
    return false;
}

bool MediaKeyTap::handleEvent(EventType type, const PlatformEvent& event) {
    switch (type) {
    case EventType::TapDisabledByTimeout:
    case EventType::TapDisabledByUserInput:
        if (m_tap) m_taps.setTapEnabled(*m_tap, true);
        return false;
    case EventType::KeyDown:
    case EventType::KeyUp: {
        if (event.keyCode != keycode::kBrightnessUp && event.keyCode != keycode::kBrightnessDown) return false;
        const int identifier = int(event.keyCode) + kKeyEventOffset;
        if (type == EventType::KeyUp) return m_swallowedKeys.erase(identifier) > 0;
        const auto key = event.keyCode == keycode::kBrightnessUp ? DisplayMediaKey::brightnessUp
                                                                 : DisplayMediaKey::brightnessDown;
        return askHandlers(key, event.autorepeat, identifier);
    }
    case EventType::SystemDefined: {
        if (event.subtype != kAuxControlButtonsSubtype) return false;
        const int code = int((event.data1 >> 16) & 0xFFFF);
        const int state = int((event.data1 >> 8) & 0xFF);
        const bool isRepeat = event.data1 & 0x1;
        const auto key = mediaKey(code);
        if (!key) return false;
        if (state == mediakey::kStateUp) return m_swallowedKeys.erase(code) > 0;
        if (state == mediakey::kStateDown) return askHandlers(*key, isRepeat, code);
        return false;
    }
    default: return false;
    }
}

} // namespace vantrel
