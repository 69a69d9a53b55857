#include "shell/tool_search.h"

#include "shell/shell_state.h"

#include <algorithm>
#include <tuple>

namespace vantrel {

bool searchContains(const QString& text, const QString& query) {
    return foldForSearch(text).contains(foldForSearch(query));
}

bool searchBeginsWith(const QString& text, const QString& query) {
    return foldForSearch(text).startsWith(foldForSearch(query));
}

QString pageTitle(AppPage page) {
    switch (page) {
    case AppPage::overview: return QStringLiteral("Overview");
    case AppPage::general: return QStringLiteral("General");
    case AppPage::permissions: return QStringLiteral("Permissions");
    case AppPage::shortcuts: return QStringLiteral("Keyboard Shortcuts");
    case AppPage::agents: return QStringLiteral("AI Agents & Automation");
    case AppPage::about: return QStringLiteral("About Vantrel");
    }
    return {};
}

const QStringList& pageKeywords(AppPage page) {
    static const QStringList overview{"home", "all tools", "status", "on", "off", "dashboard"};
    static const QStringList general{"settings", "preferences", "appearance", "theme", "dark mode", "light mode",
                                     "login", "startup", "dock", "menu bar", "icon", "export", "import", "reset",
                                     "backup", "updates", "software update", "version"};
    static const QStringList permissions{"privacy",   "security",          "accessibility", "screen recording",
                                         "input monitoring", "full disk", "camera",        "microphone",
                                         "calendar",  "notifications"};
    static const QStringList shortcuts{"hotkeys", "keys", "keyboard", "conflicts", "taken"};
    static const QStringList agents{"mcp",    "claude",       "codex", "cursor",  "ai",        "agents",
                                    "command line", "terminal", "cli", "scripts", "automation"};
    static const QStringList about{"version", "credits", "what's new", "privacy", "support"};
    switch (page) {
    case AppPage::overview: return overview;
    case AppPage::general: return general;
    case AppPage::permissions: return permissions;
    case AppPage::shortcuts: return shortcuts;
    case AppPage::agents: return agents;
    case AppPage::about: return about;
    }
    return overview;
}

QString pageSymbol(AppPage page) {
    switch (page) {
    case AppPage::overview: return QStringLiteral("square.grid.2x2.fill");
    case AppPage::general: return QStringLiteral("gearshape.fill");
    case AppPage::permissions: return QStringLiteral("hand.raised.fill");
    case AppPage::shortcuts: return QStringLiteral("keyboard.fill");
    case AppPage::agents: return QStringLiteral("sparkles");
    case AppPage::about: return QStringLiteral("info.circle.fill");
    }
    return {};
}

QString sectionTitle(DiskCleanupSection section) {
    switch (section) {
    case DiskCleanupSection::home: return QStringLiteral("Home");
    case DiskCleanupSection::explore: return QStringLiteral("Explore");
    case DiskCleanupSection::duplicates: return QStringLiteral("Duplicates");
    case DiskCleanupSection::apps: return QStringLiteral("Apps");
    case DiskCleanupSection::backgroundItems: return QStringLiteral("Background Items");
    case DiskCleanupSection::packages: return QStringLiteral("Packages");
    case DiskCleanupSection::shrink: return QStringLiteral("Shrink");
    case DiskCleanupSection::health: return QStringLiteral("Health");
    case DiskCleanupSection::history: return QStringLiteral("History");
    }
    return {};
}

const std::vector<DiskCleanupSection>& searchableSections() {
    static const std::vector<DiskCleanupSection> sections{
        DiskCleanupSection::explore,         DiskCleanupSection::duplicates, DiskCleanupSection::apps,
        DiskCleanupSection::backgroundItems, DiskCleanupSection::packages,   DiskCleanupSection::history};
    return sections;
}

QString sectionDescription(DiskCleanupSection section) {
    switch (section) {
    case DiskCleanupSection::explore: return QStringLiteral("Browse every folder by size and see what each one is for.");
    case DiskCleanupSection::duplicates: return QStringLiteral("Find byte-for-byte copies and keep just one.");
    case DiskCleanupSection::apps: return QStringLiteral("Uninstall apps along with the files they leave behind.");
    case DiskCleanupSection::backgroundItems:
        return QStringLiteral("What starts on its own, whose it is, and turning off your own.");
    case DiskCleanupSection::packages:
        return QStringLiteral("Command-line tools from Homebrew, npm, pip and more, and their caches.");
    case DiskCleanupSection::history:
        return QStringLiteral("Every cleanup Vantrel has done, and how much space it gave back.");
    default: return {};
    }
}

QString sectionSymbol(DiskCleanupSection section) {
    switch (section) {
    case DiskCleanupSection::explore: return QStringLiteral("folder");
    case DiskCleanupSection::duplicates: return QStringLiteral("doc.on.doc");
    case DiskCleanupSection::apps: return QStringLiteral("square.grid.2x2");
    case DiskCleanupSection::backgroundItems: return QStringLiteral("gearshape.2");
    case DiskCleanupSection::packages: return QStringLiteral("shippingbox");
    case DiskCleanupSection::history: return QStringLiteral("clock.arrow.circlepath");
    default: return QStringLiteral("internaldrive");
    }
}

QString SearchResult::id() const {
    switch (m_kind) {
    case Kind::tool:
    case Kind::part: return SidebarItem::tool(toolID()).storedValue();
    case Kind::page: return SidebarItem::page(appPage()).storedValue();
    case Kind::section: return QStringLiteral("tool:diskCleanup/") + sectionTitle(diskSection());
    }
    return {};
}

SidebarItem SearchResult::item() const {
    switch (m_kind) {
    case Kind::tool:
    case Kind::part: return SidebarItem::tool(toolID());
    case Kind::page: return SidebarItem::page(appPage());
    case Kind::section: return SidebarItem::diskCleanup(diskSection());
    }
    return SidebarItem::overview();
}

std::optional<int> SearchResult::score(ToolID tool, const QString& query) {
    const ToolInfo& i = info(tool);
    if (searchBeginsWith(i.name, query)) return 0;
    if (searchContains(i.name, query)) return 1;
    for (const QString& word : keywords(tool))
        if (searchContains(word, query)) return 2;
    if (searchContains(title(i.category), query)) return 3;
    if (searchContains(tagline(tool), query) || searchContains(i.summary, query)) return 4;
    return std::nullopt;
}

std::vector<SearchResult> SearchResult::results(const QString& rawQuery, const std::vector<ToolID>& tools,
                                                const std::vector<ToolID>& parts) {
    const QString query = trimSpacesAndTabs(rawQuery);
    std::vector<SearchResult> out;
    if (query.isEmpty()) return out;

    std::vector<std::tuple<int, std::size_t, ToolID>> scored;
    for (std::size_t i = 0; i < tools.size(); ++i)
        if (auto s = score(tools[i], query)) scored.emplace_back(*s, i, tools[i]);
    std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (const auto& entry : scored) out.push_back(tool(std::get<2>(entry)));

    for (ToolID t : parts) {
        bool match = searchContains(info(t).name, query);
        for (const QString& word : keywords(t)) match = match || searchContains(word, query);
        if (match) out.push_back(part(t));
    }
    for (AppPage p : allAppPages()) {
        bool match = searchContains(pageTitle(p), query);
        for (const QString& word : pageKeywords(p)) match = match || searchContains(word, query);
        if (match) out.push_back(page(p));
    }
    for (DiskCleanupSection s : searchableSections())
        if (searchContains(sectionTitle(s), query) || searchContains(sectionDescription(s), query))
            out.push_back(section(s));
    return out;
}

} // namespace vantrel
