#pragma once

#include <QString>
#include <memory>

namespace vantrel {

class DesktopApplications;
class DesktopWorkspace;
class EwmhWindows;
class MainLoop;
class X11Connection;
class X11EventTaps;
class X11HotKeyService;
class X11PointerMonitor;
class X11RawInput;
class X11WorkspaceNotices;
class XkbKeyboardLayouts;
class XRandrDisplays;
struct Platform;

// What an X11 session allows without asking anyone: any client may move
// other windows and read the screen; listening to and sending input depend
// on the XInput2 and XTEST extensions.
struct X11Grants {
    bool windowControl = true;
    bool screenReading = true;
    bool listenEvents = false;
    bool postEvents = false;
};

// The desktop facilities of one X11 display, sharing one connection.
// Destroyed users first, the connection last.
struct X11Facilities {
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<XRandrDisplays> displays;
    std::unique_ptr<EwmhWindows> windows; // window server and accessibility tree
    std::unique_ptr<X11HotKeyService> hotKeys;
    std::unique_ptr<X11RawInput> rawInput; // read by the taps and the pointer
    std::unique_ptr<X11EventTaps> eventTaps; // listen-only
    std::unique_ptr<X11PointerMonitor> pointer;
    std::unique_ptr<XkbKeyboardLayouts> keyboardLayouts;
    std::unique_ptr<DesktopApplications> applications;
    std::unique_ptr<DesktopWorkspace> workspace;
    std::unique_ptr<X11WorkspaceNotices> workspaceNotices;
    X11Grants grants;

    X11Facilities();
    ~X11Facilities();
    X11Facilities(const X11Facilities&) = delete;
    X11Facilities& operator=(const X11Facilities&) = delete;

    // Fills displays, windowServer, accessibility, workspace, hotKeys,
    // eventTaps, pointer, keyboardLayouts and workspaceNotices of the
    // bundle; other slots are left as they are.
    void install(Platform& platform);
};

// Opens the display (empty: $DISPLAY) and builds its facilities. Nothing
// when no X server answers; `problem` then says why.
std::unique_ptr<X11Facilities> openX11Desktop(MainLoop& loop, const QString& displayName = {}, QString* problem = nullptr);

} // namespace vantrel
