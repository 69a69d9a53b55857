#pragma once

// The one way a tool joins the app. A tool's public header declares one
// function, `std::unique_ptr<QObject> join<Tool>(ToolSeam&)`: it creates the
// tool's store from the seam's context and gives the seam what the app's
// surfaces read of it — its directory hooks (switch, status, issues, quick
// actions), its sidebar page, its menu items, its link hosts and the typed
// sources other surfaces and tools read (provide / find). It returns the
// store; when the app destroys it, everything the tool gave leaves with it.

#include "kit/catalog/tool_id.h"
#include "model/directory/tool_hooks.h"
#include "model/seam/menu_entry.h"

#include <QObject>
#include <QPointer>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

class QUndoStack;
class QWidget;

namespace vantrel {

class AppFolders;
class AppNavigator;
class AppSettingsStore;
class ConnectedDisplays;
class HotKeyRegistry;
class MainLoop;
class PermissionCenter;
class ScreenReservationRegistry;
class ShortcutRegistry;
class ShortcutStores;
class SidebarItem;
class ToolDirectory;
class TrackpadMonitor;
class VantrelNotifier;
class VantrelToast;
struct Platform;

// What the application object hands every tool it creates. Pointers that
// may be null say so.
struct ToolContext {
    Platform* platform = nullptr;
    MainLoop* loop = nullptr;
    const AppFolders* folders = nullptr;
    AppNavigator* navigator = nullptr;
    PermissionCenter* permissions = nullptr;
    AppSettingsStore* appSettings = nullptr;
    HotKeyRegistry* hotKeys = nullptr;
    ShortcutRegistry* shortcuts = nullptr;
    // Where a store's global shortcuts join the shortcut catalogue.
    ShortcutStores* shortcutStores = nullptr;
    ConnectedDisplays* displays = nullptr;               // none without a display server
    ScreenReservationRegistry* reservations = nullptr;   // none without a display server
    VantrelNotifier* notifier = nullptr;                 // none without notifications
    // The app's toasts; asked when a toast is shown (they come after the tools).
    std::function<VantrelToast*()> toast;
    // The connected trackpads and, through it, the one multitouch bridge.
    TrackpadMonitor* trackpads = nullptr;
    // The main window's undo steps, shown as Edit ▸ Undo and Redo.
    QUndoStack* undoStack = nullptr;
};

class ToolSeam final : public QObject {
    Q_OBJECT
public:
    // A tool's page in the main window, made when the sidebar opens it.
    using PageFactory = std::function<QWidget*()>;
    using MenuItems = std::function<std::vector<MenuEntry>()>;
    using LinkHandler = std::function<void(const QString& link)>;
    // A page made for a sidebar item (a tool with sections of its own), and
    // the way a page kept in place takes another item (false: make it anew).
    using ItemPageFactory = std::function<QWidget*(const SidebarItem& item)>;
    using PageUpdate = std::function<bool(QWidget* page, const SidebarItem& item)>;

    ToolSeam(ToolContext context, ToolDirectory& directory, QObject* parent = nullptr);
    ~ToolSeam() override;

    const ToolContext& context() const { return m_context; }
    // The directory the tools join; the Command Bar reads every tool through it.
    ToolDirectory& directory() const { return m_directory; }

    // The tool becomes available with these hooks. `store` is followed
    // through its changed() signal; its destruction makes the tool leave.
    void join(ToolID tool, ToolHooks hooks, QObject* store);
    void setPage(ToolID tool, PageFactory page);
    void setItemPage(ToolID tool, ItemPageFactory page, PageUpdate update = {});
    // The tool's own items of the menu-bar menu.
    void setMenuItems(ToolID tool, MenuItems items);
    // A vantrel:// host the tool answers beside its tool links.
    void addLinkHost(ToolID tool, const QString& host, LinkHandler handler);
    // A typed source a surface or another tool reads (a narrow interface,
    // never the store itself). One source of each type at a time.
    template <class Source>
    void provide(ToolID tool, Source source) {
        m_tools[tool].sources[std::type_index(typeid(Source))] = std::move(source);
        Q_EMIT changed();
    }
    // Work the tool must finish when the app quits, before the app waits
    // for the file writers (a last save that has to be the newest).
    void addQuitWork(ToolID tool, std::function<void()> work);
    void runQuitWork();
    // Everything the tool gave leaves; its store is no longer followed.
    void leave(ToolID tool);

    // What the surfaces read.
    bool hasJoined(ToolID tool) const { return m_tools.contains(tool); }
    std::vector<ToolID> joinedTools() const;
    // None for a tool without a page of its own.
    PageFactory page(ToolID tool) const;
    ItemPageFactory itemPage(ToolID tool) const;
    PageUpdate pageUpdate(ToolID tool) const;
    // Empty for a tool without menu items.
    std::vector<MenuEntry> menuItems(ToolID tool) const;
    std::map<QString, LinkHandler> linkHosts() const;
    template <class Source>
    const Source* find() const {
        for (const auto& [tool, member] : m_tools) {
            auto it = member.sources.find(std::type_index(typeid(Source)));
            if (it != member.sources.end()) return std::any_cast<Source>(&it->second);
        }
        return nullptr;
    }

Q_SIGNALS:
    // A tool joined or left, or changed what it gives.
    void changed();

private:
    struct Member {
        QPointer<QObject> store;
        QMetaObject::Connection destroyed;
        PageFactory page;
        ItemPageFactory itemPage;
        PageUpdate pageUpdate;
        MenuItems menuItems;
        std::map<QString, LinkHandler> linkHosts;
        std::map<std::type_index, std::any> sources;
        std::vector<std::function<void()>> quitWork;
    };

    ToolContext m_context;
    ToolDirectory& m_directory;
    std::map<ToolID, Member> m_tools;
};

} // namespace vantrel
