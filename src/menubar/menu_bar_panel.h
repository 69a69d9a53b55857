#pragma once

// The panel under the tray item: capture buttons, live rows, tool tiles,
// recent captures and a footer. It keeps nothing of its own: every render
// reads the directory, the app settings and the stores again.

#include "kit/base/main_loop.h"
#include "kit/ui/look.h"
#include "menubar/live_row.h"
#include "menubar/menu_bar_sources.h"
#include "menubar/menu_bar_tile.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

class AppSettingsStore;
class SidebarItem;
class ToolReader;
class VantrelMenu;

// What the panel shows, worked out without a window.
struct MenuBarPanelState {
    static constexpr int recentLimit = 5;

    // The capture buttons (and, with items, the recent captures).
    bool showsCapture = false;
    // False while a screenshot is being taken.
    bool captureModesEnabled = true;
    // "Stop" in place of "Record" while a take is active.
    bool recordIsStop = false;
    std::vector<LiveRowState> liveRows;
    std::vector<MenuBarTileState> tiles;
    std::vector<CaptureItem> recent;

    // `heldBack`: the tools held back in this configuration.
    static MenuBarPanelState read(const ToolReader& directory, const AppSettings& settings,
                                  const MenuBarSources& sources, const std::set<ToolID>& heldBack = unreleasedTools());
    bool operator==(const MenuBarPanelState&) const = default;
};

// What the panel does to the app around it.
struct MenuBarPanelActions {
    // Closes the panel.
    std::function<void()> dismiss;
    // Opens (or brings forward) the main window.
    std::function<void()> openMainWindow;
    std::function<void()> activateApp;
    // Asks the application to terminate.
    std::function<void()> terminate;
};

// A capture button: a symbol in its tint above a small title.
class PanelButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelButton(const QString& title, const QString& symbol, std::optional<DynamicColor> tint,
                QWidget* parent = nullptr);
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {60, 50}; }
    QSize minimumSizeHint() const override { return {40, 50}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::optional<DynamicColor> m_tint; // none: the primary style
};

class MenuBarPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 380;
    static constexpr double deferSeconds = 0.2;

    MenuBarPanel(ToolReader& directory, AppSettingsStore& appSettings, const MenuBarSources& sources,
                 MainLoop& loop, MenuBarPanelActions actions, QWidget* parent = nullptr);
    ~MenuBarPanel() override;

    const MenuBarPanelState& state() const { return m_state; }
    // The menu of the "More" button (every tool's items, without a footer).
    VantrelMenu* moreMenu() const { return m_moreMenu; }

    // The held-back tools; the shipped set unless a test asks for another.
    void setHeldBack(std::set<ToolID> tools);

    // Closes the panel, opens the main window at the page, brings the app forward.
    void openPage(const SidebarItem& item);
    // Closes the panel and runs `work` 0.2 s later, whatever happens meanwhile.
    void dismissThen(std::function<void()> work);

public Q_SLOTS:
    // Reads everything again and redraws what changed.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* build();
    QWidget* captureButtons(QWidget* parent);
    QWidget* tileGrid(QWidget* parent);
    QWidget* recentCaptures(QWidget* parent);
    QWidget* footer(QWidget* parent);
    void act(LiveRowState::Action action);
    void updateTicking();

    ToolReader& m_directory;
    AppSettingsStore& m_appSettings;
    const MenuBarSources& m_sources;
    MainLoop& m_loop;
    MenuBarPanelActions m_actions;
    MenuBarPanelState m_state;
    std::set<ToolID> m_heldBack = unreleasedTools();
    QPointer<QWidget> m_content;
    VantrelMenu* m_moreMenu = nullptr;
    ScopedTimer m_tick;
    bool m_built = false;
};

// Where the panel goes: centred under the tray item (above it when the tray
// sits at the bottom of the screen), or, when the tray tells no place, at the
// top right of the screen. Always kept inside `screen`.
QPoint menuBarPanelOrigin(const std::optional<QRect>& trayGeometry, const QRect& screen, const QSize& panel);

// The frameless window that shows the panel over other windows without
// taking activation from them; a click outside closes it.
class MenuBarPanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarPanelWindow(QWidget* parent = nullptr);

    // The panel shown; the window owns it.
    void setPanel(MenuBarPanel* panel);
    MenuBarPanel* panel() const { return m_panel; }

    // Shows the window under the tray item, or at the top right of the screen
    // under the pointer when `trayGeometry` is none or empty.
    void showUnder(const std::optional<QRect>& trayGeometry);
    // Hidden when shown, else shown.
    void toggleUnder(const std::optional<QRect>& trayGeometry);

private:
    MenuBarPanel* m_panel = nullptr;
};

} // namespace vantrel
