#include "shell/search_results_page.h"

#include "model/settings/app_settings_store.h"
#include "kit/ui/adaptive_grid.h"
#include "model/directory/tool_reader.h"
#include "kit/ui/tool_cards.h"
#include "shell/shell_state.h"

#include <QPainterPath>
#include <QVBoxLayout>

namespace vantrel {

SearchResultsPage::SearchResultsPage(const ShellEnvironment& environment,
                                     std::function<std::vector<SearchResult>()> results, QWidget* parent)
    : ShellPage(environment, Frame::scrolling, 28, parent), m_results(std::move(results)) {
    setObjectName(QStringLiteral("page.search"));
    watch(m_env.shell);
    watch(m_env.appSettings);
    watch(m_env.directory);
    rebuild();
}

void SearchResultsPage::build(QVBoxLayout* column) {
    m_cards.clear();
    const QString query = trimSpacesAndTabs(m_env.shell->query());
    column->addWidget(new PageHeader(QStringLiteral("Search results"),
                                     QStringLiteral("Matching “") + query + QStringLiteral("”")));
    const std::vector<SearchResult> results = m_results ? m_results() : std::vector<SearchResult>{};
    if (results.empty()) {
        auto* none = new QWidget;
        auto* v = new QVBoxLayout(none);
        v->setContentsMargins(0, 40, 0, 0);
        auto* title = new TextLabel(QStringLiteral("No Results for “") + query + QStringLiteral("”"), TextStyle::title2);
        title->setTextStyle(TextStyle::title2, QFont::Bold);
        title->setAlignment(Qt::AlignHCenter);
        title->setWraps(true);
        auto* hint = new TextLabel(QStringLiteral("Check the spelling or try a new search."), TextStyle::body,
                                   Tone::secondary);
        hint->setAlignment(Qt::AlignHCenter);
        v->addWidget(title);
        v->addWidget(hint);
        column->addWidget(none);
        return;
    }
    auto* grid = new QWidget;
    auto* layout = new AdaptiveGridLayout(216, 10, 10, grid);
    const ViewEnvironment kit = m_env.kit();
    const int highlighted = m_env.shell->highlighted();
    for (std::size_t i = 0; i < results.size(); ++i) {
        const SearchResult& r = results[i];
        const bool lit = int(i) == highlighted;
        auto open = [env = m_env, item = r.item()] { env.open(item); };
        ShellCard* card = nullptr;
        switch (r.kind()) {
        case SearchResult::Kind::tool: card = new ToolCard(r.toolID(), lit, kit); break;
        case SearchResult::Kind::part: {
            const ToolInfo& i2 = info(r.toolID());
            card = new ShellCard(i2.symbol, categoryColor(i2.category), i2.name,
                                 info(vantrel::parent(r.toolID()).value_or(r.toolID())).name, lit, open);
            break;
        }
        case SearchResult::Kind::page:
            card = new ShellCard(pageSymbol(r.appPage()),
                                 DynamicColor{toneColor(Tone::secondary, ColorScheme::light),
                                              toneColor(Tone::secondary, ColorScheme::dark)},
                                 pageTitle(r.appPage()), QStringLiteral("Settings"), lit, open);
            break;
        case SearchResult::Kind::section:
            card = new ShellCard(sectionSymbol(r.diskSection()), categoryColor(ToolCategory::storage),
                                 sectionTitle(r.diskSection()), QStringLiteral("Disk Cleanup"), lit, open);
            break;
        }
        card->setObjectName(QStringLiteral("result.") + r.id());
        layout->addWidget(card);
        m_cards.push_back(card);
    }
    column->addWidget(grid);
    QMetaObject::invokeMethod(this, [this] { scrollToHighlight(); }, Qt::QueuedConnection);
}

void SearchResultsPage::scrollToHighlight() {
    const int i = m_env.shell->highlighted();
    if (i >= 0 && i < int(m_cards.size())) scrollArea()->ensureWidgetVisible(m_cards[std::size_t(i)], 0, 10);
}

} // namespace vantrel
