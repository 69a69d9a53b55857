#pragma once

// All Tools, grouped by category, and the user's favourites.

#include "shell/shell_page.h"

#include <map>

namespace vantrel {

class ShellSection;

class AllToolsPage : public ShellPage {
    Q_OBJECT
public:
    explicit AllToolsPage(const ShellEnvironment& environment, QWidget* parent = nullptr);
    // The section of a category, when it has one.
    QWidget* section(ToolCategory category) const;
    // The category the page scrolled to when it came on screen.
    std::optional<ToolCategory> scrolledTo() const { return m_scrolledTo; }

protected:
    void build(QVBoxLayout* column) override;
    void showEvent(QShowEvent* event) override;

private:
    std::map<ToolCategory, QWidget*> m_sections;
    std::optional<ToolCategory> m_scrolledTo;
    bool m_consumedAnchor = false;
};

class FavouritesPage : public ShellPage {
    Q_OBJECT
public:
    explicit FavouritesPage(const ShellEnvironment& environment, QWidget* parent = nullptr);

protected:
    void build(QVBoxLayout* column) override;
};

} // namespace vantrel
