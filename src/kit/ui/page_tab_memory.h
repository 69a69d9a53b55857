#pragma once

// Which tab of each tool's page was last selected, kept across launches under
// "page.tab." followed by the tool's raw value.

#include "kit/catalog/tool_id.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace vantrel {

class UserDefaults;

enum class PageTabID { use, settings, shortcuts };

QString rawValue(PageTabID tab);
std::optional<PageTabID> pageTabFromRawValue(const QString& raw);

// The tabs a page offers: `use` (labelled by the page) and Settings always,
// Shortcuts when `hasShortcuts`.
struct PageTabs {
    QString use;
    bool hasShortcuts = false;
    std::vector<PageTabID> offered() const;
};

// The tab a page shows: none without tabs; else the remembered tab when the
// page offers it, otherwise `use`.
std::optional<PageTabID> currentTab(const std::optional<PageTabs>& tabs, std::optional<PageTabID> remembered);

class PageTabMemory : public QObject {
    Q_OBJECT
public:
    // Reads every tool's key once.
    explicit PageTabMemory(UserDefaults& defaults, QObject* parent = nullptr);

    static QString key(ToolID tool);

    std::optional<PageTabID> tab(ToolID tool) const;
    // Records the tool's tab; a tab already stored writes and announces nothing.
    void remember(PageTabID tab, ToolID tool);

Q_SIGNALS:
    void changed();

private:
    UserDefaults& m_defaults;
    QHash<ToolID, PageTabID> m_tabs;
};

} // namespace vantrel
