#include "shell/page_host.h"

#include "kit/ui/widgets.h"
#include "shell/pages/about_page.h"
#include "shell/pages/agents_page.h"
#include "shell/pages/general_page.h"
#include "shell/pages/overview_page.h"
#include "shell/pages/permissions_page.h"
#include "shell/pages/shortcuts_page.h"
#include "shell/pages/tool_list_pages.h"
#include "shell/tool_search.h"

#include <QVBoxLayout>

namespace vantrel {

PageHost::PageHost(const ShellEnvironment& environment, QWidget* parent) : QWidget(parent), m_env(environment) {
    setObjectName(QStringLiteral("pageHost"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

QString PageHost::titleFor(const SidebarItem& item) {
    switch (item.kind()) {
    case SidebarItem::Kind::overview: return QStringLiteral("Overview");
    case SidebarItem::Kind::allTools: return QStringLiteral("All Tools");
    case SidebarItem::Kind::favourites: return QStringLiteral("Favourites");
    case SidebarItem::Kind::general: return QStringLiteral("General");
    case SidebarItem::Kind::permissions: return QStringLiteral("Permissions");
    case SidebarItem::Kind::shortcuts: return QStringLiteral("Keyboard Shortcuts");
    case SidebarItem::Kind::agents: return QStringLiteral("AI Agents & Automation");
    case SidebarItem::Kind::about: return QStringLiteral("About Vantrel");
    case SidebarItem::Kind::diskCleanup: return sectionTitle(*item.section());
    case SidebarItem::Kind::tool: {
        const ToolID tool = *item.toolID();
        if (isUnreleased(tool)) return QStringLiteral("Overview");
        return info(vantrel::parent(tool).value_or(tool)).name;
    }
    }
    return {};
}

QWidget* PageHost::makePage(const SidebarItem& item, const ShellEnvironment& env) {
    switch (item.kind()) {
    case SidebarItem::Kind::overview: return new AppOverviewView(env);
    case SidebarItem::Kind::allTools: return new AllToolsPage(env);
    case SidebarItem::Kind::favourites: return new FavouritesPage(env);
    case SidebarItem::Kind::general: return new GeneralView(env);
    case SidebarItem::Kind::permissions: return new PermissionsView(env);
    case SidebarItem::Kind::shortcuts: return new ShortcutsView(env);
    case SidebarItem::Kind::agents: return new AgentsPage(env);
    case SidebarItem::Kind::about: return new AboutView(env);
    case SidebarItem::Kind::tool:
        if (isUnreleased(*item.toolID())) return new AppOverviewView(env);
        [[fallthrough]];
    case SidebarItem::Kind::diskCleanup: {
        if (env.toolPage)
            if (QWidget* page = env.toolPage(item)) return page;
        // No page in this build: the title alone.
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("page.unavailable"));
        auto* v = new QVBoxLayout(empty);
        v->setContentsMargins(32, 24, 32, 24);
        auto* label = new TextLabel(titleFor(item), TextStyle::title2);
        label->setTextStyle(TextStyle::title2, QFont::DemiBold);
        v->addWidget(label);
        v->addStretch(1);
        return empty;
    }
    }
    return new QWidget;
}

QString PageHost::placeOf(const SidebarItem& item) {
    if (item.kind() == SidebarItem::Kind::diskCleanup) return QStringLiteral("diskCleanup/sections");
    if (auto tool = item.toolID()) {
        if (isUnreleased(*tool)) return SidebarItem::overview().storedValue();
        return SidebarItem::tool(vantrel::parent(*tool).value_or(*tool)).storedValue();
    }
    return item.storedValue();
}

void PageHost::show(const SidebarItem& item) {
    if (m_item == item && m_page) return;
    const bool samePlace = m_item && m_page && placeOf(*m_item) == placeOf(item);
    m_item = item;
    if (samePlace) {
        const bool appPage = item.kind() != SidebarItem::Kind::tool && item.kind() != SidebarItem::Kind::diskCleanup;
        const bool overview = item.toolID() && isUnreleased(*item.toolID());
        if (appPage || overview) return; // the same app page
        if (m_env.updateToolPage && m_env.updateToolPage(m_page, item)) return;
    }
    QWidget* next = makePage(item, m_env);
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = next;
    m_layout->addWidget(next);
    next->show();
}

} // namespace vantrel
