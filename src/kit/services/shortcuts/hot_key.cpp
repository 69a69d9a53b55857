#include "kit/services/shortcuts/hot_key.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"

namespace vantrel {

namespace {
constexpr std::int32_t kParameterNotFound = -9870;
}

HotKeyRegistry::HotKeyRegistry(HotKeyService& service, MainLoop& loop)
    : m_service(service), m_loop(loop), m_alive(std::make_shared<HotKeyRegistry*>(this)) {}

HotKeyRegistry::~HotKeyRegistry() {
    *m_alive = nullptr;
    // Hot keys still alive keep working as plain objects but lose their registration.
    for (HotKey* hotKey : std::set<HotKey*>(m_all)) {
        hotKey->unregister();
        hotKey->m_registry = nullptr;
    }
}

std::vector<HotKeyRegistry::Entry> HotKeyRegistry::registered() const {
    std::vector<Entry> out;
    for (const auto& [id, hotKey] : m_byID)
        if (hotKey->m_combo) out.push_back({hotKey->m_label, *hotKey->m_combo});
    return out;
}

HotKey* HotKeyRegistry::byID(std::uint32_t id) const {
    auto it = m_byID.find(id);
    return it == m_byID.end() ? nullptr : it->second;
}

HotKey* HotKeyRegistry::byLabel(std::uint32_t label) const {
    auto it = m_byLabel.find(label);
    return it == m_byLabel.end() ? nullptr : it->second;
}

void HotKeyRegistry::installHandler() {
    if (m_handlerInstalled) return;
    std::weak_ptr<HotKeyRegistry*> alive = m_alive;
    m_service.installHandler([alive](const HotKeyEvent& event) -> std::int32_t {
        auto registry = alive.lock();
        if (!registry || !*registry) return 0;
        return (*registry)->handleEvent(event);
    });
    m_handlerInstalled = true;
}

std::int32_t HotKeyRegistry::handleEvent(const HotKeyEvent& event) {
    if (!event.hotKeyID) return kParameterNotFound;
    const std::uint32_t number = event.hotKeyID->id;
    const bool pressed = event.kind == kHotKeyPressedKind;
    // The action runs after the handler has returned, never inside it.
    std::weak_ptr<HotKeyRegistry*> alive = m_alive;
    m_loop.post([alive, number, pressed] {
        auto registry = alive.lock();
        if (registry && *registry) (*registry)->dispatch(number, pressed);
    });
    return 0;
}

void HotKeyRegistry::dispatch(std::uint32_t number, bool pressed) {
    HotKey* hotKey = number < kFirstID ? byLabel(number) : byID(number);
    if (hotKey) hotKey->deliver(pressed);
}

HotKey::HotKey(HotKeyRegistry& registry, std::uint32_t label)
    : m_registry(&registry), m_id(registry.m_nextID++), m_label(label) {
    registry.m_all.insert(this);
}

HotKey::~HotKey() {
    unregister();
    if (m_registry) m_registry->m_all.erase(this);
}

bool HotKey::registerCombo(const KeyCombo& combo, bool ignoresRepeat, std::function<void()> action) {
    unregister();
    if (!m_registry) return false;
    m_registry->installHandler();
    const auto result = m_registry->service().registerHotKey(combo.keyCode, combo.carbonModifiers(),
                                                             HotKeyID{HotKeyRegistry::kSignature, m_id});
    m_lastStatus = result.status;
    if (result.status != 0 || !result.ref) return false;
    m_ref = result.ref;
    m_ignoresRepeat = ignoresRepeat;
    m_isDown = false;
    m_action = std::move(action);
    m_combo = combo;
    m_registry->m_byID[m_id] = this;
    m_registry->m_byLabel[m_label] = this;
    return true;
}

void HotKey::unregister() {
    if (m_ref && m_registry) m_registry->service().unregisterHotKey(*m_ref);
    m_ref.reset();
    m_action = nullptr;
    m_combo.reset();
    if (!m_registry) return;
    m_registry->m_byID.erase(m_id);
    auto it = m_registry->m_byLabel.find(m_label);
    if (it != m_registry->m_byLabel.end() && it->second == this) m_registry->m_byLabel.erase(it);
}

void HotKey::deliver(bool pressed) {
    if (!pressed) {
        m_isDown = false;
        return;
    }
    const double now = m_registry->m_loop.clock().uptime();
    if (m_ignoresRepeat && m_isDown && now - m_lastPress < HotKeyRegistry::kRepeatWindow) {
        // Swallowed; the window moves on so a held key fires only once.
        m_lastPress = now;
        return;
    }
    m_isDown = true;
    m_lastPress = now;
    // A copy: the action may unregister or destroy this very object.
    if (auto action = m_action) action();
}

} // namespace vantrel
