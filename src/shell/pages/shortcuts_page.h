#pragma once

// Every global shortcut of every tool: search, the problems filter, changing
// one in place, and restoring a tool's or every tool's defaults.

#include "shell/shell_page.h"

#include <map>
#include <set>

class QCheckBox;
class QLineEdit;

namespace vantrel {

class ShortcutsView : public ShellPage {
    Q_OBJECT
public:
    explicit ShortcutsView(const ShellEnvironment& environment, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_searchField; }
    QCheckBox* problemsFilter() const { return m_problemsBox; }
    void setSearch(const QString& text);
    void setProblemsOnly(bool on);
    bool isExpanded(ToolID tool) const { return m_expanded.count(tool) > 0; }
    void setExpanded(ToolID tool, bool expanded);
    void restoreAll();
    void restoreTool(ToolID tool);

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* block(const std::vector<ShortcutEntry>& shown, ToolID tool, bool filtered,
                   const std::vector<ShortcutEntry>& all);
    QWidget* row(const ShortcutEntry& entry, const std::vector<ShortcutEntry>& toolEntries);

    QString m_search;
    bool m_problemsOnly = false;
    std::set<ToolID> m_expanded;
    QLineEdit* m_searchField;
    QCheckBox* m_problemsBox;
    QWidget* m_controls;
};

} // namespace vantrel
