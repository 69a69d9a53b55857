#pragma once

// What the main window's views share: the open sidebar category, the search
// text and its highlighted result, and a one-shot scroll request for All
// Tools. Keeps the open category and the last page in the user defaults.

#include "kit/catalog/app_page.h"
#include "kit/catalog/tool_id.h"
#include "model/navigation/sidebar_item.h"

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace vantrel {

class UserDefaults;

class ShellState final : public QObject {
    Q_OBJECT

public:
    static inline const QString kExpandedKey = QStringLiteral("shell.expandedCategories");
    static inline const QString kLastPageKey = QStringLiteral("shell.lastPage");

    // Restores the open category; writes nothing.
    explicit ShellState(UserDefaults& defaults, QObject* parent = nullptr);

    const std::optional<ToolCategory>& expanded() const { return m_expanded; }
    // Opens one category (closing any other) or, with none, closes all; stores the choice.
    void setExpanded(std::optional<ToolCategory> category);

    const QString& query() const { return m_query; }
    // A different text puts the highlight back on the first result.
    void setQuery(const QString& query);

    int highlighted() const { return m_highlighted; }
    void setHighlighted(int index);

    const std::optional<ToolCategory>& allToolsAnchor() const { return m_anchor; }
    void setAllToolsAnchor(std::optional<ToolCategory> category);

    // The query holds more than spaces and tabs (line breaks count as text).
    bool isSearching() const;

    UserDefaults& defaults() const { return m_defaults; }

    // The page stored under "shell.lastPage", if it names one.
    std::optional<SidebarItem> storedLastPage() const;
    void storeLastPage(const SidebarItem& item);

Q_SIGNALS:
    void changed();

private:
    UserDefaults& m_defaults;
    std::optional<ToolCategory> m_expanded;
    QString m_query;
    int m_highlighted = 0;
    std::optional<ToolCategory> m_anchor;
};

// Spaces and tabs trimmed from both ends; line breaks are kept.
QString trimSpacesAndTabs(const QString& text);

// The five settings-style pages, in picker order.
const std::array<AppPage, 5>& settingsPages();
bool isSettingsPage(const SidebarItem& item);

// The page the sidebar marks for a shown page: a part as its parent tool,
// any Disk Cleanup section as the Disk Cleanup tool.
SidebarItem sidebarMark(const SidebarItem& item);
// The tool whose category a shown page opens; none for app pages.
std::optional<ToolID> categoryToolOf(const SidebarItem& item);

} // namespace vantrel
