#include "model/navigation/app_navigator.h"

#include <QPointer>

namespace vantrel {

AppNavigator::AppNavigator(QObject* parent) : QObject(parent) {}

void AppNavigator::setRequest(std::optional<SidebarItem> item) {
    if (item == m_request) return;
    m_request = item;
    Q_EMIT requestChanged();
}

std::optional<SidebarItem> AppNavigator::takeRequest() {
    auto taken = m_request;
    setRequest(std::nullopt);
    return taken;
}

void AppNavigator::openMainWindow() const {
    if (m_openMainWindow) m_openMainWindow();
}

void AppNavigator::post(const SidebarItem& item) {
    setRequest(item);
    openMainWindow();
    if (m_activateApp) m_activateApp();
}

std::function<void()> makeOpenPage(AppNavigator& navigator, ToolID tool) {
    QPointer<AppNavigator> weak(&navigator);
    return [weak, tool] {
        if (weak) weak->post(SidebarItem::tool(tool));
    };
}

ShownPage resolveShownPage(const SidebarItem& requested) {
    SidebarItem item = requested;
    if (item == SidebarItem::diskCleanup(DiskCleanupSection::home)) item = SidebarItem::tool(ToolID::diskCleanup);
    if (auto tool = item.toolID(); tool && isUnreleased(*tool)) item = SidebarItem::overview();

    ShownPage shown{item, std::nullopt, std::nullopt, false};
    if (auto tool = item.toolID()) {
        switch (*tool) {
        case ToolID::windowSnapping:
            shown.page = SidebarItem::tool(ToolID::windowManager);
            shown.windowManagerSection = ShownPage::WindowManagerSection::snapping;
            break;
        case ToolID::scrollingWindows:
            shown.page = SidebarItem::tool(ToolID::windowManager);
            shown.windowManagerSection = ShownPage::WindowManagerSection::scrolling;
            break;
        case ToolID::mouseFixes:
            shown.page = SidebarItem::tool(ToolID::mouseAndCursor);
            shown.mouseCursorSection = ShownPage::MouseCursorSection::scrolling;
            break;
        case ToolID::cursorSpotlight:
            shown.page = SidebarItem::tool(ToolID::mouseAndCursor);
            shown.mouseCursorSection = ShownPage::MouseCursorSection::cursor;
            break;
        default: break;
        }
    }
    if (item == SidebarItem::diskCleanup(DiskCleanupSection::shrink)) {
        shown.page = SidebarItem::tool(ToolID::fileConverter);
        shown.selectsConverterCompress = true;
    }
    return shown;
}

} // namespace vantrel
