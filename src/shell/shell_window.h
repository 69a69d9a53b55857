#pragma once

// The main window's content: the sidebar beside the page shown (or the
// search results while a search is showing), the back and forward history,
// the last page across launches and the welcome tour.

#include "shell/pages/welcome_view.h"
#include "shell/search_results_page.h"
#include "shell/shell_environment.h"
#include "shell/tool_search.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QSplitter;
class QStackedWidget;

namespace vantrel {

class PageHost;
class SearchResultsPage;
class ShellSidebar;
class WelcomeSheet;

class ShellWindow : public QWidget {
    Q_OBJECT
public:
    // `environment` carries the stores and services; the window sets its own
    // shell state, open-page and show-welcome actions in the copy it hands down.
    explicit ShellWindow(ShellEnvironment environment, QWidget* parent = nullptr);
    ~ShellWindow() override;

    ShellState& shell() const { return *m_shell; }
    const SidebarItem& current() const { return m_current; }
    // The main window's open operation.
    void open(const SidebarItem& item);
    void goBack();
    void goForward();
    bool canGoBack() const { return !m_back.empty(); }
    bool canGoForward() const { return !m_forward.empty(); }

    std::vector<SearchResult> searchResults() const;
    void openHighlighted();
    void presentWelcome();
    WelcomeSheet* welcomeSheet() const { return m_welcome; }

    ShellSidebar* sidebar() const { return m_sidebar; }
    PageHost* pageHost() const { return m_host; }
    SearchResultsPage* searchPage() const { return m_search; }
    // The title the window shows.
    QString navigationTitle() const;
    const ShellEnvironment& environment() const { return m_env; }

Q_SIGNALS:
    void titleChanged(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPage(const SidebarItem& item, bool store);
    void markSeenIfNew(const SidebarItem& item);
    void restore();
    void updateDetail();
    void takeRequest();

    ShellEnvironment m_env;
    std::unique_ptr<ShellState> m_shell;
    SidebarItem m_current = SidebarItem::overview();
    std::vector<SidebarItem> m_back;
    std::vector<SidebarItem> m_forward;
    bool m_restored = false;
    ShellSidebar* m_sidebar;
    QStackedWidget* m_detail;
    PageHost* m_host;
    QPointer<SearchResultsPage> m_search;
    QPointer<WelcomeSheet> m_welcome;
};

} // namespace vantrel
