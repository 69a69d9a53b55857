#pragma once

#include "platform/windows/accessibility_tree.h"
#include "platform/windows/window_server.h"

#include <QRect>
#include <map>
#include <memory>
#include <set>

namespace vantrel {

class MainLoop;
class X11Connection;
class EwmhAXObserver;

// Other apps' windows on an X11 desktop, read and changed through the window
// manager's EWMH hints: the client list, titles, owners' pids, frames, the
// active window, minimised and full-screen states. Windows appear both as
// the window server's list and as a small accessibility tree (application
// elements by pid, window elements by X window id). Main thread only.
class EwmhWindows final : public WindowServer, public AccessibilityTree {
public:
    // How long a move waits for the window manager, and for a further
    // answer after one that didn't put the window where asked.
    static constexpr int kConfigureWaitMs = 1000;
    static constexpr int kConfigureGraceMs = 80;

    // Name and identifier of the app a process belongs to.
    using AppNamer = std::function<RunningApplication(std::int32_t pid, const QString& windowClass)>;

    struct Window {
        std::uint32_t id = 0;
        std::int32_t pid = 0;
        QString title;
        QString windowClass;
        QRect frame; // global coordinates, window manager's decorations included
        int left = 0, right = 0, top = 0, bottom = 0; // frame extents
        bool hidden = false;
        bool fullScreen = false;
        bool dialog = false;
        // Window-server layer: 0 for app windows, above them for panels and
        // docks, below them for the desktop.
        int layer = 0;
    };

    EwmhWindows(X11Connection& connection, MainLoop& loop);
    ~EwmhWindows() override;
    EwmhWindows(const EwmhWindows&) = delete;
    EwmhWindows& operator=(const EwmhWindows&) = delete;

    void setAppNamer(AppNamer namer) { m_namer = std::move(namer); }

    // The managed windows, front first.
    std::vector<Window> windows() const;
    std::optional<Window> window(std::uint32_t id) const;
    std::uint32_t activeWindow() const;

    // The set of managed windows changed; told on the main loop.
    int addWindowListObserver(std::function<void()> observer);
    void removeWindowListObserver(int token);
    // A managed window was minimised, restored or otherwise changed state,
    // or another window became active; told on the main loop.
    int addWindowStateObserver(std::function<void()> observer);
    void removeWindowStateObserver(int token);

    // Commands to the window manager.
    void activate(std::uint32_t window);
    void minimize(std::uint32_t window);
    void close(std::uint32_t window);
    void setFullScreen(std::uint32_t window, bool on);
    // Moves and sizes the frame (global coordinates; either part may be
    // left out) and waits for the window manager. False when the window
    // did not end where asked.
    bool moveResize(std::uint32_t window, std::optional<QPoint> position, std::optional<QSize> size);

    // WindowServer
    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    std::int32_t currentProcessId() const override;
    std::vector<WindowInfo> windowList() const override;
    unsigned pressedMouseButtons() const override;
    WindowServerObserverId addActivationObserver(std::function<void(const RunningApplication&)> observer) override;
    void removeActivationObserver(WindowServerObserverId id) override;
    int operatingSystemMajorVersion() const override;
    QVariant windowManagerPreference(const QString& key) override;
    bool openURL(const QUrl& url) override;
    bool terminate(std::int32_t pid) override;

    // AccessibilityTree
    Result<AXAttributeValue, AXError> copyAttributeValue(const AXUIElement& element, const QString& attribute) const override;
    AXError setAttributeValue(const AXUIElement& element, const QString& attribute, const AXAttributeValue& value) override;
    AXError performAction(const AXUIElement& element, const QString& action) override;
    Result<AXUIElement, AXError> copyElementAtPosition(const AXUIElement& root, float x, float y) const override;
    Result<std::int32_t, AXError> processId(const AXUIElement& element) const override;
    GetWindowFunction lookUpGetWindow() const override;
    Result<std::shared_ptr<AXObserver>, AXError> createObserver(std::int32_t pid, AXObserverCallback callback) override;

private:
    friend class EwmhAXObserver;
    std::vector<std::uint32_t> stacking() const;
    std::vector<Window> read(const std::vector<std::uint32_t>& ids) const;
    RunningApplication appOf(std::int32_t pid, const std::vector<Window>& all) const;
    std::vector<Window> windowsOf(std::int32_t pid) const;
    void onEvent(const void* event);
    void watch(std::uint32_t window);
    void tellStateObservers();

    X11Connection& m_connection;
    MainLoop& m_loop;
    AppNamer m_namer;
    int m_handlerToken = 0;
    std::int32_t m_frontPid = 0;
    std::map<WindowServerObserverId, std::function<void(const RunningApplication&)>> m_activationObservers;
    WindowServerObserverId m_nextObserver = 1;
    std::set<std::uint32_t> m_watched;
    std::vector<std::uint32_t> m_knownClients;
    std::vector<std::weak_ptr<EwmhAXObserver>> m_observers;
    std::map<int, std::function<void()>> m_listObservers;
    int m_nextListObserver = 1;
    std::map<int, std::function<void()>> m_stateObservers;
    int m_nextStateObserver = 1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
