#include "model/seam/tool_seam.h"

#include "model/directory/tool_directory.h"

namespace vantrel {

ToolSeam::ToolSeam(ToolContext context, ToolDirectory& directory, QObject* parent)
    : QObject(parent), m_context(context), m_directory(directory) {}

ToolSeam::~ToolSeam() {
    for (auto& [tool, member] : m_tools) disconnect(member.destroyed);
}

void ToolSeam::join(ToolID tool, ToolHooks hooks, QObject* store) {
    Member& member = m_tools[tool];
    disconnect(member.destroyed);
    member.store = store;
    if (store)
        member.destroyed = connect(store, &QObject::destroyed, this, [this, tool] { leave(tool); });
    m_directory.registerTool(tool, std::move(hooks), store);
    Q_EMIT changed();
}

void ToolSeam::setPage(ToolID tool, PageFactory page) {
    m_tools[tool].page = std::move(page);
    Q_EMIT changed();
}

void ToolSeam::setItemPage(ToolID tool, ItemPageFactory page, PageUpdate update) {
    m_tools[tool].itemPage = std::move(page);
    m_tools[tool].pageUpdate = std::move(update);
    Q_EMIT changed();
}

void ToolSeam::setMenuItems(ToolID tool, MenuItems items) {
    m_tools[tool].menuItems = std::move(items);
    Q_EMIT changed();
}

void ToolSeam::addLinkHost(ToolID tool, const QString& host, LinkHandler handler) {
    m_tools[tool].linkHosts[host.toLower()] = std::move(handler);
    Q_EMIT changed();
}

void ToolSeam::addQuitWork(ToolID tool, std::function<void()> work) { m_tools[tool].quitWork.push_back(std::move(work)); }

void ToolSeam::runQuitWork() {
    for (auto& [tool, member] : m_tools)
        for (const auto& work : member.quitWork)
            if (work) work();
}

void ToolSeam::leave(ToolID tool) {
    auto it = m_tools.find(tool);
    if (it == m_tools.end()) return;
    disconnect(it->second.destroyed);
    m_tools.erase(it);
    if (m_directory.isRegistered(tool)) m_directory.unregisterTool(tool);
    Q_EMIT changed();
}

std::vector<ToolID> ToolSeam::joinedTools() const {
    std::vector<ToolID> out;
    for (const auto& [tool, member] : m_tools) out.push_back(tool);
    return out;
}

ToolSeam::PageFactory ToolSeam::page(ToolID tool) const {
    auto it = m_tools.find(tool);
    return it == m_tools.end() ? PageFactory() : it->second.page;
}

ToolSeam::ItemPageFactory ToolSeam::itemPage(ToolID tool) const {
    auto it = m_tools.find(tool);
    return it == m_tools.end() ? ItemPageFactory() : it->second.itemPage;
}

ToolSeam::PageUpdate ToolSeam::pageUpdate(ToolID tool) const {
    auto it = m_tools.find(tool);
    return it == m_tools.end() ? PageUpdate() : it->second.pageUpdate;
}

std::vector<MenuEntry> ToolSeam::menuItems(ToolID tool) const {
    auto it = m_tools.find(tool);
    if (it == m_tools.end() || !it->second.menuItems) return {};
    return it->second.menuItems();
}

std::map<QString, ToolSeam::LinkHandler> ToolSeam::linkHosts() const {
    std::map<QString, LinkHandler> out;
    for (const auto& [tool, member] : m_tools) out.insert(member.linkHosts.begin(), member.linkHosts.end());
    return out;
}

} // namespace vantrel
