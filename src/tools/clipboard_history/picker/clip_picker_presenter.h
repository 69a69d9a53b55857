#pragma once

// The picker's window: one ClipPickerPanel for the whole run, a fresh view
// per opening, placed on the screen of the window the user was in, faded in
// (at once with Reduce Motion) and kept out of screen capture where the
// system allows it.

#include <QPointF>
#include <functional>
#include <optional>

namespace vantrel {

class ClipPickerController;
class KeyboardLayouts;
class MainLoop;
class SystemPermissions;
class WindowServer;
struct PasteTarget;

struct ClipPickerPanelServices {
    MainLoop* loop = nullptr;               // none: no fade
    const KeyboardLayouts* layouts = nullptr;
    SystemPermissions* permissions = nullptr;
    WindowServer* windows = nullptr;        // the target window's place, capture exclusion
    std::function<bool()> reduceMotion;
};

// Where the target's window starts (global, top-left origin); none when unknown.
std::optional<QPointF> targetWindowTopLeft(const WindowServer* windows, const std::optional<PasteTarget>& target);

void attachPickerPanel(ClipPickerController& picker, ClipPickerPanelServices services);

} // namespace vantrel
