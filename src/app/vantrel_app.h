#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <thread>

class QUndoStack;

#include "app/tool_list.h"
#include "menubar/menu_bar_sources.h"

#include <set>
#include <vector>


namespace vantrel {

class AppDelegate;
class AppFolders;
class AppNavigator;
class AppSettingsStore;
class AppUpdater;
class ConnectedDisplays;
class ScreenReservationRegistry;
class AgentAccessStore;
class AutomationServer;
class AutomationCatalog;
class LinkConfirmation;
class URLCommandHandler;
class FullDiskAccessProbe;
class HotKeyRegistry;
class ShortcutRegistry;
class ShortcutStores;
class MainWindow;
class PageTabMemory;
class VantrelToast;
class MenuBarExtra;
class PermissionCenter;
class ToolDirectory;
class ToolSeam;
class MultitouchBridge;
class TrackpadMonitor;
class SettingsTransfer;
class VantrelNotifier;
struct Platform;

// The application object: applies a staged settings import or reset before
// anything reads settings, creates the stores that exist in their fixed
// order, wires them, and shows the main window and the menu-bar (tray) item.
class VantrelApp final : public QObject {
    Q_OBJECT
public:
    VantrelApp(Platform& platform, const AppFolders& folders, QObject* parent = nullptr);
    ~VantrelApp() override;

    // Program entry: start-up mode decision. Returns the process status.
    static int main(int argc, char** argv);

    // After the event loop has started: the launch-time steps of the delegate.
    void didFinishLaunching();

    // The Quit command: asks first while tools are on (when the setting says so).
    void requestQuit();
    // Quits now, cleanly: queued file writes and the defaults domain are flushed first.
    void quit();

    AppSettingsStore& appSettings() { return *m_appSettings; }
    ToolDirectory& directory() { return *m_directory; }
    ShortcutRegistry& shortcuts() { return *m_shortcuts; }
    URLCommandHandler& links() { return *m_links; }
    AppNavigator& navigator() { return *m_navigator; }
    MainWindow& mainWindow() { return *m_mainWindow; }
    MenuBarExtra& menuBarExtra() { return *m_menuBar; }
    ToolSeam& seam() { return *m_seam; }
    const MenuBarSources& menuBarSources() const { return m_menuBarSources; }
    AutomationCatalog& automationCatalog() { return *m_catalog; }

    // A tool joins (or leaves) the running app the way the tool list's do.
    QObject* addTool(ToolJoin join);
    void removeTool(QObject* store);

private:
    void showMainWindow();
    // Brings the main window forward when it is on screen.
    void activateApp();
    void checkForUpdates();
    void closeMainWindows();
    void createMenuBarExtra();
    void applyAppearanceSetting();
    void createShell();
    void createTools();
    // What the tools gave the seam, copied where the menu bar, the
    // automation catalogue and the link handler read it.
    void syncToolSurfaces();

    Platform& m_platform;
    const AppFolders& m_folders;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<AppNavigator> m_navigator;
    std::unique_ptr<AppSettingsStore> m_appSettings;
    std::unique_ptr<FullDiskAccessProbe> m_fullDiskAccess;
    std::unique_ptr<PermissionCenter> m_permissions;
    // Shared services of the window tools, one each for the whole run.
    std::unique_ptr<ConnectedDisplays> m_connectedDisplays;
    std::unique_ptr<ScreenReservationRegistry> m_reservations;
    std::unique_ptr<HotKeyRegistry> m_hotKeys;
    std::unique_ptr<ShortcutRegistry> m_shortcuts;
    // The one touch source and trackpad list, for every tool that reads fingers.
    std::unique_ptr<MultitouchBridge> m_multitouch;
    std::unique_ptr<TrackpadMonitor> m_trackpads;
    std::unique_ptr<ToolDirectory> m_directory;
    std::shared_ptr<ShortcutStores> m_shortcutStores;
    std::unique_ptr<AgentAccessStore> m_agentAccess;
    std::unique_ptr<LinkConfirmation> m_linkConfirmation;
    std::unique_ptr<URLCommandHandler> m_links;
    std::unique_ptr<AutomationCatalog> m_catalog;
    std::unique_ptr<AutomationServer> m_automation;
    std::unique_ptr<VantrelNotifier> m_notifier;
    std::unique_ptr<QUndoStack> m_undoStack;
    std::unique_ptr<ToolSeam> m_seam;
    // The tools' stores: destroyed before the seam, after the windows.
    std::vector<std::unique_ptr<QObject>> m_tools;
    std::set<QString> m_toolLinkHosts;
    std::unique_ptr<AppUpdater> m_updater;
    std::unique_ptr<SettingsTransfer> m_transfer;
    std::unique_ptr<VantrelToast> m_toast;
    std::unique_ptr<PageTabMemory> m_tabMemory;
    std::unique_ptr<MainWindow> m_mainWindow;
    // What the menu-bar panel and menu read of the tools (filled as tool stores land).
    MenuBarSources m_menuBarSources;
    std::unique_ptr<MenuBarExtra> m_menuBar;
    bool m_quitting = false;
    // The search-index check uses the platform's process runner: held here,
    // so it is called off and over before the platform goes.
    std::jthread m_spotlight;
};

} // namespace vantrel
