#pragma once

#include "platform/platform.h"
#include "platform/windows/accessibility_tree.h"

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace vantrel {

class AccessibilityTree;
class WindowServer;

// The accessibility element of one window with the process that owns it.
//
// Two coordinate spaces meet here. Accessibility coordinates: origin at the
// top-left corner of the primary screen, y down (window frames read and
// written). Screen coordinates: origin bottom-left, y up (screen frames).
// The operations use the platform's accessibility tree, window server and
// displays.
struct WindowElement {
    AXUIElement element;
    std::int32_t pid = 0;

    // The window's frame in accessibility coordinates, or absent.
    static std::optional<QRectF> frame(const Platform& platform, const WindowElement& window);
    // The focused window of the frontmost app, else its main window.
    static std::optional<WindowElement> frontmost(const Platform& platform);
    // The app's windows in the order it reports them; empty when unreadable.
    static std::vector<WindowElement> windows(const Platform& platform, std::int32_t pid);
    // The window under a point in accessibility coordinates.
    static std::optional<WindowElement> at(const Platform& platform, QPointF point);
    // Moves and sizes the window to `frame`, keeping a window that refuses the
    // size centred on the target inside `bounds` (both screen coordinates).
    // Returns the frame read back, in accessibility coordinates.
    static std::optional<QRectF> setFrame(const Platform& platform, const WindowElement& window, QRectF frame, QRectF bounds);
};

// Writes size, position and size again (accessibility coordinates), with no
// timeout of its own, no enhanced-interface switching and no read-back.
void setAXFrame(AccessibilityTree& ax, const AXUIElement& element, QRectF frame);

// True when minimum x, minimum y, width and height each differ by at most `tolerance`.
bool rectsMatch(const QRectF& a, const QRectF& b, double tolerance);

// Shows the Accessibility list of Privacy & Security in System Settings.
void openAccessibilitySettings(WindowServer& workspace);

} // namespace vantrel
