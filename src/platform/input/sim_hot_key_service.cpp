#include "platform/input/sim_hot_key_service.h"

#include "kit/base/main_loop.h"
#include "platform/input/key_codes.h"
#include "platform/input/platform_event.h"

namespace vantrel {

SimHotKeyService::SimHotKeyService(MainLoop& loop, const SimInputState& state) : m_loop(loop) {
    for (const auto& held : state.heldHotKeys)
        m_held.push_back({held.keyCode, carbon::fromFlags(held.modifiers), held.holder});
    if (!state.symbolicHotKeysUnavailable) m_symbolic = state.symbolicHotKeyList();
}

std::int32_t SimHotKeyService::installHandler(std::function<std::int32_t(const HotKeyEvent&)> handler) {
    if (!handler) return hotkeystatus::kParamErr;
    std::lock_guard lock(m_mutex);
    m_handlers.push_back(std::move(handler));
    return hotkeystatus::kNoError;
}

HotKeyRegistration SimHotKeyService::registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers,
                                                    HotKeyID id) {
    std::lock_guard lock(m_mutex);
    const std::uint32_t mods = carbonModifiers & carbon::kMask;
    for (const auto& held : m_held) {
        if (held.keyCode == keyCode && held.carbonModifiers == mods) return {hotkeystatus::kExists, std::nullopt};
    }
    for (const auto& [ref, reg] : m_registrations) {
        if (reg.keyCode == keyCode && reg.carbonModifiers == mods) return {hotkeystatus::kExists, std::nullopt};
    }
    const HotKeyRef ref = m_nextRef++;
    m_registrations.emplace(ref, Registration{keyCode, mods, id});
    return {hotkeystatus::kNoError, ref};
}

std::int32_t SimHotKeyService::unregisterHotKey(HotKeyRef ref) {
    std::lock_guard lock(m_mutex);
    return m_registrations.erase(ref) ? hotkeystatus::kNoError : hotkeystatus::kInvalid;
}

std::optional<QVariantList> SimHotKeyService::copySymbolicHotKeys() const {
    std::lock_guard lock(m_mutex);
    return m_symbolic;
}

bool SimHotKeyService::routeKeyEvent(const PlatformEvent& event) {
    std::optional<HotKeyEvent> report;
    {
        std::lock_guard lock(m_mutex);
        if (event.type == EventType::KeyDown) {
            const std::uint32_t mods = carbon::fromFlags(event.flags);
            const auto code = std::uint32_t(event.keyCode);
            for (const auto& [ref, reg] : m_registrations) {
                if (reg.keyCode == code && reg.carbonModifiers == mods) {
                    m_down[event.keyCode] = reg.id;
                    report = HotKeyEvent{kHotKeyPressedKind, reg.id};
                    break;
                }
            }
            if (!report) {
                for (const auto& held : m_held) {
                    if (held.keyCode == code && held.carbonModifiers == mods) {
                        m_down[event.keyCode] = std::nullopt;
                        return true;
                    }
                }
                return false;
            }
        } else if (event.type == EventType::KeyUp) {
            auto it = m_down.find(event.keyCode);
            if (it == m_down.end()) return false;
            const auto id = it->second;
            m_down.erase(it);
            if (!id) return true;
            report = HotKeyEvent{kHotKeyReleasedKind, id};
        } else {
            return false;
        }
    }
    deliver(*report);
    return true;
}

void SimHotKeyService::deliver(const HotKeyEvent& event) {
    m_loop.post([this, event] {
        std::vector<std::function<std::int32_t(const HotKeyEvent&)>> handlers;
        {
            std::lock_guard lock(m_mutex);
            handlers = m_handlers;
        }
        for (auto& handler : handlers) handler(event);
    });
}

void SimHotKeyService::holdByOtherApp(std::uint32_t keyCode, std::uint64_t modifierFlags, const QString& holder) {
    std::lock_guard lock(m_mutex);
    m_held.push_back({keyCode, carbon::fromFlags(modifierFlags), holder});
}

void SimHotKeyService::setSymbolicHotKeys(std::optional<QVariantList> list) {
    std::lock_guard lock(m_mutex);
    m_symbolic = std::move(list);
}

std::vector<SimHotKeyService::Registration> SimHotKeyService::registrations() const {
    std::lock_guard lock(m_mutex);
    std::vector<Registration> out;
    for (const auto& [ref, reg] : m_registrations) out.push_back(reg);
    return out;
}

int SimHotKeyService::handlerCount() const {
    std::lock_guard lock(m_mutex);
    return int(m_handlers.size());
}

} // namespace vantrel
