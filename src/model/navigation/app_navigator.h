#pragma once

#include "model/navigation/sidebar_item.h"

#include <QObject>
#include <functional>
#include <optional>

namespace vantrel {

// Carries page requests to the main window. A request stays until the main
// window's content takes it, so one posted while the window is closed is
// opened when the window comes on screen. Main thread only.
class AppNavigator final : public QObject {
    Q_OBJECT

public:
    explicit AppNavigator(QObject* parent = nullptr);

    const std::optional<SidebarItem>& request() const { return m_request; }
    // Assigning the present value notifies nobody.
    void setRequest(std::optional<SidebarItem> item);
    // Resets the request to none and returns what it held.
    std::optional<SidebarItem> takeRequest();

    // Posts a page request from outside the main window: sets the request,
    // opens (or brings forward) the main window and activates the app.
    void post(const SidebarItem& item);

    // The open-main-window action, installed when the main window's content
    // or the menu-bar label comes on screen; none before that.
    void setOpenMainWindow(std::function<void()> action) { m_openMainWindow = std::move(action); }
    bool hasOpenMainWindow() const { return bool(m_openMainWindow); }
    void openMainWindow() const;
    // Brings the app forward; installed by the application object.
    void setActivateApp(std::function<void()> action) { m_activateApp = std::move(action); }

Q_SIGNALS:
    void requestChanged();

private:
    std::optional<SidebarItem> m_request;
    std::function<void()> m_openMainWindow;
    std::function<void()> m_activateApp;
};

// The page opener a tool store receives: posts the store's own tool page.
// Holds the navigator weakly; once it is gone the opener does nothing.
std::function<void()> makeOpenPage(AppNavigator& navigator, ToolID tool);

// An action that opens a page inside the main window. Any two compare
// equal, so replacing one never counts as a change. The default does nothing.
struct OpenPageAction {
    std::function<void(const SidebarItem&)> handler;

    void operator()(const SidebarItem& item) const {
        if (handler) handler(item);
    }
    bool operator==(const OpenPageAction&) const { return true; }
};

// The page the main window shows for a requested item, and the section a
// parent page (or the File Converter) must select first.
struct ShownPage {
    enum class WindowManagerSection : std::uint8_t { snapping, scrolling };
    enum class MouseCursorSection : std::uint8_t { scrolling, cursor };

    SidebarItem page;
    std::optional<WindowManagerSection> windowManagerSection;
    std::optional<MouseCursorSection> mouseCursorSection;
    bool selectsConverterCompress = false;

    bool operator==(const ShownPage&) const = default;
};

// Disk Cleanup home is the tool page; held-back tools show the overview;
// parts show their parent on their section; Shrink shows the File Converter
// on its compress section.
ShownPage resolveShownPage(const SidebarItem& item);

} // namespace vantrel
