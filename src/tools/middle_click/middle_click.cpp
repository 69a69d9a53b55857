#include "tools/middle_click/middle_click.h"

#include "kit/services/touch/trackpad_monitor.h"
#include "kit/ui/view_environment.h"
#include "model/seam/tool_seam.h"
#include "platform/platform.h"
#include "tools/command_bar/command_bar.h"
#include "tools/middle_click/middle_click_page.h"
#include "tools/middle_click/middle_click_store.h"

namespace vantrel {

std::unique_ptr<QObject> joinMiddleClick(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    if (!context.trackpads) return nullptr;
    auto store = std::make_unique<MiddleClickStore>(*context.platform, *context.loop, *context.trackpads);
    MiddleClickStore* s = store.get();
    ToolHooks hooks;
    hooks.isOn = [s] { return s->settings().isOn; };
    hooks.setOn = [s](bool on) { s->setOn(on); };
    hooks.pausedUntil = [s] { return s->settings().pausedUntil; };
    seam.join(ToolID::middleClick, std::move(hooks), s);
    MiddleClickCommandPort port;
    port.isOn = [s] { return s->settings().isOn; };
    port.pausedUntil = [s] { return s->settings().pausedUntil; };
    port.pause = [s](int minutes) { s->pause(minutes, false); };
    port.resume = [s] { s->resume(); };
    seam.provide(ToolID::middleClick, port);
    seam.setPage(ToolID::middleClick, [s] { return makeMiddleClickPage(*s, ViewEnvironment{}); });
    seam.setMenuItems(ToolID::middleClick, [s] { return middleClickMenuItems(*s); });
    return store;
}

} // namespace vantrel
