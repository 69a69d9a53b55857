#pragma once

#include <QPoint>
#include <QString>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

namespace vantrel {

// One connection to the X server, shared by the desktop backends: the root
// window, interned atoms, the extensions they use, and the events, which
// reach the handlers on the main thread. Qt's own connection can't be used:
// the app may run with the offscreen platform plugin.
class X11Connection {
public:
    using EventHandler = std::function<void(const xcb_generic_event_t& event)>;

    // Opens the display (empty: $DISPLAY). Nothing when the server can't be
    // reached; `problem` then says why.
    static std::unique_ptr<X11Connection> open(const QString& displayName, QString* problem = nullptr);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* xcb() const { return m_xcb; }
    xcb_screen_t* screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    xcb_ewmh_connection_t* ewmh() const { return m_ewmh.get(); }
    const QString& displayName() const { return m_displayName; }

    // Interned once, then from the cache. Main thread only.
    xcb_atom_t atom(const char* name);
    // Interns several atoms with one round trip.
    void prefetchAtoms(const std::vector<const char*>& names);

    // Extension details; nothing when the server lacks the extension.
    std::optional<std::uint8_t> xinputOpcode() const { return m_xinputOpcode; }
    std::optional<std::uint8_t> xkbFirstEvent() const { return m_xkbFirstEvent; }
    std::optional<std::uint8_t> randrFirstEvent() const { return m_randrFirstEvent; }
    bool hasXTest() const { return m_xtest; }

    // Every event is handed to every handler, on the main thread.
    int addEventHandler(EventHandler handler);
    void removeEventHandler(int token);

    // Sends buffered requests.
    void flush();
    // Hands every event already received to the handlers.
    void dispatchPending();
    // The same for events already read from the socket, without reading it.
    void dispatchQueued();
    // Waits until the server has handled every request sent so far.
    void sync();
    // Adds event-mask bits to the root window's selection of this connection.
    void selectRootEvents(std::uint32_t mask);
    // Waits up to `timeoutMs` for an event that `match` accepts, handing
    // every event that arrives meanwhile to the handlers as usual.
    bool waitForEvent(const std::function<bool(const xcb_generic_event_t&)>& match, int timeoutMs);

    // The server's key code for a Mac key code and back. Keys are matched by
    // their XKB names, so keyboards whose codes are not the kernel's still
    // map by position.
    std::optional<std::uint8_t> keyCodeForMac(std::uint16_t macKeyCode);
    std::optional<std::uint16_t> macKeyCode(std::uint8_t keyCode);

    // Where the primary monitor's top-left corner lies on the root window:
    // global coordinates are root coordinates less this.
    QPoint primaryOrigin();

private:
    X11Connection() = default;
    void dispatch(xcb_generic_event_t* event);

    xcb_connection_t* m_xcb = nullptr;
    xcb_screen_t* m_screen = nullptr;
    std::unique_ptr<xcb_ewmh_connection_t, void (*)(xcb_ewmh_connection_t*)> m_ewmh{nullptr, nullptr};
    QString m_displayName;
    std::unordered_map<std::string, xcb_atom_t> m_atoms;
    std::optional<std::uint8_t> m_xinputOpcode;
    std::optional<std::uint8_t> m_xkbFirstEvent;
    std::optional<std::uint8_t> m_randrFirstEvent;
    bool m_xtest = false;
    std::map<int, EventHandler> m_handlers;
    int m_nextToken = 1;
    std::uint32_t m_rootMask = 0;
    std::optional<QPoint> m_primaryOrigin;
    void loadKeyCodes();
    bool m_keyCodesLoaded = false;
    std::map<std::uint16_t, std::uint8_t> m_fromMac;
    std::map<std::uint8_t, std::uint16_t> m_toMac;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
