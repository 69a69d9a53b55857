#include "shell/pages/tool_list_pages.h"

#include "model/settings/app_settings_store.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/tool_cards.h"
#include "shell/shell_model.h"
#include "shell/shell_state.h"

#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantrel {

AllToolsPage::AllToolsPage(const ShellEnvironment& environment, QWidget* parent)
    : ShellPage(environment, Frame::scrolling, 28, parent) {
    setObjectName(QStringLiteral("page.allTools"));
    watch(m_env.directory);
    watch(m_env.appSettings);
    rebuild();
}

QWidget* AllToolsPage::section(ToolCategory category) const {
    auto it = m_sections.find(category);
    return it == m_sections.end() ? nullptr : it->second;
}

void AllToolsPage::build(QVBoxLayout* column) {
    m_sections.clear();
    column->addWidget(new PageHeader(QStringLiteral("All tools"), QStringLiteral("Find the right tool for the task.")));
    const ViewEnvironment kit = m_env.kit();
    for (ToolCategory category : allCategories()) {
        const std::vector<ToolID> tools = listedTools(*m_env.directory, category);
        if (tools.empty()) continue;
        auto* section = new ShellSection(title(category), new ToolCardGrid(tools, kit));
        section->setObjectName(QStringLiteral("section.") + rawValue(category));
        m_sections[category] = section;
        column->addWidget(section);
    }
}

void AllToolsPage::showEvent(QShowEvent* event) {
    ShellPage::showEvent(event);
    if (m_consumedAnchor) return;
    m_consumedAnchor = true; // the anchor is read once, when the page first comes on screen
    const std::optional<ToolCategory> anchor = m_env.shell->allToolsAnchor();
    if (!anchor) return;
    m_env.shell->setAllToolsAnchor(std::nullopt);
    QWidget* target = section(*anchor);
    if (!target) return;
    m_scrolledTo = anchor;
    if (content() && content()->layout()) content()->layout()->activate();
    scrollArea()->verticalScrollBar()->setValue(target->mapTo(content(), QPoint(0, 0)).y());
}

FavouritesPage::FavouritesPage(const ShellEnvironment& environment, QWidget* parent)
    : ShellPage(environment, Frame::scrolling, 28, parent) {
    setObjectName(QStringLiteral("page.favourites"));
    watch(m_env.directory);
    watch(m_env.appSettings);
    rebuild();
}

void FavouritesPage::build(QVBoxLayout* column) {
    column->addWidget(new PageHeader(QStringLiteral("Favourites"), QStringLiteral("Keep the tools you use most close at hand.")));
    const std::vector<ToolID> favourites =
        m_env.appSettings ? listedFavourites(*m_env.directory, *m_env.appSettings) : std::vector<ToolID>{};
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    if (favourites.empty())
        v->addWidget(new EmptyStateRow(QStringLiteral("No favourites yet. Star a tool to keep it here."), std::nullopt, {}));
    else v->addWidget(new ToolCardGrid(favourites, m_env.kit()));
    const ShellEnvironment env = m_env;
    KitButton* browse = actionButton(QStringLiteral("Browse tools"), int(ButtonStyle::link),
                                     [env] { env.open(SidebarItem::allTools()); });
    browse->setTrailingSymbol(QStringLiteral("chevron.right"));
    v->addWidget(browse, 0, Qt::AlignLeft);
    column->addWidget(new ShellSection(QStringLiteral("Your favourites"), content));
}

} // namespace vantrel
