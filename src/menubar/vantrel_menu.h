#pragma once

// The menu with every tool's items, in a fixed order of tool groups. Built
// from scratch as a list of entries each time it is shown or something it
// read changes.

#include "kit/catalog/tool_id.h"
#include "kit/base/main_loop.h"
#include "menubar/menu_bar_sources.h"
#include "model/seam/menu_entry.h"

#include <QMenu>
#include <functional>
#include <vector>

namespace vantrel {

struct AppSettings;
class AppSettingsStore;
class ToolReader;

// What the menu's own items do to the app.
struct MenuAppActions {
    // Opens (or brings forward) the main window.
    std::function<void()> openMainWindow;
    std::function<void()> activateApp;
    // Asks the application to terminate.
    std::function<void()> terminate;
};

// A tool gets items when the user has not removed it from the menu and it is
// offered on this Mac.
bool isListed(ToolID tool, const ToolReader& directory, const AppSettings& settings);

// The menu's entries, in frame order.
std::vector<MenuEntry> vantrelMenuEntries(ToolReader& directory, const AppSettings& settings,
                                          const MenuBarSources& sources, const MenuAppActions& actions,
                                          bool showsFooter);

// Adds entries to a Qt menu.
void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries);

class VantrelMenu : public QMenu {
    Q_OBJECT
public:
    VantrelMenu(ToolReader& directory, AppSettingsStore& appSettings, const MenuBarSources& sources,
                MainLoop& loop, MenuAppActions actions, bool showsFooter, QWidget* parent = nullptr);

    bool showsFooter() const { return m_showsFooter; }

public Q_SLOTS:
    void rebuild();

private:
    void somethingChanged();

    ToolReader& m_directory;
    AppSettingsStore& m_appSettings;
    const MenuBarSources& m_sources;
    MainLoop& m_loop;
    MenuAppActions m_actions;
    bool m_showsFooter;
    bool m_rebuildQueued = false;
};

} // namespace vantrel
