#pragma once

// The Command Bar's floating panel: places it on the screen the user works
// on, hosts a fresh view at every opening, turns keys into the store's
// operations, fits its height and closes when the user turns elsewhere.

#include "tools/command_bar/bar/command_bar_store.h"
#include "tools/command_bar/bar/panel_geometry.h"

#include <QPointer>
#include <QRectF>
#include <functional>
#include <optional>

class QKeyEvent;

namespace vantrel {

class ClipPickerPanel;
class CommandBarView;
class KeyboardLayouts;
class PointerMonitor;
class WindowServer;

class CommandBarPanel final : public CommandBarPanelHost {
public:
    struct Environment {
        const KeyboardLayouts* layouts = nullptr;
        std::function<bool()> reduceMotion;
        // The screens in Mac coordinates, the front window's bounds and the pointer.
        std::function<std::vector<CommandBarGeometry::Screen>()> screens;
        std::function<std::optional<QRectF>()> frontWindowBounds;
        std::function<std::optional<QPointF>()> pointer;
        // Clicks that reach other apps close the panel.
        PointerMonitor* pointerMonitor = nullptr;
        // Another app becoming active closes the panel; its front window picks the screen.
        WindowServer* windowServer = nullptr;
    };

    CommandBarPanel(CommandBarStore& store, Environment environment);
    ~CommandBarPanel() override;

    void show() override;
    void hide() override;
    bool isVisible() const override;

    bool handleKey(QKeyEvent& event);
    void heightChanged(double height);

    ClipPickerPanel* panel() const { return m_panel; }
    CommandBarView* view() const;
    // The panel's frame in Mac coordinates.
    QRectF macFrame() const { return m_frame; }
    QString lastAnnouncement() const { return m_announcement; }

private:
    void setFrame(const QRectF& macFrame);
    void installMonitors();
    void removeMonitors();
    double screensTop() const;

    CommandBarStore& m_store;
    Environment m_env;
    ClipPickerPanel* m_panel = nullptr;
    QRectF m_visible;
    double m_top = 0;
    QRectF m_frame;
    QString m_announcement;
    std::optional<std::uint64_t> m_clickMonitor;
    std::optional<std::uint64_t> m_activationObserver;
    std::shared_ptr<CommandBarPanel*> m_alive;
};

// The screens as the Mac would list them, from the toolkit's screens.
std::vector<CommandBarGeometry::Screen> toolkitScreens();

} // namespace vantrel
