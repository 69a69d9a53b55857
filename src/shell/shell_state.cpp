#include "shell/shell_state.h"

#include "platform/core/user_defaults.h"

#include <QVariantList>
#include <set>

namespace vantrel {

QString trimSpacesAndTabs(const QString& text) {
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start))) ++start;
    while (end > start && blank(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

const std::array<AppPage, 5>& settingsPages() {
    static const std::array<AppPage, 5> pages{AppPage::general, AppPage::permissions, AppPage::shortcuts,
                                              AppPage::agents, AppPage::about};
    return pages;
}

bool isSettingsPage(const SidebarItem& item) {
    switch (item.kind()) {
    case SidebarItem::Kind::general:
    case SidebarItem::Kind::permissions:
    case SidebarItem::Kind::shortcuts:
    case SidebarItem::Kind::agents:
    case SidebarItem::Kind::about: return true;
    default: return false;
    }
}

SidebarItem sidebarMark(const SidebarItem& item) {
    if (item.kind() == SidebarItem::Kind::diskCleanup) return SidebarItem::tool(ToolID::diskCleanup);
    if (auto tool = item.toolID()) return SidebarItem::tool(parent(*tool).value_or(*tool));
    return item;
}

std::optional<ToolID> categoryToolOf(const SidebarItem& item) {
    if (item.kind() == SidebarItem::Kind::diskCleanup) return ToolID::diskCleanup;
    if (auto tool = item.toolID()) return parent(*tool).value_or(*tool);
    return std::nullopt;
}

ShellState::ShellState(UserDefaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults) {
    const QVariant stored = m_defaults.value(kExpandedKey);
    std::set<QString> names;
    if (stored.typeId() == QMetaType::QVariantList) {
        for (const QVariant& v : stored.toList()) {
            if (v.typeId() != QMetaType::QString) {
                names.clear(); // not an array of strings: counts as empty
                break;
            }
            names.insert(v.toString());
        }
    }
    for (ToolCategory category : allCategories()) {
        if (!names.count(rawValue(category))) continue;
        bool offered = false;
        for (ToolID tool : tools(category)) offered = offered || !isUnreleased(tool);
        if (offered) {
            m_expanded = category;
            break;
        }
    }
}

void ShellState::setExpanded(std::optional<ToolCategory> category) {
    if (m_expanded == category) return;
    m_expanded = category;
    QVariantList stored;
    if (category) stored.append(rawValue(*category));
    m_defaults.setValue(kExpandedKey, stored);
    Q_EMIT changed();
}

void ShellState::setQuery(const QString& query) {
    if (m_query == query) return;
    m_query = query;
    m_highlighted = 0;
    Q_EMIT changed();
}

void ShellState::setHighlighted(int index) {
    if (m_highlighted == index) return;
    m_highlighted = index;
    Q_EMIT changed();
}

void ShellState::setAllToolsAnchor(std::optional<ToolCategory> category) {
    if (m_anchor == category) return;
    m_anchor = category;
    Q_EMIT changed();
}

bool ShellState::isSearching() const { return !trimSpacesAndTabs(m_query).isEmpty(); }

std::optional<SidebarItem> ShellState::storedLastPage() const {
    const QVariant stored = m_defaults.value(kLastPageKey);
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return SidebarItem::fromStoredValue(stored.toString());
}

void ShellState::storeLastPage(const SidebarItem& item) { m_defaults.setValue(kLastPageKey, item.storedValue()); }

} // namespace vantrel
