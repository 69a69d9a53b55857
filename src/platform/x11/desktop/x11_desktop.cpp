#include "platform/x11/desktop/x11_desktop.h"

#include "platform/apps/desktop_applications.h"
#include "platform/apps/desktop_workspace.h"
#include "platform/displays/xrandr_displays.h"
#include "platform/input/x11_event_taps.h"
#include "platform/input/x11_hot_key_service.h"
#include "platform/input/x11_pointer_monitor.h"
#include "platform/input/x11_raw_input.h"
#include "platform/input/xkb_keyboard_layouts.h"
#include "platform/platform.h"
#include "platform/system/x11_workspace_notices.h"
#include "platform/windows/ewmh_windows.h"
#include "platform/x11/x11_connection.h"

namespace vantrel {

X11Facilities::X11Facilities() = default;

X11Facilities::~X11Facilities() {
    workspaceNotices.reset();
    workspace.reset();
    applications.reset();
    keyboardLayouts.reset();
    pointer.reset();
    eventTaps.reset();
    rawInput.reset();
    hotKeys.reset();
    windows.reset();
    displays.reset();
    connection.reset();
}

void X11Facilities::install(Platform& platform) {
    platform.displays = displays.get();
    platform.windowServer = windows.get();
    platform.accessibility = windows.get();
    platform.hotKeys = hotKeys.get();
    platform.eventTaps = eventTaps.get();
    platform.keyboardLayouts = keyboardLayouts.get();
    platform.workspace = workspace.get();
    platform.pointer = pointer.get();
    platform.workspaceNotices = workspaceNotices.get();
}

std::unique_ptr<X11Facilities> openX11Desktop(MainLoop& loop, const QString& displayName, QString* problem) {
    auto connection = X11Connection::open(displayName, problem);
    if (!connection) return nullptr;
    auto out = std::make_unique<X11Facilities>();
    out->connection = std::move(connection);
    X11Connection& c = *out->connection;
    out->displays = std::make_unique<XRandrDisplays>(c, loop);
    out->windows = std::make_unique<EwmhWindows>(c, loop);
    out->hotKeys = std::make_unique<X11HotKeyService>(c);
    out->rawInput = std::make_unique<X11RawInput>(c, &loop);
    out->eventTaps = std::make_unique<X11EventTaps>(c, *out->rawInput);
    out->pointer = std::make_unique<X11PointerMonitor>(*out->rawInput, loop, [displays = out->displays.get()]() -> double {
        const auto all = displays->displays();
        return all.empty() ? 0.0 : all.front().bounds.height();
    });
    out->keyboardLayouts = std::make_unique<XkbKeyboardLayouts>(c, loop);
    out->applications = std::make_unique<DesktopApplications>(out->windows.get());
    DesktopApplications* apps = out->applications.get();
    out->windows->setAppNamer([apps](std::int32_t pid, const QString& windowClass) { return apps->describe(pid, windowClass); });
    out->workspace = std::make_unique<DesktopWorkspace>(*apps, *out->windows, loop);
    out->workspaceNotices = std::make_unique<X11WorkspaceNotices>(c, loop);
    out->grants.listenEvents = c.xinputOpcode().has_value();
    out->grants.postEvents = c.hasXTest();
    return out;
}

} // namespace vantrel
