#include "shell/tool_search.h"

#include "kit/ui/symbols.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

std::vector<ToolID> searchableTools() {
    std::vector<ToolID> out;
    for (ToolID t : allTools())
        if (!isUnreleased(t) && !parent(t)) out.push_back(t);
    return out;
}
std::vector<ToolID> partTools() {
    return {ToolID::windowSnapping, ToolID::scrollingWindows, ToolID::mouseFixes, ToolID::cursorSpotlight};
}
std::vector<SearchResult> search(const QString& q) { return SearchResult::results(q, searchableTools(), partTools()); }

bool has(const std::vector<SearchResult>& results, const SearchResult& r) {
    return std::find(results.begin(), results.end(), r) != results.end();
}

TEST(ToolSearchTest, FoldingIgnoresCaseAndDiacritics) {
    EXPECT_TRUE(searchContains(QStringLiteral("Café"), QStringLiteral("cafe")));
    EXPECT_TRUE(searchContains(QStringLiteral("Cafe"), QStringLiteral("CAFÉ")));
    EXPECT_TRUE(searchBeginsWith(QStringLiteral("Clipboard History"), QStringLiteral("CLIP")));
    EXPECT_FALSE(searchBeginsWith(QStringLiteral("Clipboard History"), QStringLiteral("history")));
}

TEST(ToolSearchTest, BlankQueriesGiveNothing) {
    EXPECT_TRUE(search(QString()).empty());
    EXPECT_TRUE(search(QStringLiteral("  \t ")).empty());
}

TEST(ToolSearchTest, NamePrefixRanksFirstAndTiesKeepCatalogueOrder) {
    const auto results = search(QStringLiteral("Clip"));
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.front(), SearchResult::tool(ToolID::clipboardHistory));
    EXPECT_EQ(SearchResult::score(ToolID::clipboardHistory, QStringLiteral("clip")), 0);

    // Equal scores keep catalogue order.
    std::vector<int> positions;
    int last = -1;
    std::optional<int> lastScore;
    for (const SearchResult& r : search(QStringLiteral("e"))) {
        if (r.kind() != SearchResult::Kind::tool) break;
        const int score = *SearchResult::score(r.toolID(), QStringLiteral("e"));
        if (lastScore == score) {
            EXPECT_GT(int(r.toolID()), last);
        }
        if (lastScore) {
            EXPECT_GE(score, *lastScore);
        }
        lastScore = score;
        last = int(r.toolID());
    }
}

TEST(ToolSearchTest, CategoryTitleMatchesEveryToolOfTheCategory) {
    const auto results = search(QStringLiteral("storage"));
    EXPECT_TRUE(has(results, SearchResult::tool(ToolID::diskCleanup)));
    EXPECT_TRUE(has(results, SearchResult::tool(ToolID::fileConverter)));
    EXPECT_LE(*SearchResult::score(ToolID::fileConverter, QStringLiteral("storage")), 3);
    EXPECT_EQ(SearchResult::score(ToolID::diskCleanup, QStringLiteral("storage")), 2); // keyword
}

TEST(ToolSearchTest, PartsPagesAndSections) {
    const auto snap = search(QStringLiteral("snap"));
    EXPECT_TRUE(has(snap, SearchResult::part(ToolID::windowSnapping)));
    EXPECT_EQ(SearchResult::part(ToolID::windowSnapping).item(), SidebarItem::tool(ToolID::windowSnapping));

    EXPECT_TRUE(has(search(QStringLiteral("settings")), SearchResult::page(AppPage::general)));
    for (const SearchResult& r : search(QStringLiteral("shrink")))
        EXPECT_NE(r.kind(), SearchResult::Kind::section);
    for (const SearchResult& r : search(QStringLiteral("Health")))
        EXPECT_NE(r.kind(), SearchResult::Kind::section);
    const auto packages = search(QStringLiteral("homebrew"));
    EXPECT_TRUE(has(packages, SearchResult::section(DiskCleanupSection::packages)));

    // Tools, then parts, then pages, then sections.
    const auto mixed = search(QStringLiteral("a"));
    int lastKind = 0;
    for (const SearchResult& r : mixed) {
        EXPECT_GE(int(r.kind()), lastKind);
        lastKind = int(r.kind());
    }
}

TEST(ToolSearchTest, HeldBackToolsAreNeverResults) {
    for (const SearchResult& r : search(QStringLiteral("colo")))
        if (r.kind() == SearchResult::Kind::tool) {
            EXPECT_FALSE(isUnreleased(r.toolID()));
        }
}

TEST(ToolSearchTest, Ids) {
    EXPECT_EQ(SearchResult::section(DiskCleanupSection::packages).id(), QStringLiteral("tool:diskCleanup/Packages"));
    EXPECT_EQ(SearchResult::section(DiskCleanupSection::explore).item(),
              SidebarItem::diskCleanup(DiskCleanupSection::explore));
    EXPECT_EQ(SearchResult::tool(ToolID::clipboardHistory).id(), QStringLiteral("tool:clipboardHistory"));
    EXPECT_EQ(SearchResult::page(AppPage::agents).id(), QStringLiteral("agents"));
}

// Page and section symbols are drawn by the kit, never as the lettered fallback.
TEST(ToolSearchSymbols, PagesAndSectionsHaveDrawnSymbols) {
    for (AppPage page : allAppPages()) EXPECT_TRUE(hasDrawnSymbol(pageSymbol(page))) << pageSymbol(page).toStdString();
    for (auto section : {DiskCleanupSection::home, DiskCleanupSection::explore, DiskCleanupSection::duplicates,
                         DiskCleanupSection::apps, DiskCleanupSection::backgroundItems, DiskCleanupSection::packages,
                         DiskCleanupSection::shrink, DiskCleanupSection::health, DiskCleanupSection::history})
        EXPECT_TRUE(hasDrawnSymbol(sectionSymbol(section))) << sectionSymbol(section).toStdString();
}

} // namespace
} // namespace vantrel
