#pragma once

#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

enum class ActivationPolicy { regular, accessory, prohibited };

// One running app of the Mac as the workspace lists it.
struct RunningApplication {
    std::int32_t pid = 0;
    QString name;
    QString bundleIdentifier;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool hidden = false;
};

// One entry of the window server's on-screen window list (front to back).
// Bounds are global coordinates: origin top-left of the primary display.
struct WindowInfo {
    std::uint32_t number = 0;
    std::int32_t ownerPid = 0;
    QString ownerName;
    QString title;
    QRectF bounds;
    int layer = 0;
    bool onScreen = true;
    // The window's alpha when the window server reports one.
    std::optional<double> alpha;
};

using WindowServerObserverId = std::uint64_t;

// The workspace and window-server side of the Mac: running apps, the
// frontmost app, the window list, the mouse buttons held and the window
// manager's own settings.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    virtual std::vector<RunningApplication> runningApplications() const = 0;
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    virtual std::int32_t currentProcessId() const = 0;
    virtual std::vector<WindowInfo> windowList() const = 0;
    // Bit set of the mouse buttons held down now (bit 0 the left button).
    virtual unsigned pressedMouseButtons() const = 0;

    // An app came to the front; delivered on the main loop.
    virtual WindowServerObserverId addActivationObserver(std::function<void(const RunningApplication&)> observer) = 0;
    virtual void removeActivationObserver(WindowServerObserverId id) = 0;

    virtual int operatingSystemMajorVersion() const = 0;
    // A key of the window manager's preferences domain, read after
    // synchronising the domain; invalid when missing.
    virtual QVariant windowManagerPreference(const QString& key) = 0;

    // Opens a URL with the workspace (System Settings panes and the like).
    virtual bool openURL(const QUrl& url) = 0;
    // Opens a file viewer with these items selected. Without a viewer that
    // selects, the folder of the first item is opened.
    virtual bool revealInFileViewer(const std::vector<QUrl>& items) {
        if (items.empty()) return false;
        return openURL(items.front().adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash));
    }
    // Asks a running app to quit the ordinary way (it may ask to save); never
    // forced. False when no such app runs.
    virtual bool terminate(std::int32_t pid) = 0;
    // Keeps one of our own windows (by native id) out of screen sharing and
    // screenshots; false where the system offers no way to.
    virtual bool excludeFromCapture(std::uint64_t nativeWindow, const QString& title) {
        (void)nativeWindow;
        (void)title;
        return false;
    }
};

} // namespace vantrel
