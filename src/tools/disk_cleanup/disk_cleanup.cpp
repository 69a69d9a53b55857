#include "tools/disk_cleanup/disk_cleanup.h"

#include "kit/base/main_loop.h"
#include "kit/services/files/app_folders.h"
#include "model/navigation/app_navigator.h"
#include "model/seam/tool_seam.h"
#include "platform/pasteboard/pasteboard.h"
#include "tools/disk_cleanup/history/history_store.h"
#include "platform/platform.h"
#include "kit/ui/app_lists.h"
#include "platform/apps/launch_services.h"
#include "platform/windows/window_server.h"
#include "tools/disk_cleanup/disk_cleanup_page.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/disk_cleanup_store.h"
#include "tools/disk_cleanup/scan/scan_engine.h"

#include <QPointer>

namespace vantrel {

std::unique_ptr<QObject> joinDiskCleanup(ToolSeam& seam) {
    const ToolContext& ctx = seam.context();
    Platform& platform = *ctx.platform;
    DiskCleanupStore::Environment env;
    env.loop = ctx.loop;
    env.places = platform.places;
    env.folderAccess = platform.folderAccess;
    env.volumes = platform.volumes;
    env.defaults = platform.defaults;
    if (ctx.folders) {
        env.applicationSupport = ctx.folders->applicationSupport();
        env.appCaches = ctx.folders->caches();
        env.bundleID = ctx.folders->bundleID().value_or(QString());
    }
    env.policy = std::make_shared<SafetyPolicy>(SafetyPolicy::standardOptions(*platform.places, env.bundleID, platform.codeSignatures));
    WindowServer* windows = platform.windowServer;
    env.openURL = [windows](const QUrl& url) {
        if (windows) windows->openURL(url);
    };
    env.trash = platform.trash;
    env.loadHistoryInBackground = true;
    env.reveal = [windows](const std::vector<QUrl>& urls) {
        if (windows) windows->revealInFileViewer(urls);
    };
    Pasteboard* pasteboard = platform.pasteboard;
    env.copyText = [pasteboard](const QString& text) {
        if (pasteboard) pasteboard->write({{{QString::fromLatin1(pasteboard_types::kPlainText), text.toUtf8()}}});
    };
    // App names for cache folders named after a bundle identifier.
    LaunchServices* launch = platform.launchServices;
    env.apps = std::make_shared<DesktopAppLookup>([launch](const QString& bundleID) -> std::optional<QString> {
        if (!launch) return std::nullopt;
        const QStringList paths = launch->applicationPaths(bundleID);
        return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.front());
    });
    auto store = std::make_unique<DiskCleanupStore>(std::move(env));
    DiskCleanupStore* s = store.get();

    // No switch; its Full Disk Access need is the directory's own.
    seam.join(ToolID::diskCleanup, ToolHooks(), s);
    QPointer<AppNavigator> navigator = ctx.navigator;
    auto openPage = [navigator](const SidebarItem& item) {
        if (navigator) navigator->setRequest(item);
    };
    seam.setItemPage(
        ToolID::diskCleanup, [s, openPage](const SidebarItem& item) -> QWidget* { return new DiskCleanupPage(*s, item, openPage); },
        [](QWidget* page, const SidebarItem& item) {
            auto* disk = qobject_cast<DiskCleanupPage*>(page);
            return disk && disk->show(item);
        });
    CleanupBasketSource basket;
    basket.items = [s] { return s->basket().items(); };
    basket.moveToTrash = [s](const std::vector<BasketItem>& items, std::function<void()> done) {
        s->moveToTrash(items, std::move(done));
    };
    seam.provide(ToolID::diskCleanup, basket);
    seam.provide(ToolID::diskCleanup, DiskScanSource{[s] { return s->engine().isScanning(); }, [s] { s->rescan(); }});
    // The history's last write is the newest list, whatever is still queued.
    QPointer<DiskCleanupStore> quitting(s);
    seam.addQuitWork(ToolID::diskCleanup, [quitting] {
        if (quitting) quitting->history().flushAtQuit();
    });
    // Due cleanups are emptied once, when start-up is over.
    QPointer<DiskCleanupStore> weak(s);
    ctx.loop->post([weak] {
        if (weak) weak->autoEmptyIfDue();
    });
    return store;
}

} // namespace vantrel
