#pragma once

#include "platform/displays/display_server.h"
#include "platform/windows/accessibility_tree.h"
#include "platform/windows/window_server.h"
#include "platform/windows/workspace.h"

#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <map>
#include <memory>
#include <mutex>

namespace vantrel {

class MainLoop;
class SimAXObserver;

// The other apps of the simulated Mac and their windows: one model, read both
// as the window server's window list and as the accessibility tree.
//
// Scenario section "apps": a list of
//   { "pid", "name", "bundleId", "policy": "regular"|"accessory"|"prohibited",
//     "hidden", "frontmost", "responseDelay" (seconds each request takes),
//     "enhancedUserInterface": bool, "windows": [window...] }
// and a window is
//   { "number", "title", "frame": [x, y, w, h] (global coordinates),
//     "subrole" (default "AXStandardWindow"; null for none), "minimized",
//     "fullScreen", "focused", "main", "minSize": [w, h], "maxSize": [w, h],
//     "movable", "resizable", "keepsLargerSize", "controls": [control...] }
// and a control is { "role", "frame": [x, y, w, h], "controls": [...] }.
// Also read: "machine"."osVersion" (the system's major version) and
// "windowManager" (the window manager's preferences, key to value).
//
// As the shared workspace, an app also reads "path" (its bundle's path),
// "launchDate" (seconds since 2001), "hide": "hides" (default) | "ignores" |
// "refuses", "launch": {"ignoresActivation": bool}, and "quit": "quits" (default) | "ignores" | "refuses" | a number
// (it quits that many seconds after the request). A window also reads
// "edited" (its close button's AXEdited; absent: no report) and
// "closeButton" (default true). Accessibility reads may come from a worker
// thread while the main thread changes the picture.
class SimWindows final : public AccessibilityTree, public WindowServer, public Workspace {
public:
    static constexpr double kDefaultMessagingTimeout = 6.0;

    struct AppSpec {
        std::int32_t pid = 0;
        QString name;
        QString bundleIdentifier;
        ActivationPolicy policy = ActivationPolicy::regular;
        bool hidden = false;
        double responseDelay = 0;             // seconds every request to the app takes
        std::optional<bool> enhancedUserInterface;
        bool observerFails = false;           // creating an observer for it fails
        QString bundlePath;
        std::optional<QDateTime> launchDate;
        QString hideBehaviour = QStringLiteral("hides");  // "hides" | "ignores" | "refuses"
        QString quitBehaviour = QStringLiteral("quits");  // "quits" | "ignores" | "refuses" | "after"
        double quitDelay = 0;                 // seconds, with "after"
        bool finishedLaunching = true;
        bool ignoresActivation = false;       // activation requests are accepted and do nothing
    };

    struct WindowSpec {
        std::uint32_t number = 0;             // 0: one is assigned
        QString title;
        QRectF frame;                         // global coordinates
        std::optional<QString> subrole = QStringLiteral("AXStandardWindow");
        bool minimized = false;
        std::optional<bool> fullScreen = false; // absent: the attribute is unsupported
        QSizeF minSize{0, 0};
        QSizeF maxSize{1e6, 1e6};
        bool movable = true;
        bool resizable = true;
        bool keepsLargerSize = false;         // never shrinks through accessibility
        bool reportsWindowNumber = true;      // false: the private lookup answers 0
        std::optional<bool> edited;           // the close button's AXEdited; absent: no report
        bool closeButton = true;
        std::optional<double> alpha;          // absent: the window server reports none
    };

    struct ControlSpec {
        QString role = QStringLiteral("AXButton");
        QRectF frame;
        bool exposesWindow = true;            // has an "AXWindow" attribute
        bool parentReadable = true;           // has an "AXParent" attribute
    };

    explicit SimWindows(MainLoop& loop, DisplayServer* displays = nullptr);
    SimWindows(MainLoop& loop, DisplayServer* displays, const nlohmann::json& scenario);
    ~SimWindows() override;

    // AccessibilityTree
    Result<AXAttributeValue, AXError> copyAttributeValue(const AXUIElement& element, const QString& attribute) const override;
    AXError setAttributeValue(const AXUIElement& element, const QString& attribute, const AXAttributeValue& value) override;
    AXError performAction(const AXUIElement& element, const QString& action) override;
    Result<AXUIElement, AXError> copyElementAtPosition(const AXUIElement& root, float x, float y) const override;
    Result<std::int32_t, AXError> processId(const AXUIElement& element) const override;
    GetWindowFunction lookUpGetWindow() const override;
    Result<std::shared_ptr<AXObserver>, AXError> createObserver(std::int32_t pid, AXObserverCallback callback) override;

    // WindowServer
    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    std::int32_t currentProcessId() const override { return m_ownPid; }
    std::vector<WindowInfo> windowList() const override;
    unsigned pressedMouseButtons() const override { return m_mouseButtons; }
    WindowServerObserverId addActivationObserver(std::function<void(const RunningApplication&)> observer) override;
    void removeActivationObserver(WindowServerObserverId id) override;
    int operatingSystemMajorVersion() const override { return m_osMajor; }
    QVariant windowManagerPreference(const QString& key) override { return m_wmPreferences.value(key); }
    bool openURL(const QUrl& url) override;
    bool revealInFileViewer(const std::vector<QUrl>& items) override;
    bool excludeFromCapture(std::uint64_t nativeWindow, const QString& title) override;

    // Workspace
    std::vector<WorkspaceApp> workspaceApps() const override;
    std::optional<WorkspaceApp> workspaceApp(std::int32_t pid) const override;
    std::optional<std::int32_t> frontmostProcessId() const override;
    bool hideApp(std::int32_t pid) override;
    bool unhideApp(std::int32_t pid) override;
    bool requestQuit(std::int32_t pid) override { return terminate(pid); }
    bool activateApp(std::int32_t pid) override;
    WorkspaceObserverId observeApps(std::function<void(AppLifecycleEvent, const WorkspaceApp&)> observer) override;
    void removeAppObserver(WorkspaceObserverId id) override;

    // Scripting: building the picture.
    void addApp(const AppSpec& app);
    // An app starts while the workspace is watched.
    void launchApp(const AppSpec& app);
    // A launching app reports that it finished launching.
    void setFinishedLaunching(std::int32_t pid);
    // The user hides or shows an app by hand.
    void setHidden(std::int32_t pid, bool hidden);
    void setWindowEdited(const AXUIElement& window, std::optional<bool> edited);
    // Adds a window in front of the app's others; returns its element.
    AXUIElement addWindow(std::int32_t pid, const WindowSpec& window);
    AXUIElement addControl(const AXUIElement& parent, const ControlSpec& control);
    void setOwnProcessId(std::int32_t pid) { m_ownPid = pid; }
    void setOperatingSystemMajorVersion(int major) { m_osMajor = major; }
    void setWindowManagerPreference(const QString& key, const QVariant& value);
    void setPrivateWindowLookupAvailable(bool available) { m_privateLookup = available; }
    void setResponseDelay(std::int32_t pid, double seconds);
    void setEnhancedUserInterface(std::int32_t pid, std::optional<bool> value);
    // Replaces what an attribute reads as; nullopt makes it unreadable.
    void overrideAttribute(const AXUIElement& element, const QString& attribute, std::optional<AXAttributeValue> value);

    // Scripting: what the user and the apps do. Changes reach observers
    // through the main loop, as the apps' notifications would.
    void activate(std::int32_t pid);          // 0: no app in front
    void focusWindow(const AXUIElement& window);
    void userSetFrame(const AXUIElement& window, QRectF frame); // a drag or resize by hand
    void setMinimized(const AXUIElement& window, bool minimized);
    void setFullScreen(const AXUIElement& window, bool fullScreen);
    void closeWindow(const AXUIElement& window);
    void quitApp(std::int32_t pid);
    bool terminate(std::int32_t pid) override;
    void setMouseButtons(unsigned buttons) { m_mouseButtons = buttons; }
    // Windows of the window server itself (cursor, menu bar shades), front-most
    // in the list; `ownerPid` 0 means the entry names no owner.
    void setWindowServerEntries(std::vector<WindowInfo> entries);
    // The app announces a change of its own accord (apps repeat themselves).
    void postNotification(const AXUIElement& element, const QString& notification) {
        notify(element.processId(), element, notification);
    }

    // Inspection.
    std::optional<QRectF> frameOf(const AXUIElement& window) const;
    std::uint32_t windowNumber(const AXUIElement& window) const;
    std::optional<bool> enhancedUserInterface(std::int32_t pid) const;
    // Every attribute write attempted, in order: "<target> <attribute> <value>",
    // target "app:<pid>" or "win:<number>", with " (failed)" when refused.
    QStringList writeLog() const { return m_writeLog; }
    void clearWriteLog() { m_writeLog.clear(); }
    // Seconds callers spent blocked in requests (the app's delay, cut at the timeout).
    double blockedSeconds() const { return m_blocked; }
    std::vector<QUrl> openedURLs() const { return m_openedURLs; }
    // What "Show in Finder" asked to show, in order.
    std::vector<QUrl> revealedURLs() const { return m_revealedURLs; }
    // Titles of our own windows kept out of screen capture, in order.
    QStringList captureExclusions() const { return m_captureExclusions; }

private:
    friend class SimAXObserver;
    struct App;
    struct Node;

    void loadScenario(const nlohmann::json& scenario);
    App* app(std::int32_t pid);
    const App* app(std::int32_t pid) const;
    Node* node(const AXUIElement& element);
    const Node* node(const AXUIElement& element) const;
    const Node* windowOf(const Node& n) const;
    // Whether the app answers through this handle in time; adds the wait.
    AXError reach(const AXUIElement& element, std::int32_t pid) const;
    void applySize(Node& window, QSizeF size);
    // Moves a window with everything inside it.
    void moveTo(Node& window, QPointF origin);
    void notify(std::int32_t pid, const AXUIElement& element, const QString& notification);
    void onDisplayEvent(const DisplayEvent& event);
    void removeWindow(Node& window);
    void log(const QString& target, const QString& attribute, const QString& value, bool ok);
    std::optional<WorkspaceApp> describe(std::int32_t pid) const;
    void announce(AppLifecycleEvent event, const WorkspaceApp& app);

    MainLoop& m_loop;
    DisplayServer* m_displays = nullptr;
    DisplayObserverId m_displayObserver = 0;
    std::map<std::int32_t, std::unique_ptr<App>> m_apps;
    std::map<std::uint64_t, std::unique_ptr<Node>> m_nodes;
    std::vector<std::uint64_t> m_zOrder; // windows, front first
    std::uint64_t m_nextNode = 1;
    std::uint32_t m_nextWindowNumber = 1000;
    std::int32_t m_frontmost = 0;
    std::int32_t m_ownPid = 0;
    unsigned m_mouseButtons = 0;
    std::vector<WindowInfo> m_serverEntries;
    int m_osMajor = 15;
    QVariantMap m_wmPreferences;
    bool m_privateLookup = true;
    std::map<WindowServerObserverId, std::function<void(const RunningApplication&)>> m_activationObservers;
    WindowServerObserverId m_nextObserver = 1;
    std::vector<std::weak_ptr<SimAXObserver>> m_axObservers;
    QStringList m_writeLog;
    mutable double m_blocked = 0;
    std::vector<QUrl> m_openedURLs;
    std::map<WorkspaceObserverId, std::function<void(AppLifecycleEvent, const WorkspaceApp&)>> m_appObservers;
    mutable std::recursive_mutex m_mutex; // accessibility reads from workers vs. changes
    std::vector<QUrl> m_revealedURLs;
    QStringList m_captureExclusions;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vantrel
