#pragma once

// Tools as things to open or to mark: cards with a favourite star, the
// adaptive grid of cards, the star button and the tool title.

#include "kit/catalog/tool_id.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/view_environment.h"

namespace vantrel {

class AdaptiveGridLayout;

// The colour of a category for both appearances.
DynamicColor categoryColor(ToolCategory category);

class FavouriteButton : public KitButton {
    Q_OBJECT
public:
    FavouriteButton(ToolID tool, const FavouritesAccess& favourites, QWidget* parent = nullptr);
    bool isFavourite() const;
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolID m_tool;
    FavouritesAccess m_favourites;
};

class ToolCard : public ShellCard {
    Q_OBJECT
public:
    ToolCard(ToolID tool, bool isHighlighted, const ViewEnvironment& environment, QWidget* parent = nullptr);
    ToolID tool() const { return m_tool; }
    FavouriteButton* favouriteButton() const { return m_star; }

private:
    ToolID m_tool;
    FavouriteButton* m_star = nullptr;
};

// As many columns of at least 216 points as fit, 10 apart.
class ToolCardGrid : public QWidget {
    Q_OBJECT
public:
    ToolCardGrid(const std::vector<ToolID>& tools, const ViewEnvironment& environment, QWidget* parent = nullptr);
    int columnsForWidth(int width) const;
    std::vector<ToolCard*> cards() const { return m_cards; }

private:
    AdaptiveGridLayout* m_grid;
    std::vector<ToolCard*> m_cards;
};

// The tool's name on one line, then its star when the app settings are at hand.
class ToolTitle : public QWidget {
    Q_OBJECT
public:
    ToolTitle(ToolID tool, const QFont& font, const ViewEnvironment& environment, QWidget* parent = nullptr);
    TextLabel* nameLabel() const { return m_name; }
    FavouriteButton* favouriteButton() const { return m_star; }

private:
    TextLabel* m_name;
    FavouriteButton* m_star = nullptr;
};

} // namespace vantrel
