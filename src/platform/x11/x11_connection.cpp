#include "platform/x11/x11_connection.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <xcb/randr.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>

#include "platform/x11/x11_key_map.h"

#include <cstdlib>
#include <poll.h>
#include <cstring>

namespace vantrel {

std::unique_ptr<X11Connection> X11Connection::open(const QString& displayName, QString* problem) {
    const QByteArray name = displayName.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t* xcb = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (!xcb || xcb_connection_has_error(xcb)) {
        if (problem) *problem = QStringLiteral("can't reach the X display %1").arg(displayName.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayName);
        if (xcb) xcb_disconnect(xcb);
        return nullptr;
    }
    std::unique_ptr<X11Connection> c(new X11Connection);
    c->m_xcb = xcb;
    c->m_displayName = name.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayName;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    c->m_screen = it.data;

    auto* ewmh = new xcb_ewmh_connection_t{};
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(xcb, ewmh);
    if (!xcb_ewmh_init_atoms_replies(ewmh, cookies, nullptr)) {
        delete ewmh;
        if (problem) *problem = QStringLiteral("the X display answers no atoms");
        return nullptr;
    }
    c->m_ewmh = {ewmh, [](xcb_ewmh_connection_t* e) {
                     xcb_ewmh_connection_wipe(e);
                     delete e;
                 }};

    // Extensions: ask for all at once, then read the answers.
    xcb_prefetch_extension_data(xcb, &xcb_input_id);
    xcb_prefetch_extension_data(xcb, &xcb_randr_id);
    xcb_prefetch_extension_data(xcb, &xcb_test_id);
    if (const auto* input = xcb_get_extension_data(xcb, &xcb_input_id); input && input->present) {
        auto* version = xcb_input_xi_query_version_reply(xcb, xcb_input_xi_query_version(xcb, 2, 2), nullptr);
        if (version && version->major_version >= 2)
            c->m_xinputOpcode = input->major_opcode;
        std::free(version);
    }
    if (const auto* randr = xcb_get_extension_data(xcb, &xcb_randr_id); randr && randr->present) {
        auto* version = xcb_randr_query_version_reply(xcb, xcb_randr_query_version(xcb, 1, 5), nullptr);
        if (version) {
            c->m_randrFirstEvent = randr->first_event;
            xcb_randr_select_input(xcb, c->root(), XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                                                       XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE);
        }
        std::free(version);
    }
    if (const auto* test = xcb_get_extension_data(xcb, &xcb_test_id); test && test->present) c->m_xtest = true;
    std::uint8_t xkbEvent = 0;
    if (xkb_x11_setup_xkb_extension(xcb, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEvent, nullptr))
        c->m_xkbFirstEvent = xkbEvent;

    // Events are read when the socket has data.
    if (QCoreApplication::instance()) {
        X11Connection* self = c.get();
        c->m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(xcb), QSocketNotifier::Read);
        QObject::connect(c->m_notifier.get(), &QSocketNotifier::activated, c->m_notifier.get(),
                         [self] { self->dispatchPending(); });
        // Replies waited for may leave events in the library's queue, where
        // the socket shows nothing: they are taken at every turn of the loop.
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, c->m_notifier.get(),
                             [self] { self->dispatchQueued(); });
            QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, c->m_notifier.get(),
                             [self] { self->dispatchQueued(); });
        }
    }
    return c;
}

X11Connection::~X11Connection() {
    *m_alive = false;
    m_notifier.reset();
    m_ewmh.reset();
    if (m_xcb) xcb_disconnect(m_xcb);
}

xcb_atom_t X11Connection::atom(const char* name) {
    if (auto it = m_atoms.find(name); it != m_atoms.end()) return it->second;
    auto* reply = xcb_intern_atom_reply(m_xcb, xcb_intern_atom(m_xcb, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    if (atom != XCB_ATOM_NONE) m_atoms.emplace(name, atom);
    return atom;
}

void X11Connection::prefetchAtoms(const std::vector<const char*>& names) {
    std::vector<std::pair<const char*, xcb_intern_atom_cookie_t>> cookies;
    for (const char* name : names) {
        if (!m_atoms.count(name)) cookies.push_back({name, xcb_intern_atom(m_xcb, 0, std::uint16_t(std::strlen(name)), name)});
    }
    for (auto& [name, cookie] : cookies) {
        auto* reply = xcb_intern_atom_reply(m_xcb, cookie, nullptr);
        if (reply && reply->atom != XCB_ATOM_NONE) m_atoms.emplace(name, reply->atom);
        std::free(reply);
    }
}

int X11Connection::addEventHandler(EventHandler handler) {
    const int token = m_nextToken++;
    m_handlers.emplace(token, std::move(handler));
    return token;
}

void X11Connection::removeEventHandler(int token) { m_handlers.erase(token); }

void X11Connection::flush() { xcb_flush(m_xcb); }

void X11Connection::sync() {
    std::free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr));
}

void X11Connection::selectRootEvents(std::uint32_t mask) {
    if ((m_rootMask | mask) == m_rootMask) return;
    m_rootMask |= mask;
    xcb_change_window_attributes(m_xcb, root(), XCB_CW_EVENT_MASK, &m_rootMask);
    xcb_flush(m_xcb);
}

void X11Connection::dispatchPending() {
    // A server gone away leaves the socket readable for ever: stop watching it.
    if (xcb_connection_has_error(m_xcb)) {
        if (m_notifier) m_notifier->setEnabled(false);
        return;
    }
    const auto alive = m_alive;
    while (*alive) {
        xcb_generic_event_t* event = xcb_poll_for_event(m_xcb);
        if (!event) break;
        dispatch(event);
        std::free(event);
    }
}

bool X11Connection::waitForEvent(const std::function<bool(const xcb_generic_event_t&)>& match, int timeoutMs) {
    xcb_flush(m_xcb);
    const QDeadlineTimer deadline(timeoutMs);
    const auto alive = m_alive;
    while (true) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            const bool found = match(*event);
            dispatch(event);
            std::free(event);
            if (!*alive) return false;
            if (found) return true;
        }
        if (xcb_connection_has_error(m_xcb)) return false;
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0) return false;
        pollfd p{xcb_get_file_descriptor(m_xcb), POLLIN, 0};
        ::poll(&p, 1, int(remaining));
    }
}

void X11Connection::loadKeyCodes() {
    m_keyCodesLoaded = true;
    // A kernel-code keymap names every position; the server's keymap tells
    // which of its codes carries that name.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* reference = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    xkb_keymap* server = nullptr;
    if (context && m_xkbFirstEvent) {
        const std::int32_t device = xkb_x11_get_core_keyboard_device_id(m_xcb);
        if (device >= 0) server = xkb_x11_keymap_new_from_device(context, m_xcb, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    for (std::uint16_t mac = 0; mac < 256; ++mac) {
        const auto input = x11keys::inputCodeOfMac(mac);
        if (!input) continue;
        std::optional<std::uint32_t> code;
        if (reference && server) {
            if (const char* name = xkb_keymap_key_get_name(reference, *input + 8)) {
                const xkb_keycode_t found = xkb_keymap_key_by_name(server, name);
                if (found != XKB_KEYCODE_INVALID) code = found;
            }
        } else {
            code = *input + 8u; // without XKB, the kernel's codes
        }
        if (!code || *code > 255) continue;
        m_fromMac.emplace(mac, std::uint8_t(*code));
        m_toMac.emplace(std::uint8_t(*code), mac);
    }
    xkb_keymap_unref(server);
    xkb_keymap_unref(reference);
    xkb_context_unref(context);
}

std::optional<std::uint8_t> X11Connection::keyCodeForMac(std::uint16_t macKeyCode) {
    if (!m_keyCodesLoaded) loadKeyCodes();
    auto it = m_fromMac.find(macKeyCode);
    if (it == m_fromMac.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint16_t> X11Connection::macKeyCode(std::uint8_t keyCode) {
    if (!m_keyCodesLoaded) loadKeyCodes();
    auto it = m_toMac.find(keyCode);
    if (it == m_toMac.end()) return std::nullopt;
    return it->second;
}

QPoint X11Connection::primaryOrigin() {
    if (m_primaryOrigin) return *m_primaryOrigin;
    QPoint origin(0, 0);
    if (m_randrFirstEvent) {
        auto* reply = xcb_randr_get_monitors_reply(m_xcb, xcb_randr_get_monitors(m_xcb, root(), 1), nullptr);
        if (reply) {
            auto it = xcb_randr_get_monitors_monitors_iterator(reply);
            bool first = true;
            for (; it.rem; xcb_randr_monitor_info_next(&it)) {
                if (it.data->primary || first) origin = QPoint(it.data->x, it.data->y);
                if (it.data->primary) break;
                first = false;
            }
        }
        std::free(reply);
    }
    m_primaryOrigin = origin;
    return origin;
}

void X11Connection::dispatchQueued() {
    const auto alive = m_alive;
    while (*alive) {
        xcb_generic_event_t* event = xcb_poll_for_queued_event(m_xcb);
        if (!event) break;
        dispatch(event);
        std::free(event);
    }
}

void X11Connection::dispatch(xcb_generic_event_t* event) {
    // A change of the screens may move the primary monitor.
    if (m_randrFirstEvent && (event->response_type & 0x7f) == *m_randrFirstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY)
        m_primaryOrigin.reset();
    // A handler may add or remove handlers (or end the connection's users).
    std::vector<int> tokens;
    tokens.reserve(m_handlers.size());
    for (const auto& [token, handler] : m_handlers) tokens.push_back(token);
    const auto alive = m_alive;
    for (int token : tokens) {
        if (!*alive) return;
        auto it = m_handlers.find(token);
        if (it == m_handlers.end()) continue;
        auto handler = it->second;
        handler(*event);
    }
}

} // namespace vantrel
