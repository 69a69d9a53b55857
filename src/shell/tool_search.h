#pragma once

// Finding tools, parts of tools, the app's own pages and Disk Cleanup
// sections from the sidebar's search text.

#include "kit/catalog/app_page.h"
#include "kit/catalog/tool_id.h"
#include "model/navigation/sidebar_item.h"
#include "kit/base/text_folding.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vantrel {

// Whether `text` contains `query`, ignoring case and diacritics.
bool searchContains(const QString& text, const QString& query);
bool searchBeginsWith(const QString& text, const QString& query);

QString pageTitle(AppPage page);
const QStringList& pageKeywords(AppPage page);
QString pageSymbol(AppPage page);

QString sectionTitle(DiskCleanupSection section);
// The sections that can be found, in search order.
const std::vector<DiskCleanupSection>& searchableSections();
QString sectionDescription(DiskCleanupSection section);
QString sectionSymbol(DiskCleanupSection section);

class SearchResult {
public:
    enum class Kind : std::uint8_t { tool, part, page, section };

    static SearchResult tool(ToolID t) { return SearchResult(Kind::tool, static_cast<std::uint8_t>(t)); }
    static SearchResult part(ToolID t) { return SearchResult(Kind::part, static_cast<std::uint8_t>(t)); }
    static SearchResult page(AppPage p) { return SearchResult(Kind::page, static_cast<std::uint8_t>(p)); }
    static SearchResult section(DiskCleanupSection s) {
        return SearchResult(Kind::section, static_cast<std::uint8_t>(s));
    }

    Kind kind() const { return m_kind; }
    ToolID toolID() const { return static_cast<ToolID>(m_value); }
    AppPage appPage() const { return static_cast<AppPage>(m_value); }
    DiskCleanupSection diskSection() const { return static_cast<DiskCleanupSection>(m_value); }

    // Stable id of the result's card.
    QString id() const;
    // The page the result opens.
    SidebarItem item() const;

    // Tools ranked, then parts, pages and sections. Empty for a blank query.
    static std::vector<SearchResult> results(const QString& query, const std::vector<ToolID>& tools,
                                             const std::vector<ToolID>& parts);
    // 0 (best) to 4, or none when the tool does not match the trimmed query.
    static std::optional<int> score(ToolID tool, const QString& query);

    bool operator==(const SearchResult&) const = default;

private:
    SearchResult(Kind kind, std::uint8_t value) : m_kind(kind), m_value(value) {}
    Kind m_kind;
    std::uint8_t m_value;
};

} // namespace vantrel
