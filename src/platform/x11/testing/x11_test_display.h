#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>
#include <sys/types.h>

namespace vantrel::testing {

// A private X server (Xvfb on a free display number) with openbox as the
// window manager, started for one test and stopped with it. The machine's
// own session is never touched. Holds a client connection of its own for
// making test windows and sending keys through XTEST.
class X11TestDisplay {
public:
    struct Options {
        bool windowManager = true;
        int width = 1280;
        int height = 800;
    };

    X11TestDisplay();
    explicit X11TestDisplay(Options options);
    ~X11TestDisplay();
    X11TestDisplay(const X11TestDisplay&) = delete;
    X11TestDisplay& operator=(const X11TestDisplay&) = delete;

    bool isReady() const { return m_client != nullptr; }
    QString problem() const { return m_problem; }
    // ":N"
    QString displayName() const { return m_displayName; }
    xcb_connection_t* client() const { return m_client; }
    xcb_window_t root() const;

    struct WindowSpec {
        QString title;
        QRect frame{100, 100, 400, 300}; // client area asked for
        std::int32_t pid = 0;              // _NET_WM_PID; 0 leaves it unset
        QString wmClass = QStringLiteral("vantrel-test");
        bool dock = false;                 // _NET_WM_WINDOW_TYPE_DOCK
        QSize minSize;                     // WM_NORMAL_HINTS minimum; empty: none
    };
    // Creates and maps a top-level window; returns once the window manager
    // lists it (or it is mapped, without one).
    xcb_window_t createWindow(const WindowSpec& spec);
    void destroyWindow(xcb_window_t window);
    // True once the window manager has passed this client a request to close
    // the window (WM_DELETE_WINDOW, which every test window takes).
    bool closeRequested(xcb_window_t window);
    // Asks the window manager to maximise the window, as its title-bar button would.
    void maximize(xcb_window_t window);
    // Moves the window as its own client would (a configure request).
    void moveByClient(xcb_window_t window, int x, int y);

    // XTEST: presses or releases one key by X key code.
    void fakeKey(std::uint8_t keyCode, bool press);
    // Presses and releases a Mac key code with Mac modifier flags held.
    void tapKey(std::uint16_t macKeyCode, std::uint64_t modifierFlags);
    // Toggles Caps Lock or Num Lock (a press and release of the Mac key code:
    // Caps Lock, or the keypad's Clear key, which sits where Num Lock does).
    void toggleLock(std::uint16_t macKeyCode);
    // Grabs a combination on the root window from this (other) client.
    bool grabKey(std::uint16_t macKeyCode, std::uint64_t modifierFlags);

    // Sets a property on a window from this client.
    void setCardinalProperty(xcb_window_t window, const char* name, const std::vector<std::uint32_t>& values);

    // Waits (pumping Qt's event loop) until `done` holds or `seconds` pass.
    // Generous: a loaded machine can take seconds to start a helper program.
    static bool waitFor(const std::function<bool()>& done, double seconds = 15);

    // The window manager's frame geometry of a client window as `xwininfo` reports it.
    QRect xwininfoFrame(xcb_window_t window) const;
    // Client area of a window in root coordinates, from this connection.
    QRect clientGeometry(xcb_window_t window) const;
    void sync() const;

private:
    xcb_atom_t atom(const char* name) const;
    bool waitForWindowManager();

    Options m_options;
    QString m_problem;
    QString m_displayName;
    pid_t m_server = 0;
    pid_t m_windowManager = 0;
    xcb_connection_t* m_client = nullptr;
    std::set<xcb_window_t> m_closeRequests;
};

} // namespace vantrel::testing
