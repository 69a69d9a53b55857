#include "platform/input/x11_hot_key_service.h"

#include "platform/input/key_codes.h"
#include "platform/x11/x11_connection.h"

// The XKB protocol header names a field `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace vantrel {

namespace {

constexpr std::uint32_t kNumLockSym = 0xff7f;
constexpr std::uint32_t kAltSyms[] = {0xffe9, 0xffea, 0xffe7, 0xffe8}; // Alt and Meta
constexpr std::uint32_t kSuperSyms[] = {0xffeb, 0xffec};
constexpr std::uint8_t kBadAccess = 10;
// Modifier bits a hot key ignores: Caps Lock, and Num Lock once known.
constexpr std::uint16_t kKeyStateMask = 0xff;

} // namespace

X11HotKeyService::X11HotKeyService(X11Connection& connection) : m_connection(connection) {
    resolveModifiers();
    // A held key repeats as presses alone, so a repeat is never taken for a release.
    if (connection.xkbFirstEvent()) {
        const std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        std::free(xcb_xkb_per_client_flags_reply(
            connection.xcb(),
            xcb_xkb_per_client_flags(connection.xcb(), XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0),
            nullptr));
    }
    m_handlerToken = connection.addEventHandler([this](const xcb_generic_event_t& event) { onEvent(&event); });
}

X11HotKeyService::~X11HotKeyService() {
    m_connection.removeEventHandler(m_handlerToken);
    for (const auto& [ref, reg] : m_registrations) ungrab(reg.keyCode, reg.mask);
    m_connection.flush();
}

void X11HotKeyService::resolveModifiers() {
    xcb_connection_t* c = m_connection.xcb();
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto mapCookie = xcb_get_modifier_mapping(c);
    auto symCookie = xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(setup->max_keycode - setup->min_keycode + 1));
    auto* map = xcb_get_modifier_mapping_reply(c, mapCookie, nullptr);
    auto* syms = xcb_get_keyboard_mapping_reply(c, symCookie, nullptr);
    // Sensible values for servers that answer nothing.
    m_alt = XCB_MOD_MASK_1;
    m_super = XCB_MOD_MASK_4;
    m_numLock = XCB_MOD_MASK_2;
    if (map && syms) {
        const auto* codes = xcb_get_modifier_mapping_keycodes(map);
        const auto* keysyms = xcb_get_keyboard_mapping_keysyms(syms);
        const int perCode = syms->keysyms_per_keycode;
        const int symCount = xcb_get_keyboard_mapping_keysyms_length(syms);
        auto has = [&](std::uint8_t code, std::uint32_t sym) {
            if (code < setup->min_keycode) return false;
            const int base = (code - setup->min_keycode) * perCode;
            for (int i = 0; i < perCode && base + i < symCount; ++i)
                if (keysyms[base + i] == sym) return true;
            return false;
        };
        std::uint16_t alt = 0, super = 0, num = 0;
        for (int mod = 3; mod < 8; ++mod) { // Mod1..Mod5
            for (int k = 0; k < map->keycodes_per_modifier; ++k) {
                const std::uint8_t code = codes[mod * map->keycodes_per_modifier + k];
                if (!code) continue;
                const std::uint16_t bit = std::uint16_t(1u << mod);
                if (has(code, kNumLockSym)) num |= bit;
                for (auto s : kAltSyms) if (has(code, s)) alt |= bit;
                for (auto s : kSuperSyms) if (has(code, s)) super |= bit;
            }
        }
        // The lowest bit each, so Alt and Meta on two modifiers still mean one.
        auto lowest = [](std::uint16_t bits, std::uint16_t fallback) { return bits ? std::uint16_t(bits & -bits) : fallback; };
        m_alt = lowest(alt, m_alt);
        m_super = lowest(super, m_super);
        m_numLock = lowest(num, m_numLock);
    }
    std::free(map);
    std::free(syms);
}

std::uint16_t X11HotKeyService::modifierMask(std::uint32_t carbonModifiers) const {
    std::uint16_t mask = 0;
    if (carbonModifiers & carbon::kShift) mask |= XCB_MOD_MASK_SHIFT;
    if (carbonModifiers & carbon::kControl) mask |= XCB_MOD_MASK_CONTROL;
    if (carbonModifiers & carbon::kOption) mask |= m_alt;
    if (carbonModifiers & carbon::kCommand) mask |= m_super;
    return mask;
}

std::vector<std::uint16_t> X11HotKeyService::lockVariants() const {
    return {0, XCB_MOD_MASK_LOCK, m_numLock, std::uint16_t(XCB_MOD_MASK_LOCK | m_numLock)};
}

void X11HotKeyService::ungrab(std::uint8_t keyCode, std::uint16_t mask) {
    for (auto lock : lockVariants())
        xcb_ungrab_key(m_connection.xcb(), keyCode, m_connection.root(), std::uint16_t(mask | lock));
}

std::int32_t X11HotKeyService::installHandler(std::function<std::int32_t(const HotKeyEvent&)> handler) {
    if (!handler) return hotkeystatus::kParamErr;
    m_handlers.push_back(std::move(handler));
    return hotkeystatus::kNoError;
}

HotKeyRegistration X11HotKeyService::registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers, HotKeyID id) {
    const auto code = keyCode <= 0xffff ? m_connection.keyCodeForMac(std::uint16_t(keyCode)) : std::nullopt;
    if (!code) return {hotkeystatus::kParamErr, std::nullopt};
    const std::uint16_t mask = modifierMask(carbonModifiers & carbon::kMask);
    // The server lets a client grab its own combination twice; the app may not.
    for (const auto& [ref, reg] : m_registrations)
        if (reg.keyCode == *code && reg.mask == mask) return {hotkeystatus::kExists, std::nullopt};

    xcb_connection_t* c = m_connection.xcb();
    std::vector<std::pair<std::uint16_t, xcb_void_cookie_t>> cookies;
    for (auto lock : lockVariants()) {
        const std::uint16_t full = std::uint16_t(mask | lock);
        cookies.push_back({full, xcb_grab_key_checked(c, 1, m_connection.root(), full, *code, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC)});
    }
    bool refused = false;
    bool failed = false;
    std::vector<std::uint16_t> held;
    for (auto& [full, cookie] : cookies) {
        xcb_generic_error_t* error = xcb_request_check(c, cookie);
        if (!error) {
            held.push_back(full);
        } else {
            if (error->error_code == kBadAccess) refused = true;
            else failed = true;
        }
        std::free(error);
    }
    if (refused || failed) {
        for (auto full : held) xcb_ungrab_key(c, *code, m_connection.root(), full);
        m_connection.flush();
        return {refused ? hotkeystatus::kExists : hotkeystatus::kInvalid, std::nullopt};
    }
    const HotKeyRef ref = m_nextRef++;
    m_registrations.emplace(ref, Registration{*code, mask, id});
    return {hotkeystatus::kNoError, ref};
}

std::int32_t X11HotKeyService::unregisterHotKey(HotKeyRef ref) {
    auto it = m_registrations.find(ref);
    if (it == m_registrations.end()) return hotkeystatus::kInvalid;
    ungrab(it->second.keyCode, it->second.mask);
    m_connection.flush();
    m_registrations.erase(it);
    return hotkeystatus::kNoError;
}

std::optional<QVariantList> X11HotKeyService::copySymbolicHotKeys() const { return QVariantList{}; }

void X11HotKeyService::onEvent(const void* raw) {
    const auto& event = *static_cast<const xcb_generic_event_t*>(raw);
    const std::uint8_t type = event.response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return;
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (key.event != m_connection.root()) return;
    if (type == XCB_KEY_PRESS) {
        const std::uint16_t state = std::uint16_t(key.state & kKeyStateMask & ~(XCB_MOD_MASK_LOCK | m_numLock));
        for (const auto& [ref, reg] : m_registrations) {
            if (reg.keyCode == key.detail && reg.mask == state) {
                m_down[key.detail] = reg.id;
                deliver({kHotKeyPressedKind, reg.id});
                return;
            }
        }
    } else {
        // The release follows the press even when the modifiers went first.
        auto it = m_down.find(key.detail);
        if (it == m_down.end()) return;
        const HotKeyID id = it->second;
        m_down.erase(it);
        deliver({kHotKeyReleasedKind, id});
    }
}

void X11HotKeyService::deliver(const HotKeyEvent& event) {
    const auto handlers = m_handlers;
    for (const auto& handler : handlers) handler(event);
}

} // namespace vantrel
