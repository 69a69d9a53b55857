#pragma once

#include "platform/input/hot_key_service.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vantrel {

class X11Connection;

// Global hot keys as passive key grabs on the root window. Each combination
// is grabbed once per lock-modifier variant, so Caps Lock and Num Lock don't
// break it; a combination another client already grabbed is refused as held
// elsewhere. Presses and releases reach the handlers on the main thread.
class X11HotKeyService final : public HotKeyService {
public:
    explicit X11HotKeyService(X11Connection& connection);
    ~X11HotKeyService() override;
    X11HotKeyService(const X11HotKeyService&) = delete;
    X11HotKeyService& operator=(const X11HotKeyService&) = delete;

    std::int32_t installHandler(std::function<std::int32_t(const HotKeyEvent&)> handler) override;
    HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers, HotKeyID id) override;
    std::int32_t unregisterHotKey(HotKeyRef ref) override;
    // X keeps no table of system shortcuts: what the desktop holds shows up
    // as a refused grab instead. An empty list.
    std::optional<QVariantList> copySymbolicHotKeys() const override;

    // The X modifier mask for the hot-key modifier encoding.
    std::uint16_t modifierMask(std::uint32_t carbonModifiers) const;

private:
    struct Registration {
        std::uint8_t keyCode;
        std::uint16_t mask;
        HotKeyID id;
    };
    void resolveModifiers();
    void onEvent(const void* event);
    void deliver(const HotKeyEvent& event);
    std::vector<std::uint16_t> lockVariants() const;
    void ungrab(std::uint8_t keyCode, std::uint16_t mask);

    X11Connection& m_connection;
    int m_handlerToken = 0;
    std::vector<std::function<std::int32_t(const HotKeyEvent&)>> m_handlers;
    std::map<HotKeyRef, Registration> m_registrations;
    HotKeyRef m_nextRef = 1;
    std::map<std::uint8_t, HotKeyID> m_down;
    std::uint16_t m_alt = 0;
    std::uint16_t m_super = 0;
    std::uint16_t m_numLock = 0;
};

} // namespace vantrel
