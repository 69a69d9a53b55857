#pragma once

// Turns the page shown into its view: the app's own pages, tool pages and
// Disk Cleanup sections, each with its navigation title.

#include "shell/shell_environment.h"

#include <QWidget>

class QVBoxLayout;

namespace vantrel {

class PageHost : public QWidget {
    Q_OBJECT
public:
    explicit PageHost(const ShellEnvironment& environment, QWidget* parent = nullptr);

    void show(const SidebarItem& item);
    const std::optional<SidebarItem>& item() const { return m_item; }
    QWidget* page() const { return m_page; }
    QString title() const { return m_item ? titleFor(*m_item) : QString(); }

    // The navigation title of a page.
    static QString titleFor(const SidebarItem& item);
    // Items that show the same page view in the same place share a key.
    static QString placeOf(const SidebarItem& item);
    // Makes the page view for an item.
    static QWidget* makePage(const SidebarItem& item, const ShellEnvironment& environment);

private:
    ShellEnvironment m_env;
    std::optional<SidebarItem> m_item;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace vantrel
