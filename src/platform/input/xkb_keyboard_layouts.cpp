#include "platform/input/xkb_keyboard_layouts.h"

#include "kit/base/main_loop.h"
#include "platform/x11/x11_connection.h"

// The XKB protocol header names a field `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>

namespace vantrel {

namespace {

// The accent a dead key shows on its own.
QString spacingAccent(xkb_keysym_t sym) {
    switch (sym) {
    case XKB_KEY_dead_grave: return QStringLiteral("`");
    case XKB_KEY_dead_acute: return QStringLiteral("\u00B4");
    case XKB_KEY_dead_circumflex: return QStringLiteral("^");
    case XKB_KEY_dead_tilde: return QStringLiteral("~");
    case XKB_KEY_dead_macron: return QStringLiteral("\u00AF");
    case XKB_KEY_dead_diaeresis: return QStringLiteral("\u00A8");
    case XKB_KEY_dead_abovering: return QStringLiteral("\u02DA");
    case XKB_KEY_dead_cedilla: return QStringLiteral("\u00B8");
    case XKB_KEY_dead_caron: return QStringLiteral("\u02C7");
    default: return {};
    }
}

bool isDeadKey(xkb_keysym_t sym) { return sym >= XKB_KEY_dead_grave && sym <= 0xfe8f; }


} // namespace

XkbKeyboardLayouts::XkbKeyboardLayouts(X11Connection& connection, MainLoop& loop) : m_connection(connection), m_loop(loop) {
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (m_context) {
        m_compose = xkb_compose_table_new_from_locale(m_context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
        if (connection.xkbFirstEvent()) m_device = xkb_x11_get_core_keyboard_device_id(connection.xcb());
    }
    // Taken once here: translation runs on tap threads, away from the connection.
    for (std::uint16_t mac = 0; mac < 256; ++mac)
        if (const auto code = connection.keyCodeForMac(mac)) m_keyCodes.emplace(mac, *code);
    reload();
    if (m_device >= 0) {
        // Group changes, new keymaps and new keyboards.
        const std::uint16_t events = XCB_XKB_EVENT_TYPE_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY;
        const std::uint16_t maps = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
        xcb_xkb_select_events(connection.xcb(), XCB_XKB_ID_USE_CORE_KBD, events, 0, events, maps, maps, nullptr);
        connection.flush();
        m_handlerToken = connection.addEventHandler([this](const xcb_generic_event_t& event) { onEvent(&event); });
    }
}

XkbKeyboardLayouts::~XkbKeyboardLayouts() {
    *m_alive = false;
    if (m_handlerToken) m_connection.removeEventHandler(m_handlerToken);
    xkb_compose_table_unref(m_compose);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

void XkbKeyboardLayouts::reload() {
    if (m_device < 0) return;
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(m_context, m_connection.xcb(), m_device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    std::uint32_t group = 0;
    if (keymap) {
        if (xkb_state* state = xkb_x11_state_new_from_device(keymap, m_connection.xcb(), m_device)) {
            group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
            xkb_state_unref(state);
        }
    }
    std::lock_guard lock(m_mutex);
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_group = group;
}

QString XkbKeyboardLayouts::currentInputSourceID() const {
    std::lock_guard lock(m_mutex);
    if (!m_keymap) return {};
    return QString::fromUtf8(xkb_keymap_layout_get_name(m_keymap, m_group));
}

QStringList XkbKeyboardLayouts::inputSourceIDs() const {
    std::lock_guard lock(m_mutex);
    QStringList out;
    if (!m_keymap) return out;
    for (xkb_layout_index_t i = 0; i < xkb_keymap_num_layouts(m_keymap); ++i)
        out << QString::fromUtf8(xkb_keymap_layout_get_name(m_keymap, i));
    return out;
}

bool XkbKeyboardLayouts::selectInputSource(const QString& id) {
    const int index = int(inputSourceIDs().indexOf(id));
    if (index < 0 || m_device < 0) return false;
    auto cookie = xcb_xkb_latch_lock_state_checked(m_connection.xcb(), XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                                                   xcb_xkb_group_t(index), 0, 0, 0);
    xcb_generic_error_t* error = xcb_request_check(m_connection.xcb(), cookie);
    std::free(error);
    return !error;
}

std::optional<QString> XkbKeyboardLayouts::translate(std::uint16_t keyCode, KeyAction action, std::uint32_t modifierState,
                                                     std::uint32_t& deadKeyState) const {
    std::lock_guard lock(m_mutex);
    if (!m_keymap) return std::nullopt;
    const auto found = m_keyCodes.find(keyCode);
    if (found == m_keyCodes.end()) return QString();
    const xkb_keycode_t* code = &found->second;
    xkb_state* state = xkb_state_new(m_keymap);
    if (!state) return std::nullopt;
    auto bit = [this](const char* name) {
        const xkb_mod_index_t i = xkb_keymap_mod_get_index(m_keymap, name);
        return i == XKB_MOD_INVALID ? 0u : (1u << i);
    };
    xkb_mod_mask_t depressed = 0, locked = 0;
    if (modifierState & kShiftState) depressed |= bit(XKB_MOD_NAME_SHIFT);
    if (modifierState & kOptionState) depressed |= bit("Mod5"); // the third level, where Option's characters live
    if (modifierState & kCapsLockState) locked |= bit(XKB_MOD_NAME_CAPS);
    xkb_state_update_mask(state, depressed, 0, locked, 0, 0, m_group);
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, *code);
    QString text;
    if (isDeadKey(sym)) {
        if (action == KeyAction::Display) {
            text = spacingAccent(sym);
        } else {
            deadKeyState = sym;
        }
        xkb_state_unref(state);
        return text;
    }
    char buffer[64] = {};
    const int n = xkb_state_key_get_utf8(state, *code, buffer, sizeof buffer);
    text = QString::fromUtf8(buffer, std::min<int>(n, int(sizeof buffer) - 1));
    xkb_state_unref(state);

    if (action == KeyAction::Down && deadKeyState) {
        const xkb_keysym_t dead = deadKeyState;
        deadKeyState = 0;
        QString composed;
        if (m_compose) {
            if (xkb_compose_state* compose = xkb_compose_state_new(m_compose, XKB_COMPOSE_STATE_NO_FLAGS)) {
                xkb_compose_state_feed(compose, dead);
                xkb_compose_state_feed(compose, sym);
                if (xkb_compose_state_get_status(compose) == XKB_COMPOSE_COMPOSED) {
                    char out[64] = {};
                    const int m = xkb_compose_state_get_utf8(compose, out, sizeof out);
                    composed = QString::fromUtf8(out, std::min<int>(m, int(sizeof out) - 1));
                }
                xkb_compose_state_unref(compose);
            }
        }
        // No composition: the accent, then the key's own character.
        return composed.isEmpty() ? spacingAccent(dead) + text : composed;
    }
    return text;
}

int XkbKeyboardLayouts::addInputSourceObserver(std::function<void()> observer) {
    const int token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void XkbKeyboardLayouts::removeInputSourceObserver(int token) { m_observers.erase(token); }

void XkbKeyboardLayouts::onEvent(const void* raw) {
    const auto& event = *static_cast<const xcb_generic_event_t*>(raw);
    if (!m_connection.xkbFirstEvent() || (event.response_type & 0x7f) != *m_connection.xkbFirstEvent()) return;
    // Every XKB event shares one type; the kind is its second byte.
    const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(&event)[1];
    if (kind == XCB_XKB_STATE_NOTIFY) {
        const auto& state = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
        std::uint32_t before;
        {
            std::lock_guard lock(m_mutex);
            before = m_group;
            m_group = state.group;
        }
        if (before != state.group) notify();
    } else if (kind == XCB_XKB_MAP_NOTIFY || kind == XCB_XKB_NEW_KEYBOARD_NOTIFY) {
        const QStringList before = inputSourceIDs();
        const QString current = currentInputSourceID();
        reload();
        if (inputSourceIDs() != before || currentInputSourceID() != current) notify();
    }
}

void XkbKeyboardLayouts::notify() {
    for (const auto& [token, observer] : m_observers) {
        m_loop.post([alive = m_alive, this, token = token] {
            if (!*alive) return;
            if (auto it = m_observers.find(token); it != m_observers.end()) it->second();
        });
    }
}

} // namespace vantrel
