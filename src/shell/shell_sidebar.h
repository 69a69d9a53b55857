#pragma once

// The main window's left column: the tool search field, the overview, All
// Tools, the favourites, the categories with their tools, and Settings.

#include "shell/shell_environment.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

class QVBoxLayout;

namespace vantrel {

class AttentionDot;
class SymbolView;
class TextLabel;

class SidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    SidebarRow(const QString& title, const QString& symbol, bool isSelected, bool isNested,
               std::function<void()> action, const std::optional<QString>& dot, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    bool isNested() const { return m_nested; }
    AttentionDot* dot() const { return m_dot; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_selected;
    bool m_nested;
    bool m_hovered = false;
    AttentionDot* m_dot = nullptr;
};

// A category header: title, a dot while closed and a tool needs attention, and the chevron.
class SidebarCategoryHeader : public QAbstractButton {
    Q_OBJECT
public:
    SidebarCategoryHeader(ToolCategory category, bool isOpen, const std::optional<QString>& dot,
                          QWidget* parent = nullptr);
    bool isOpen() const { return m_open; }
    AttentionDot* dot() const { return m_dot; }
    QSize sizeHint() const override { return {200, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_open;
    bool m_hovered = false;
    AttentionDot* m_dot = nullptr;
};

// The search field: arrows move the highlight, Return opens it, Escape clears.
class SidebarSearchField : public QWidget {
    Q_OBJECT
public:
    SidebarSearchField(ShellState& shell, std::function<int()> resultCount, std::function<void()> openHighlighted,
                       QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    QAbstractButton* clearButton() const { return m_clear; }
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateClearIcon();

    ShellState& m_shell;
    std::function<int()> m_resultCount;
    std::function<void()> m_openHighlighted;
    QLineEdit* m_field;
    QAbstractButton* m_clear;
};

class ShellSidebar : public QWidget {
    Q_OBJECT
public:
    ShellSidebar(const ShellEnvironment& environment, std::function<SidebarItem()> current,
                 std::function<int()> resultCount, std::function<void()> openHighlighted, QWidget* parent = nullptr);

    SidebarSearchField* searchField() const { return m_search; }
    SidebarRow* settingsRow() const { return m_settings; }
    // Re-reads everything (the window calls it when the page changes).
    void refresh();
    void scheduleRefresh();
    // How long the rows of an opened category fade in, in milliseconds; 0 with reduce motion.
    int fadeDuration() const;

private:
    void toggle(ToolCategory category);
    // The category whose rows fade in on the next refresh.
    std::optional<ToolCategory> m_fadeIn;

    ShellEnvironment m_env;
    std::function<SidebarItem()> m_current;
    SidebarSearchField* m_search;
    QWidget* m_listHolder;
    QVBoxLayout* m_listLayout;
    QWidget* m_list = nullptr;
    QWidget* m_settingsHolder;
    SidebarRow* m_settings = nullptr;
    bool m_pending = false;
};

} // namespace vantrel
