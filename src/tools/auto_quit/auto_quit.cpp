#include "tools/auto_quit/auto_quit.h"

#include "kit/services/files/app_folders.h"
#include "kit/ui/view_environment.h"
#include "model/navigation/app_navigator.h"
#include "model/navigation/sidebar_item.h"
#include "model/seam/tool_seam.h"
#include "platform/platform.h"
#include "tools/auto_quit/core/auto_quit_menu_items.h"
#include "tools/auto_quit/core/auto_quit_store.h"
#include "tools/auto_quit/page/auto_quit_page.h"
#include "tools/command_bar/command_bar.h"

#include <QPointer>

namespace vantrel {

std::unique_ptr<QObject> joinAutoQuit(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    Platform* platform = context.platform;
    AutoQuitStore::Dependencies deps;
    deps.loop = context.loop;
    if (platform) {
        deps.defaults = platform->defaults;
        deps.workspace = platform->workspace;
        deps.session = platform->sessionEvents;
        deps.permissions = platform->permissions;
        deps.loginItems = platform->loginItems;
        deps.sources = {platform->audioProcesses, platform->power, platform->processTable, platform->accessibility, platform->permissions};
    }
    if (context.folders) {
        deps.applicationSupport = context.folders->applicationSupport();
        deps.ownBundleID = context.folders->bundleID().value_or(QString());
    }
    auto store = std::make_unique<AutoQuitStore>(deps);
    AutoQuitStore* s = store.get();
    QPointer<AppNavigator> navigator(context.navigator);
    s->openPage = [navigator] {
        if (navigator) navigator->post(SidebarItem::tool(ToolID::autoQuit));
    };

    ToolHooks hooks;
    switchBySettings(hooks, s);
    hooks.pausedUntil = [s] { return s->settings().pausedUntil; };
    seam.join(ToolID::autoQuit, std::move(hooks), s);
    AutoQuitCommandPort port;
    port.isOn = [s] { return bool(s->settings().isOn); };
    port.isPaused = [s] { return s->settings().pausedUntil.has_value(); };
    port.pause = [s](int minutes) { s->pause(std::int64_t(minutes)); };
    port.resume = [s] { s->resume(); };
    seam.provide(ToolID::autoQuit, port);
    seam.setPage(ToolID::autoQuit, [s] { return makeAutoQuitPage(*s, ViewEnvironment{}); });
    seam.setMenuItems(ToolID::autoQuit, [s] { return autoQuitMenuItems(*s); });
    seam.addLinkHost(ToolID::autoQuit, QStringLiteral("autoquit"), [s](const QString& link) { s->handleLink(link); });
    return store;
}

} // namespace vantrel
