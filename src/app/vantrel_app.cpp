#include "app/vantrel_app.h"

#include "kit/catalog/tool_id.h"
#include "app/delegate/app_delegate.h"
#include "model/directory/tool_directory.h"
#include "app/main_window.h"
#include "menubar/keyboard_menu_items.h"
#include "menubar/keep_awake_menu_items.h"
#include "menubar/menu_bar_extra.h"
#include "tools/gestures/gestures.h"
#include "tools/audio_switcher/audio_switcher.h"
#include "kit/services/checks/login_item.h"
#include "platform/system/login_item_service.h"
#include "platform/system/url_scheme_registration.h"
#include "shell/agent_services.h"
#include "shell/shell_window.h"
#include "shell/global_shortcut_services.h"
#include "model/navigation/app_navigator.h"
#include "model/permissions/permission_center.h"
#include "model/settings/app_settings.h"
#include "model/settings/app_settings_store.h"
#include "model/settings/settings_transfer.h"
#include "model/shortcuts/global_shortcut.h"
#include "automation/consent/agent_access_store.h"
#include "automation/catalog/automation_catalog.h"
#include "automation/links/link_confirmation.h"
#include "kit/base/clock.h"
#include "menubar/battery_care_menu_items.h"
#include "automation/links/url_command_handler.h"
#include "automation/server/automation_server.h"
#include "automation/server/automation_socket.h"
#include "model/shortcuts/shortcut_stores.h"
#include "model/seam/tool_seam.h"
#include "kit/base/main_loop.h"
#include "kit/services/ambient/app_updater.h"
#include "kit/services/checks/full_disk_access_probe.h"
#include "kit/services/files/app_folders.h"
#include "kit/services/files/serial_file_writer.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/windows/display_space.h"
#include "kit/services/touch/trackpad_monitor.h"
#include "kit/services/windows/screen_reservation.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "kit/ui/look.h"
#include "kit/ui/app_icon.h"
#include "kit/ui/page_tab_memory.h"
#include "kit/ui/vantrel_notifier.h"
#include "kit/ui/vantrel_toast.h"
#include "platform/core/places.h"
#include "platform/core/user_defaults.h"
#include "platform/process/process_runner.h"
#include "platform/platform.h"
#include "platform/core/system_profile.h"
#include "platform/devices/update_framework.h"
#include "platform/windows/window_server.h"

#include <QApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QUndoStack>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantrel {

namespace {

KeepAwakeMenuInput keepAwakeMenuInput(const KeepAwakeSource& s) {
    KeepAwakeMenuInput in;
    in.isOn = s.isOn();
    in.holdSummary = s.holdSummary();
    in.pendingSleep = s.pendingSleep();
    for (KeepAwakeSource::Hold hold : s.activeHolds())
        in.activeHolds.push_back(static_cast<KeepAwakeMenuInput::Hold>(hold));
    in.aiSessions = s.aiSessions();
    in.aiWatches = s.aiWatchCount();
    in.shortcut = s.shortcut();
    in.defaultMinutes = s.defaultMinutes();
    in.turnOff = s.turnOff;
    in.startManual = s.startManual;
    in.cancelPendingSleep = s.cancelPendingSleep;
    in.stopManualSession = s.stopManualSession;
    in.stopAIWatching = s.stopAIWatching;
    in.dismissApps = s.dismissApps;
    in.isWatching = s.isWatching;
    in.watch = s.watch;
    in.stopWatching = s.stopWatching;
    return in;
}
// The app's information dictionary as the updater and the About page read it.
QVariantMap infoDictionary() {
    const QString version = QCoreApplication::applicationVersion();
    return {{"CFBundleShortVersionString", version}, {"CFBundleVersion", version}};
}
} // namespace

VantrelApp::VantrelApp(Platform& platform, const AppFolders& folders, QObject* parent)
    : QObject(parent), m_platform(platform), m_folders(folders) {
    UserDefaults& defaults = *platform.defaults;
    MainLoop& loop = *platform.loop;

    // The delegate exists before anything else decides how the app looks.
    ApplicationControl control;
    // Linux desktops have no Dock: the policy only decides whether the app
    // comes forward; nothing else changes.
    control.setActivationPolicy = [](ActivationPolicy) {};
    control.activate = [this] { activateApp(); };
    control.terminate = [this] { quit(); };
    control.closeMainWindows = [this] { closeMainWindows(); };
    control.hasVisibleWindows = [this] { return m_mainWindow && m_mainWindow->isVisible(); };
    m_delegate = std::make_unique<AppDelegate>(std::move(control), loop);

    // A staged import or reset, before any store reads its settings.
    m_transfer = std::make_unique<SettingsTransfer>(defaults, folders.applicationSupport(),
                                                    QCoreApplication::applicationVersion());
    m_transfer->applyPending();

    if (platform.displays) {
        m_connectedDisplays = std::make_unique<ConnectedDisplays>(*platform.displays);
        m_reservations = std::make_unique<ScreenReservationRegistry>(*platform.displays);
    }

    // Global hot keys and the app's own shortcut owners, before any store registers one.
    m_hotKeys = std::make_unique<HotKeyRegistry>(*platform.hotKeys, loop);
    m_shortcuts = std::make_unique<ShortcutRegistry>(*platform.hotKeys);

    // Navigation, then the tool stores (none is built yet; every tool is unavailable).
    m_navigator = std::make_unique<AppNavigator>();
    m_navigator->setOpenMainWindow([this] { showMainWindow(); });
    m_navigator->setActivateApp([this] { activateApp(); });

    // App settings, permissions and the directory.
    m_appSettings = std::make_unique<AppSettingsStore>(defaults, AppSettings::load(defaults));
    m_appSettings->setApplyAppearance([this](AppAppearance) { applyAppearanceSetting(); });
    m_appSettings->setApplyDockIcon([this](bool showsDockIcon) {
        if (showsDockIcon) activateApp();
    });

    if (platform.folderAccess) {
        WindowServer* windows = platform.windowServer;
        m_fullDiskAccess = std::make_unique<FullDiskAccessProbe>(*platform.places, *platform.folderAccess,
                                                                 [windows](const QUrl& url) {
                                                                     if (windows) windows->openURL(url);
                                                                 });
    }
    PermissionCenter::Services services;
    services.system = platform.permissions;
    services.loop = &loop;
    services.notifications = platform.notifications;
    services.hasFullDiskAccess = [probe = m_fullDiskAccess.get()] { return probe && probe->hasAccess(); };
    m_permissions = std::make_unique<PermissionCenter>(std::move(services));
    connect(qApp, &QGuiApplication::applicationStateChanged, m_permissions.get(), [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) m_permissions->appDidBecomeActive();
    });

    ToolDirectory::Members members;
    members.navigator = m_navigator.get();
    members.permissions = m_permissions.get();
    members.appSettings = m_appSettings.get();
    members.clock = &loop.clock();
    SystemProfile* profile = platform.systemProfile;
    // The trackpad list answers whether a trackpad is connected now.
    m_multitouch = std::make_unique<MultitouchBridge>(platform.multitouch);
    m_trackpads = std::make_unique<TrackpadMonitor>(*m_multitouch, loop, platform.multitouch, platform.sessionEvents);
    members.machine.hasTrackpad = [trackpads = m_trackpads.get()] { return !trackpads->devices().empty(); };
    members.machine.readsBattery = [profile] { return profile && profile->hasBattery(); };
    m_directory = std::make_unique<ToolDirectory>(std::move(members));
    m_trackpads->changeHandlers.push_back([directory = m_directory.get()] { directory->trackpadsChanged(); });

    // The directory's own members, then the automation socket: it listens
    // now; requests wait on the main loop and the catalogue answers "still
    // starting" until it is handed the directory, last of all.
    m_agentAccess = std::make_unique<AgentAccessStore>(defaults, loop.clock());
    m_linkConfirmation = std::make_unique<LinkConfirmation>(loop, LinkConfirmation::alertAsker(*platform.alerts));
    m_linkConfirmation->setBringToFront([this] { showMainWindow(); });
    m_links = std::make_unique<URLCommandHandler>(loop, *m_linkConfirmation);
    // One origin for the process: links and automation requests set it, Keep Awake reads it.
    m_links->setChargeOrigin({[] { return currentChargeOrigin(); }, [](ChargeOrigin o) { currentChargeOrigin() = o; }});
    m_catalog = std::make_unique<AutomationCatalog>(loop, *m_agentAccess, *m_links);
    if (WindowServer* windows = platform.windowServer) {
        m_catalog->sources().workspace = {windows, [windows](const RunningApplication& app) { return windows->terminate(app.pid); }};
    }
    m_automation = std::make_unique<AutomationServer>(AutomationSocket::path(folders), m_catalog->serverHandler());
    if (!m_automation->start()) std::fprintf(stderr, "vantrel: the automation socket couldn't be opened\n");

    // The owners of every global shortcut; held-back tools never block a shortcut.
    m_shortcutStores = std::make_shared<ShortcutStores>(*m_shortcuts);
    m_shortcutStores->setConnectedDisplayCount(
        [displays = QPointer<ConnectedDisplays>(m_connectedDisplays.get())] { return displays ? displays->count() : 1; });
    registerShortcutOwners(*m_shortcuts, m_shortcutStores);
    ignoreHeldBackOwners(*m_shortcuts, m_shortcutStores);
    m_directory->setShortcutEntries([stores = std::weak_ptr<ShortcutStores>(m_shortcutStores)](ToolID tool) {
        std::vector<ToolShortcutEntry> out;
        for (const GlobalShortcut& e : GlobalShortcut::catalogue(tool, stores.lock()))
            out.push_back({e.title, e.note.has_value(), e.get, e.problem});
        return out;
    });

    if (platform.notifications) {
        m_notifier = std::make_unique<VantrelNotifier>(*platform.notifications, loop);
        m_notifier->openTool = [directory = QPointer<ToolDirectory>(m_directory.get())](ToolID tool) {
            if (directory) directory->open(SidebarItem::tool(tool));
        };
        m_notifier->install();
    }

    // The delegate's two references.
    m_delegate->settingsStore = m_appSettings.get();
    m_delegate->reopenAction = [this] { showMainWindow(); };

    if (platform.updateFramework) {
        m_updater = std::make_unique<AppUpdater>(*platform.updateFramework, infoDictionary());
    }

    createTools();

    // Scenes: the main window and the menu-bar item.
    QApplication::setWindowIcon(QIcon(appIconPixmap(256)));
    m_delegate->applicationWillFinishLaunching();
    MainWindow::Commands commands;
    commands.about = [this] { m_directory->open(SidebarItem::page(AppPage::about)); };
    commands.checkForUpdates = [this] { checkForUpdates(); };
    commands.canCheckForUpdates = [this] { return m_updater && m_updater->canCheckForUpdates(); };
    commands.quit = [this] { requestQuit(); };
    commands.settings = [this] { m_directory->open(SidebarItem::page(AppPage::general)); };
    m_mainWindow = std::make_unique<MainWindow>(std::move(commands));
    m_mainWindow->setUndoStack(m_undoStack.get());
    createShell();
    if (m_updater) connect(m_updater.get(), &AppUpdater::changed, m_mainWindow.get(), &MainWindow::refreshCommands);
    applyAppearanceSetting();
    m_mainWindow->show();

    createMenuBarExtra();

    // The application object is complete: automation and links reach the tools now.
    m_links->setDirectory(m_directory.get());
    m_catalog->setDirectory(m_directory.get());
}

VantrelApp::~VantrelApp() {
    if (m_automation) m_automation->stop();
    // The tools go first, while every surface they leave still exists; the
    // app no longer follows the seam while it is taken apart.
    if (m_seam) disconnect(m_seam.get(), nullptr, this, nullptr);
    m_tools.clear();
}

void VantrelApp::didFinishLaunching() {
    // The search-index check: only for a copy that runs from an Applications folder.
    BundleLocation location;
    location.bundlePath = QCoreApplication::applicationDirPath();
    location.homePath = m_platform.places->path(Place::home);
    location.bundleIdentifier = m_folders.bundleID().value_or(QString());
    ProcessRunner* runner = m_platform.processes;
    auto spotlight = [this, location, runner] {
        if (!runner) return;
        m_spotlight = SpotlightRegistration::registerWithSpotlight(
            location, *runner, /*registerURL=*/{}, [](std::stop_token stop) {
                // A minute, cut short at quit.
                std::mutex mutex;
                std::condition_variable_any never;
                std::unique_lock lock(mutex);
                never.wait_for(lock, stop, std::chrono::seconds(60), [] { return false; });
            });
    };
    m_delegate->applicationDidFinishLaunching(m_updater.get(), spotlight);

    // vantrel:// links reach this app from any program: the desktop learns
    // the scheme the way a Mac learns it from the app's bundle.
    UrlSchemeRegistration links(UrlSchemeRegistration::defaultApplicationsFolder(),
                                UrlSchemeRegistration::defaultMimeAppsFile(), QCoreApplication::applicationFilePath());
    if (auto error = links.registerScheme())
        std::fprintf(stderr, "vantrel: vantrel:// links won't open this app: %s\n", qPrintable(*error));
}

void VantrelApp::createTools() {
    ToolContext context;
    context.platform = &m_platform;
    context.loop = m_platform.loop;
    context.folders = &m_folders;
    context.navigator = m_navigator.get();
    context.permissions = m_permissions.get();
    context.appSettings = m_appSettings.get();
    context.hotKeys = m_hotKeys.get();
    context.shortcuts = m_shortcuts.get();
    context.shortcutStores = m_shortcutStores.get();
    context.displays = m_connectedDisplays.get();
    context.reservations = m_reservations.get();
    context.notifier = m_notifier.get();
    context.toast = [this] { return m_toast.get(); };
    context.trackpads = m_trackpads.get();
    m_undoStack = std::make_unique<QUndoStack>();
    context.undoStack = m_undoStack.get();
    m_seam = std::make_unique<ToolSeam>(context, *m_directory);
    for (ToolJoin join : toolList()) m_tools.push_back(join(*m_seam));
    syncToolSurfaces();
    connect(m_seam.get(), &ToolSeam::changed, this, &VantrelApp::syncToolSurfaces);
    m_menuBarSources.observed.push_back(m_seam.get());
}

QObject* VantrelApp::addTool(ToolJoin join) {
    m_tools.push_back(join(*m_seam));
    return m_tools.back().get();
}

void VantrelApp::removeTool(QObject* store) {
    std::erase_if(m_tools, [store](const std::unique_ptr<QObject>& tool) { return tool.get() == store; });
}

void VantrelApp::syncToolSurfaces() {
    m_menuBarSources.toolItems.clear();
    for (ToolID tool : m_seam->joinedTools())
        m_menuBarSources.toolItems[tool] = [seam = m_seam.get(), tool] { return seam->menuItems(tool); };
    if (m_seam->find<TrackpadGesturesMenuSource>())
        m_menuBarSources.toolItems[ToolID::gestures] = [seam = m_seam.get()] {
            const auto* source = seam->find<TrackpadGesturesMenuSource>();
            if (!source) return std::vector<MenuEntry>();
            TrackpadGesturesMenuInput in;
            in.isOn = source->isOn();
            in.backlightEdge = source->backlightEdge();
            in.haptics = TrackpadGesturesMenuInput::Haptics(source->haptics());
            in.setOn = source->setOn;
            in.setBacklightEdge = source->setBacklightEdge;
            in.setHaptics = [f = source->setHaptics](TrackpadGesturesMenuInput::Haptics h) { f(int(h)); };
            return trackpadGesturesItems(in);
        };

    const auto hosts = m_seam->linkHosts();
    for (const QString& host : m_toolLinkHosts)
        if (!hosts.contains(host)) m_links->removeHostHandler(host);
    m_toolLinkHosts.clear();
    for (const auto& [host, handler] : hosts) {
        m_links->setHostHandler(host, handler);
        m_toolLinkHosts.insert(host);
    }

    // The automation catalogue's typed sources, each from the tool that gives it.
    AutomationSources& sources = m_catalog->sources();
    auto take = [this](auto& slot) {
        using Source = std::decay_t<decltype(slot)>;
        const Source* given = m_seam->find<Source>();
        slot = given ? *given : Source();
    };
    take(sources.commands);
    take(sources.basket);
    take(sources.aiUsage);
    take(sources.aiSessions);
    take(sources.audio);
    take(sources.battery);

    // Audio Control: the automation's audio read, and the menu bar redraws with the store.
    if (const AudioControlSource* audio = m_seam->find<AudioControlSource>()) {
        sources.audio = AudioSource{audio->isOn, audio->snapshot, audio->displayName};
        if (audio->store && std::find(m_menuBarSources.observed.begin(), m_menuBarSources.observed.end(), audio->store) ==
                                m_menuBarSources.observed.end())
            m_menuBarSources.observed.push_back(audio->store);
    }

    // Battery Care: the menu bar's battery entries, and the app's one link question for its links.
    m_menuBarSources.batteryState = {};
    m_menuBarSources.batteryStatusLine = {};
    m_menuBarSources.helperState = {};
    m_menuBarSources.helperChargingStopped = {};
    m_menuBarSources.menuBarShows = {};
    m_menuBarSources.chargeLimitOn = {};
    m_menuBarSources.topUpOn = {};
    m_menuBarSources.topUp = {};
    m_menuBarSources.cancelTopUp = {};
    if (const BatteryCareSource* battery = m_seam->find<BatteryCareSource>()) {
        const BatteryCareSource source = *battery;
        m_menuBarSources.batteryState = source.state;
        m_menuBarSources.batteryStatusLine = source.statusLine;
        m_menuBarSources.helperState = source.helperState;
        m_menuBarSources.helperChargingStopped = source.helperChargingStopped;
        m_menuBarSources.menuBarShows = source.menuBarShows;
        m_menuBarSources.chargeLimitOn = source.chargeLimitOn;
        m_menuBarSources.topUpOn = source.topUpOn;
        m_menuBarSources.topUp = source.topUp;
        m_menuBarSources.cancelTopUp = source.cancelTopUp;
        m_menuBarSources.toolItems[ToolID::batteryCare] = [source] {
            BatteryCareMenuInput in;
            in.state = source.state();
            in.statusLine = source.statusLine();
            in.helperState = source.helperState();
            in.canRunOnBattery = source.canRunOnBattery();
            in.limitOn = source.chargeLimitOn();
            in.limit = source.chargeLimit();
            in.topUp = source.topUpOn();
            in.groups = source.groups();
            in.setLimitOn = source.setLimitOn;
            in.setLimit = source.setLimit;
            in.cancelTopUp = source.cancelTopUp;
            in.topUpToFull = source.topUp;
            in.confirmRunDown = source.confirmRunDown;
            return batteryCareItems(in);
        };
        if (source.store && std::find(m_menuBarSources.observed.begin(), m_menuBarSources.observed.end(), source.store) ==
                                m_menuBarSources.observed.end())
            m_menuBarSources.observed.push_back(source.store);
        if (source.useLinkQuestion) {
            LinkConfirmation* confirmation = m_linkConfirmation.get();
            const Clock* clock = &m_platform.loop->clock();
            source.useLinkQuestion(
                [confirmation, clock] {
                    return !confirmation->isShowing() &&
                           (!confirmation->quietUntil().isValid() || clock->now() >= confirmation->quietUntil());
                },
                [confirmation](const QString& title, const QString& detail, std::function<void(bool)> answer) {
                    confirmation->ask(title, detail, std::move(answer));
                });
        }
    }

    const DiskScanSource* scan = m_seam->find<DiskScanSource>();
    m_menuBarSources.isScanning = scan ? scan->isScanning : std::function<bool()>();
    m_menuBarSources.forceScan = scan ? scan->forceScan : std::function<void()>();
    // Keep Awake: the menu bar's items and mark, and its sessions for the automation reads.
    m_menuBarSources.keepAwakeOn = {};
    if (const KeepAwakeSource* awake = m_seam->find<KeepAwakeSource>()) {
        const KeepAwakeSource source = *awake;
        m_menuBarSources.keepAwakeOn = source.isOn;
        m_menuBarSources.toolItems[ToolID::keepAwake] = [source] { return keepAwakeItems(keepAwakeMenuInput(source)); };
        if (!sources.aiSessions.isSet()) sources.aiSessions = AISessionSource{source.aiSessions};
        if (source.store && std::find(m_menuBarSources.observed.begin(), m_menuBarSources.observed.end(), source.store) ==
                                m_menuBarSources.observed.end())
            m_menuBarSources.observed.push_back(source.store);
    }
}

void VantrelApp::createShell() {
    Platform& platform = m_platform;
    m_toast = std::make_unique<VantrelToast>(*platform.loop);
    m_tabMemory = std::make_unique<PageTabMemory>(*platform.defaults);

    ShellEnvironment env;
    env.defaults = platform.defaults;
    env.directory = m_directory.get();
    env.appSettings = m_appSettings.get();
    env.permissions = m_permissions.get();
    env.clock = &platform.loop->clock();
    env.loop = platform.loop;
    env.navigator = m_navigator.get();
    env.shortcuts = shortcutServices(m_shortcutStores, platform.keyboardLayouts, m_directory.get());
    // The welcome sheet names the Command Bar's shortcut while the bar is built and on.
    env.welcome.commandBarShortcut = [stores = std::weak_ptr<ShortcutStores>(m_shortcutStores),
                                      directory = m_directory.get()]() -> std::optional<KeyCombo> {
        const auto live = stores.lock();
        const FixedShortcutStore* bar = live ? live->fixed(FixedStoreKind::commandBar) : nullptr;
        if (!bar || directory->isOn(ToolID::commandBar) != std::optional<bool>(true)) return std::nullopt;
        return bar->shortcut(0);
    };
    env.agents.access = m_agentAccess.get();
    useStandardInstallers(env.agents);
    env.data.transfer = m_transfer.get();
    env.data.applicationSupport = m_folders.applicationSupport();
    env.updates.updater = m_updater.get();
    env.updates.checkNow = [this] { checkForUpdates(); };
    env.infoDictionary = infoDictionary();
    // The new copy waits for this one to quit (the single-instance rule), so
    // it reads the settings only after this copy has written its own.
    env.startNewCopy = [] { return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); };
    env.quit = [this] { quit(); };
    env.appIcon = [] { return appIconPixmap(80, 2.0); };
    env.toast = m_toast.get();
    env.tabMemory = m_tabMemory.get();
    // The overview's Keep Awake card, answered by the tool while it runs.
    {
        ToolSeam* seam = m_seam.get();
        auto awake = [seam] { return seam->find<KeepAwakeSource>(); };
        env.quick.keepAwakeIsOn = [awake] { return awake() && awake()->isOn(); };
        env.quick.keepAwakeHoldSummary = [awake] { return awake() ? awake()->holdSummary() : std::nullopt; };
        env.quick.turnOffKeepAwake = [awake] {
            if (awake()) awake()->turnOff();
        };
        env.quick.keepAwakeFor = [awake](std::optional<int> minutes) {
            if (awake()) awake()->startManual(minutes);
        };
        if (const KeepAwakeSource* source = awake()) env.quick.source = source->store;
    }
    env.toolPage = [seam = m_seam.get()](const SidebarItem& item) -> QWidget* {
        const std::optional<ToolID> tool = item.kind() == SidebarItem::Kind::diskCleanup ? ToolID::diskCleanup : item.toolID();
        if (!tool) return nullptr;
        if (ToolSeam::ItemPageFactory itemPage = seam->itemPage(*tool)) return itemPage(item);
        if (item.kind() == SidebarItem::Kind::diskCleanup) return nullptr;
        ToolSeam::PageFactory page = seam->page(*tool);
        return page ? page() : nullptr;
    };
    env.updateToolPage = [seam = m_seam.get()](QWidget* page, const SidebarItem& item) {
        const std::optional<ToolID> tool = item.kind() == SidebarItem::Kind::diskCleanup ? ToolID::diskCleanup : item.toolID();
        if (!tool) return false;
        ToolSeam::PageUpdate update = seam->pageUpdate(*tool);
        return update && update(page, item);
    };
    if (LoginItemService* service = platform.loginItems) {
        env.login.status = [service] { return service->isRegistered() ? LoginItemStatus::enabled : LoginItemStatus::notRegistered; };
        env.login.setEnabled = [service](bool on) { return LoginItem(*service).setEnabled(on); };
    }
    m_mainWindow->setShell(new ShellWindow(std::move(env)));
}

void VantrelApp::applyAppearanceSetting() {
    switch (m_appSettings->settings().appearance) {
    case AppAppearance::light: applyAppearance(ColorScheme::light); break;
    case AppAppearance::dark: applyAppearance(ColorScheme::dark); break;
    case AppAppearance::system: {
        // The machine's own appearance is the "system" one.
        const SystemProfile* profile = m_platform.systemProfile;
        applyAppearance(profile && profile->appearance() == Appearance::dark ? std::optional(ColorScheme::dark)
                                                                             : std::optional<ColorScheme>());
        break;
    }
    }
}

void VantrelApp::showMainWindow() {
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void VantrelApp::activateApp() {
    if (m_mainWindow && m_mainWindow->isVisible()) {
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
}

void VantrelApp::checkForUpdates() {
    if (!m_updater) return;
    m_updater->start();
    m_updater->controller().checkForUpdates();
}

void VantrelApp::closeMainWindows() { m_mainWindow->hide(); }

void VantrelApp::createMenuBarExtra() {
    MenuBarExtra::Actions actions;
    actions.openMainWindow = [this] { showMainWindow(); };
    actions.activateApp = [this] { activateApp(); };
    actions.terminate = [this] { quit(); };
    // A bare X server or some Wayland desktops have no tray: the window is the way in.
    m_menuBar = std::make_unique<MenuBarExtra>(*m_directory, *m_appSettings, m_menuBarSources, *m_platform.loop,
                                               std::move(actions), QSystemTrayIcon::isSystemTrayAvailable());
}

void VantrelApp::requestQuit() {
    m_delegate->confirmQuit(m_directory->toolsOn(), *m_platform.alerts);
}

void VantrelApp::quit() {
    if (m_quitting) return;
    m_quitting = true;
    m_automation->stop();
    if (m_seam) m_seam->runQuitWork();
    SerialFileWriter::flushAll();
    m_platform.defaults->synchronize();
    QCoreApplication::quit();
}

} // namespace vantrel
