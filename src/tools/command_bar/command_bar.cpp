#include "tools/command_bar/command_bar.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/services/files/app_folders.h"
#include "kit/services/search/file_search.h"
#include "kit/services/search/picture_index.h"
#include "model/directory/tool_directory.h"
#include "model/seam/tool_seam.h"
#include "model/shortcuts/shortcut_stores.h"
#include "platform/apps/launch_services.h"
#include "platform/core/places.h"
#include "platform/platform.h"
#include "platform/system/workspace_notices.h"
#include "tools/command_bar/bar/command_bar_panel.h"
#include "tools/command_bar/bar/command_bar_store.h"
#include "tools/command_bar/catalogue/command_catalogue.h"
#include "tools/command_bar/page/command_bar_page.h"
#include "tools/disk_cleanup/disk_cleanup.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QUrl>

namespace vantrel {

namespace {

// The file search and its picture index live exactly as long as the store.
struct FileSearchParts {
    std::unique_ptr<PictureIndex> pictures;
    std::unique_ptr<FileSearch> search;
    ~FileSearchParts() { search.reset(); }
};

template <class Port>
void take(const ToolSeam& seam, std::optional<Port>& slot) {
    if (const Port* port = seam.find<Port>()) slot = *port;
}

CommandSources sourcesOf(QPointer<ToolSeam> seam) {
    CommandSources s;
    if (!seam) return s;
    s.directory = &seam->directory();
    if (const MainLoop* loop = seam->context().loop) s.now = [loop] { return loop->clock().now(); };
    take(*seam, s.notchHub);
    take(*seam, s.capture);
    take(*seam, s.keepAwake);
    take(*seam, s.audio);
    take(*seam, s.snippets);
    take(*seam, s.clipboard);
    take(*seam, s.battery);
    take(*seam, s.display);
    take(*seam, s.shield);
    take(*seam, s.windowSnapping);
    take(*seam, s.menuBarOrganizer);
    take(*seam, s.fileConverter);
    take(*seam, s.menuBarStats);
    take(*seam, s.menuBarCalendar);
    take(*seam, s.calendarService);
    take(*seam, s.scrollingWindows);
    take(*seam, s.windowSwitcher);
    take(*seam, s.autoQuit);
    take(*seam, s.mouseFixes);
    take(*seam, s.middleClick);
    take(*seam, s.cheatSheet);
    take(*seam, s.cursorSpotlight);
    take(*seam, s.widgetDock);
    take(*seam, s.appHotkeys);
    if (const DiskScanSource* scan = seam->find<DiskScanSource>()) s.diskCleanup = DiskCleanupCommandPort{scan->forceScan};
    return s;
}

} // namespace

std::unique_ptr<QObject> joinCommandBar(ToolSeam& seam) {
    const ToolContext& context = seam.context();
    Platform* platform = context.platform;
    if (!platform || !platform->defaults || !context.loop) return nullptr;

    CommandBarStore::Services services;
    services.defaults = platform->defaults;
    services.loop = context.loop;
    services.hotKeys = context.hotKeys;
    services.shortcuts = context.shortcuts;
    services.home = platform->places ? platform->places->path(Place::home) : QDir::homePath();
    if (platform->places) {
        services.appRoots = AppIndex::standardRoots(*platform->places);
        services.finder = AppIndex::finderPath(*platform->places);
    }
    auto parts = std::make_shared<FileSearchParts>();
    if (platform->metadata && platform->pictureRecognition && context.folders) {
        parts->pictures = std::make_unique<PictureIndex>(
            PictureIndex::fileLocation(platform->defaults, context.folders->applicationSupport()), *platform->pictureRecognition);
        parts->search = std::make_unique<FileSearch>(*context.loop, *platform->metadata, *parts->pictures);
        services.files = parts->search.get();
    }
    QPointer<ToolSeam> weakSeam(&seam);
    services.sources = [weakSeam] { return sourcesOf(weakSeam); };
    LaunchServices* launch = platform->launchServices;
    services.openApp = [launch](const QString& path, std::function<void(std::optional<QString>)> done) {
        if (!launch) return done(QStringLiteral("The application can't be opened."));
        AppOpenConfiguration configuration;
        configuration.activates = true;
        launch->openApplication(path, configuration, [done](Result<WorkspaceApp, AppOpenError> result) {
            if (result.ok()) done(std::nullopt);
            else done(result.error().description);
        });
    };
    // Without the Mac's register of apps, the desktop's own opener does the job.
    services.openFile = [launch](const QString& path) {
        return launch ? launch->openFile(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    services.revealFile = [launch](const QString& path) {
        if (launch) launch->revealInFileViewer(path);
        else QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).path()));
    };
    const KeyboardLayouts* layouts = platform->keyboardLayouts;
    const WorkspaceNotices* notices = platform->workspaceNotices;
    PointerMonitor* pointer = platform->pointer;
    WindowServer* windows = platform->windowServer;
    services.makePanel = [layouts, notices, pointer, windows](CommandBarStore& store) -> std::unique_ptr<CommandBarPanelHost> {
        CommandBarPanel::Environment env;
        env.windowServer = windows;
        env.layouts = layouts;
        env.pointerMonitor = pointer;
        env.reduceMotion = [notices] { return notices && notices->reduceMotion(); };
        return std::make_unique<CommandBarPanel>(store, env);
    };

    auto store = std::make_unique<CommandBarStore>(std::move(services));
    CommandBarStore* s = store.get();
    // The file search goes with the store.
    QObject::connect(s, &QObject::destroyed, [parts]() mutable { parts.reset(); });

    ToolHooks hooks;
    hooks.isOn = [s] { return s->settings().isOn; };
    hooks.setOn = [s](bool on) { s->setOn(on); };
    seam.join(ToolID::commandBar, std::move(hooks), s);
    if (context.shortcutStores)
        context.shortcutStores->setFixed(FixedStoreKind::commandBar,
                                         [weak = QPointer<CommandBarStore>(s)]() -> FixedShortcutStore* { return weak.data(); });

    // The automation catalogue's view of the command catalogue: the fixed list, no typed commands, no apps or files.
    CommandSource source;
    source.commands = [weakSeam] {
        std::vector<AutomationCommand> out;
        for (const VantrelCommand& c : CommandCatalogue::toolCommands(sourcesOf(weakSeam))) {
            AutomationCommand a{c.id, c.title, c.subtitle, c.keywords, std::nullopt, c.run};
            if (c.notchPanel) a.notchPanel = rawValue(*c.notchPanel);
            out.push_back(std::move(a));
        }
        return out;
    };
    source.matchScore = [](const QString& title, const QStringList& keywords, const QString& query) -> std::optional<double> {
        const auto score = CommandCatalogue::matchScore(title, keywords, query, 0);
        return score ? std::optional<double>(*score) : std::nullopt;
    };
    seam.provide(ToolID::commandBar, source);

    const KeyboardLayouts* pageLayouts = platform->keyboardLayouts;
    ShortcutRegistry* owners = context.shortcuts;
    auto* pageState = new CommandBarPageState(*platform->defaults, s);
    seam.setPage(ToolID::commandBar, [s, pageState, pageLayouts, owners]() -> QWidget* {
        return new CommandBarPage(*s, *pageState, pageLayouts, owners);
    });
    seam.setMenuItems(ToolID::commandBar, [s] { return commandBarMenuItems(*s); });
    return store;
}

} // namespace vantrel
