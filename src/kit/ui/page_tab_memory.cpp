#include "kit/ui/page_tab_memory.h"

#include "platform/core/user_defaults.h"

#include <algorithm>

namespace vantrel {

QString rawValue(PageTabID tab) {
    switch (tab) {
    case PageTabID::use: return QStringLiteral("use");
    case PageTabID::settings: return QStringLiteral("settings");
    case PageTabID::shortcuts: return QStringLiteral("shortcuts");
    }
    return {};
}

std::optional<PageTabID> pageTabFromRawValue(const QString& raw) {
    for (auto tab : {PageTabID::use, PageTabID::settings, PageTabID::shortcuts})
        if (rawValue(tab) == raw) return tab;
    return std::nullopt;
}

std::vector<PageTabID> PageTabs::offered() const {
    std::vector<PageTabID> tabs{PageTabID::use, PageTabID::settings};
    if (hasShortcuts) tabs.push_back(PageTabID::shortcuts);
    return tabs;
}

std::optional<PageTabID> currentTab(const std::optional<PageTabs>& tabs, std::optional<PageTabID> remembered) {
    if (!tabs) return std::nullopt;
    PageTabID candidate = remembered.value_or(PageTabID::use);
    auto offered = tabs->offered();
    if (std::find(offered.begin(), offered.end(), candidate) != offered.end()) return candidate;
    return PageTabID::use;
}

PageTabMemory::PageTabMemory(UserDefaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {
    for (ToolID tool : allTools()) {
        QVariant stored = m_defaults.value(key(tool));
        if (stored.typeId() != QMetaType::QString) continue;
        if (auto tab = pageTabFromRawValue(stored.toString())) m_tabs.insert(tool, *tab);
    }
}

QString PageTabMemory::key(ToolID tool) { return QStringLiteral("page.tab.") + vantrel::rawValue(tool); }

std::optional<PageTabID> PageTabMemory::tab(ToolID tool) const {
    auto it = m_tabs.constFind(tool);
    if (it == m_tabs.constEnd()) return std::nullopt;
    return it.value();
}

void PageTabMemory::remember(PageTabID tab, ToolID tool) {
    auto it = m_tabs.constFind(tool);
    if (it != m_tabs.constEnd() && it.value() == tab) return;
    m_tabs.insert(tool, tab);
    Q_EMIT changed();
    m_defaults.setValue(key(tool), rawValue(tab));
}

} // namespace vantrel
