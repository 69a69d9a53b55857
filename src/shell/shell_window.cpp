#include "shell/shell_window.h"

#include "kit/catalog/release_note.h"
#include "model/navigation/app_navigator.h"
#include "model/settings/app_settings_store.h"
#include "kit/base/clock.h"
#include "platform/core/user_defaults.h"
#include "shell/page_host.h"
#include "shell/pages/welcome_view.h"
#include "shell/search_results_page.h"
#include "model/directory/tool_reader.h"
#include "shell/shell_sidebar.h"
#include "shell/shell_state.h"

#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

ShellWindow::ShellWindow(ShellEnvironment environment, QWidget* parent)
    : QWidget(parent), m_env(std::move(environment)) {
    setObjectName(QStringLiteral("shellWindow"));
    Q_ASSERT(m_env.directory);
    static MemoryUserDefaults scratch; // only when no defaults are handed in
    UserDefaults& defaults = m_env.defaults ? *m_env.defaults : (m_env.shell ? m_env.shell->defaults() : scratch);
    m_shell = std::make_unique<ShellState>(defaults);
    m_env.shell = m_shell.get();
    QPointer<ShellWindow> self(this);
    m_env.openPage = [self](const SidebarItem& item) {
        if (self) self->open(item);
    };
    m_env.showWelcome = [self] {
        if (self) self->presentWelcome();
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    m_sidebar = new ShellSidebar(m_env, [self] { return self ? sidebarMark(self->m_current) : SidebarItem::overview(); },
                                 [self] { return self ? int(self->searchResults().size()) : 0; },
                                 [self] {
                                     if (self) self->openHighlighted();
                                 });
    m_sidebar->setMinimumWidth(220);
    m_sidebar->setMaximumWidth(300);
    m_detail = new QStackedWidget;
    m_host = new PageHost(m_env);
    m_detail->addWidget(m_host);
    split->addWidget(m_sidebar);
    split->addWidget(m_detail);
    split->setStretchFactor(1, 1);
    split->setSizes({242, 800});
    layout->addWidget(split);

    connect(m_shell.get(), &ShellState::changed, this, [this] { updateDetail(); });
    for (auto key : {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::CTRL | Qt::Key_F)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            m_sidebar->show();
            m_sidebar->searchField()->field()->setFocus();
        });
    }
    restore();
    if (m_env.navigator) {
        connect(m_env.navigator, &AppNavigator::requestChanged, this, [this] { takeRequest(); });
        takeRequest();
    }
}

ShellWindow::~ShellWindow() = default;

void ShellWindow::takeRequest() {
    if (!m_env.navigator || !m_env.navigator->request()) return;
    if (std::optional<SidebarItem> item = m_env.navigator->takeRequest()) open(*item);
}

std::vector<SearchResult> ShellWindow::searchResults() const {
    std::vector<ToolID> tools;
    std::vector<ToolID> parts;
    for (ToolID tool : m_env.directory->visibleTools()) {
        if (vantrel::parent(tool)) parts.push_back(tool);
        else tools.push_back(tool);
    }
    return SearchResult::results(m_shell->query(), tools, parts);
}

void ShellWindow::openHighlighted() {
    const std::vector<SearchResult> results = searchResults();
    const int i = m_shell->highlighted();
    if (i >= 0 && i < int(results.size())) open(results[std::size_t(i)].item());
}

void ShellWindow::open(const SidebarItem& requested) {
    SidebarItem item = requested;
    if (auto tool = item.toolID(); tool && isUnreleased(*tool)) item = SidebarItem::overview();
    if (auto section = item.section()) {
        if (*section == DiskCleanupSection::home) item = SidebarItem::tool(ToolID::diskCleanup);
        else if (*section == DiskCleanupSection::shrink) item = SidebarItem::tool(ToolID::fileConverter);
    }
    if (m_shell->isSearching()) m_shell->setQuery(QString());
    if (item == m_current) {
        updateDetail();
        return;
    }
    m_back.push_back(m_current);
    m_forward.clear();
    showPage(item, true);
}

void ShellWindow::goBack() {
    if (m_back.empty()) return;
    m_forward.push_back(m_current);
    const SidebarItem item = m_back.back();
    m_back.pop_back();
    showPage(item, true);
}

void ShellWindow::goForward() {
    if (m_forward.empty()) return;
    m_back.push_back(m_current);
    const SidebarItem item = m_forward.back();
    m_forward.pop_back();
    showPage(item, true);
}

void ShellWindow::showPage(const SidebarItem& item, bool store) {
    m_current = item;
    if (store) {
        markSeenIfNew(item);
        m_shell->storeLastPage(item);
    }
    if (auto tool = categoryToolOf(item)) m_shell->setExpanded(info(*tool).category);
    m_host->show(item);
    updateDetail();
    m_sidebar->scheduleRefresh();
}

// A tool announced as new stops counting as new once its page was opened.
void ShellWindow::markSeenIfNew(const SidebarItem& item) {
    const std::optional<ToolID> tool = item.toolID();
    if (!tool || !m_env.appSettings || !m_env.clock) return;
    AppSettings settings = m_env.appSettings->settings();
    if (settings.seenNewTools.count(*tool) || !ReleaseNote::recentNewTools(m_env.clock->now()).count(*tool)) return;
    settings.seenNewTools.insert(*tool);
    m_env.appSettings->setSettings(settings);
}

void ShellWindow::restore() {
    std::optional<SidebarItem> stored = m_shell->storedLastPage();
    SidebarItem item = stored.value_or(SidebarItem::overview());
    if (auto tool = item.toolID(); tool && !m_env.directory->isAvailable(*tool)) item = SidebarItem::overview();
    showPage(item, false);
}

void ShellWindow::updateDetail() {
    if (m_shell->isSearching()) {
        if (!m_search) {
            QPointer<ShellWindow> self(this);
            m_search = new SearchResultsPage(m_env, [self] { return self ? self->searchResults() : std::vector<SearchResult>{}; });
            m_detail->addWidget(m_search);
        }
        m_detail->setCurrentWidget(m_search);
    } else {
        m_detail->setCurrentWidget(m_host);
        if (m_search) {
            m_detail->removeWidget(m_search);
            m_search->deleteLater();
            m_search = nullptr;
        }
    }
    const QString title = navigationTitle();
    setWindowTitle(title);
    Q_EMIT titleChanged(title);
}

QString ShellWindow::navigationTitle() const {
    return m_shell->isSearching() ? QStringLiteral("Search") : PageHost::titleFor(m_current);
}

void ShellWindow::presentWelcome() {
    if (m_welcome) return;
    auto* sheet = new WelcomeSheet(m_env, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_welcome = sheet;
    sheet->open();
}

void ShellWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_env.appSettings && !m_env.appSettings->settings().welcomeShown) presentWelcome();
}

} // namespace vantrel
