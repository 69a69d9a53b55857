#pragma once

// The frame of every tool page: header with tile, title, status, the page's
// actions and the on/off switch; remembered tabs; notices; content; and a
// footer with a privacy note and "Reset to Defaults…".

#include "kit/catalog/tool_id.h"
#include "kit/ui/page_tab_memory.h"
#include "kit/ui/view_environment.h"
#include "kit/ui/widgets.h"

#include <QMessageBox>
#include <QScrollArea>

class QButtonGroup;
class QHBoxLayout;
class QMessageBox;
class QVBoxLayout;

namespace vantrel {

class NoticeStack;
class PageCard;
class SettingsColumn;
class ToolTitle;
class AdaptiveGridLayout;

class ToolHeader : public QWidget {
    Q_OBJECT
public:
    ToolHeader(ToolID tool, const std::optional<QString>& status, const std::optional<Binding<bool>>& isOn,
               QWidget* hero, QWidget* actions, const ViewEnvironment& environment, QWidget* parent = nullptr);

    QString statusText() const;
    // A page whose status follows its own store sets it again on each change.
    void setStatus(const QString& status);
    TextLabel* statusLabel() const { return m_status; }
    ToggleSwitch* onSwitch() const { return m_switch; }
    ToolTitle* title() const { return m_title; }
    QWidget* leadingView() const { return m_leading; }
    void refresh();

private:
    ToolID m_tool;
    std::optional<QString> m_fixedStatus;
    std::optional<ToolStatusAccess> m_directory;
    QWidget* m_leading;
    ToolTitle* m_title;
    TextLabel* m_status;
    ToggleSwitch* m_switch = nullptr;
};

class ToolFooter : public QWidget {
    Q_OBJECT
public:
    struct Reset {
        QString message;
        std::function<bool()> isDisabled;
        std::function<void()> action;
        QPointer<QObject> source; // re-reads isDisabled on its changed()
    };

    ToolFooter(const std::optional<QString>& text, const std::optional<Reset>& reset, QWidget* parent = nullptr);

    KitButton* resetButton() const { return m_resetButton; }
    bool isConfirming() const { return m_confirming; }
    // The open confirmation dialog, while it is shown.
    QMessageBox* confirmation() const { return m_dialog; }
    void refresh();

private:
    void confirm();

    std::optional<Reset> m_reset;
    KitButton* m_resetButton = nullptr;
    bool m_confirming = false;
    QPointer<QMessageBox> m_dialog;
};

// The segmented picker of a page's tabs, labelled "Show".
class PageTabPicker : public QWidget {
    Q_OBJECT
public:
    PageTabPicker(const PageTabs& tabs, const Binding<PageTabID>& selection, QWidget* parent = nullptr);
    QAbstractButton* segment(PageTabID tab) const;
    QStringList segmentTitles() const;
    void refresh();

private:
    Binding<PageTabID> m_selection;
    std::vector<std::pair<PageTabID, QAbstractButton*>> m_segments;
};

class ToolPage : public QScrollArea {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> status;
        std::optional<Binding<bool>> isOn;
        std::optional<QString> footer;
        std::optional<ToolFooter::Reset> reset;
        QWidget* hero = nullptr;
        std::optional<PageTabs> tabs;
        QWidget* actions = nullptr;
    };

    ToolPage(ToolID tool, Options options, const ViewEnvironment& environment, QWidget* parent = nullptr);

    // The page's notices (each shown while its condition holds).
    void addNotice(QWidget* notice);
    // Content shown whatever the tab.
    void addContent(QWidget* content);
    // One tab's part of the content: shown only when the page has no tabs or
    // shows that tab. `use` content is a column; settings and shortcuts go in
    // the settings column.
    void addTab(PageTabID tab, QWidget* content);

    std::optional<PageTabID> currentTab() const;
    ToolID tool() const { return m_tool; }

    ToolHeader* header() const { return m_header; }
    PageTabPicker* tabPicker() const { return m_picker; }
    NoticeStack* notices() const { return m_notices; }
    ToolFooter* footer() const { return m_footer; }
    QWidget* footerRow() const { return m_footerRow; }
    QWidget* column() const { return m_column; }
    void refresh();

private:
    ToolID m_tool;
    Options m_options;
    ViewEnvironment m_env;
    QWidget* m_column;
    QVBoxLayout* m_layout;
    QVBoxLayout* m_contentLayout;
    ToolHeader* m_header;
    PageTabPicker* m_picker = nullptr;
    NoticeStack* m_notices;
    ToolFooter* m_footer = nullptr;
    QWidget* m_footerRow = nullptr;
    std::vector<std::pair<PageTabID, QWidget*>> m_tabs;
    std::optional<PageTabID> m_fallbackTab; // without a tab memory
};

// Cards of at least 420 points, 20 apart, rows 24 apart, tops aligned.
class ToolGrid : public QWidget {
    Q_OBJECT
public:
    explicit ToolGrid(QWidget* parent = nullptr);
    void addWidget(QWidget* widget);
    int columnsForWidth(int width) const;

private:
    AdaptiveGridLayout* m_grid;
};

} // namespace vantrel
