#pragma once

// The app's tray item: the label as its icon, the panel in a frameless
// window on a click, and the menu with every tool's items on the context
// click. It is in the tray while the app setting `showsMenuBarIcon` says so;
// without a tray (a bare X server, some Wayland desktops) there is none and
// the main window is the way in.

#include "kit/base/main_loop.h"
#include "menubar/menu_bar_sources.h"

#include <QObject>
#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace vantrel {

class AppSettingsStore;
class MenuBarLabel;
class MenuBarPanelWindow;
class ToolReader;
class VantrelMenu;

class MenuBarExtra : public QObject {
    Q_OBJECT
public:
    struct Actions {
        // Opens (or brings forward) the main window.
        std::function<void()> openMainWindow;
        std::function<void()> activateApp;
        // Asks the application to terminate.
        std::function<void()> terminate;
    };

    // `trayAvailable`: whether the desktop has a tray to put the item in.
    MenuBarExtra(ToolReader& directory, AppSettingsStore& appSettings, const MenuBarSources& sources,
                 MainLoop& loop, Actions actions, bool trayAvailable, QObject* parent = nullptr);
    ~MenuBarExtra() override;

    // The setting's value: whether the item belongs in the tray.
    bool isInserted() const;
    // The other way: the item was taken out of (or put back into) the tray.
    // An unchanged value writes nothing.
    void setInserted(bool inserted);

    // Null without a tray.
    QSystemTrayIcon* tray() const { return m_tray; }
    MenuBarPanelWindow* panelWindow() const { return m_window.get(); }
    VantrelMenu* menu() const { return m_menu.get(); }
    MenuBarLabel* label() const { return m_label; }

    // Opens the panel under the item, or closes it when open.
    void togglePanel();

private:
    void follow();

    ToolReader& m_directory;
    AppSettingsStore& m_appSettings;
    MenuBarLabel* m_label = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<MenuBarPanelWindow> m_window;
    std::unique_ptr<VantrelMenu> m_menu;
};

} // namespace vantrel
