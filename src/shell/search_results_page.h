#pragma once

#include "shell/shell_page.h"
#include "shell/tool_search.h"

namespace vantrel {

class ShellCard;

// The ranked result cards of the sidebar's search, the highlighted one outlined.
class SearchResultsPage : public ShellPage {
    Q_OBJECT
public:
    SearchResultsPage(const ShellEnvironment& environment, std::function<std::vector<SearchResult>()> results,
                      QWidget* parent = nullptr);
    const std::vector<ShellCard*>& cards() const { return m_cards; }

protected:
    void build(QVBoxLayout* column) override;

private:
    void scrollToHighlight();
    std::function<std::vector<SearchResult>()> m_results;
    std::vector<ShellCard*> m_cards;
};

} // namespace vantrel
