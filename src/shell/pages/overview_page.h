#pragma once

// The landing page: what needs attention, quick actions, favourites and the
// categories that lead into All Tools.

#include "shell/shell_page.h"

#include <QAbstractButton>

namespace vantrel {

struct ToolIssue;

// Keeps the permission states fresh while a page is on screen.
class PermissionWatching {
public:
    explicit PermissionWatching(PermissionCenter* center) : m_center(center) {}
    ~PermissionWatching() { stop(); }
    void start();
    void stop();

private:
    PermissionCenter* m_center;
    bool m_watching = false;
};

// One row of the Explore list; a click opens All Tools at its category.
class ExploreCategoryRow : public QAbstractButton {
    Q_OBJECT
public:
    ExploreCategoryRow(ToolCategory category, std::function<void()> action, QWidget* parent = nullptr);
    ToolCategory category() const { return m_category; }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return {300, 51}; }

protected:
    void paintEvent(QPaintEvent*) override {}
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateTitle();
    ToolCategory m_category;
    bool m_hovered = false;
    class TextLabel* m_title;
};

// Two columns of category rows.
QWidget* makeExploreCategories(const ShellEnvironment& environment);

// The quick-action cards; the Keep Awake card offers a duration list.
class QuickActionsRow : public QWidget {
    Q_OBJECT
public:
    explicit QuickActionsRow(const ShellEnvironment& environment, QWidget* parent = nullptr);
    bool choosesDuration() const { return m_durations != nullptr; }
    QWidget* durationList() const { return m_durations; }
    void chooseDuration(std::optional<int> minutes);

private:
    void press(int kind);
    ShellEnvironment m_env;
    QWidget* m_durations = nullptr;
    QWidget* m_keepAwakeCard = nullptr;
};

class AppOverviewView : public ShellPage {
    Q_OBJECT
public:
    explicit AppOverviewView(const ShellEnvironment& environment, QWidget* parent = nullptr);
    bool attentionOpen() const { return m_attentionOpen; }

protected:
    void build(QVBoxLayout* column) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* attentionSection(const std::vector<ToolIssue>& issues);
    QWidget* attentionCard(const ToolIssue& issue);
    bool m_attentionOpen = false;
    PermissionWatching m_watching;
};

} // namespace vantrel
