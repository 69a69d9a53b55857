#include "shell/pages/overview_page.h"

#include "model/permissions/permission_center.h"
#include "model/settings/app_settings_store.h"
#include "kit/ui/adaptive_grid.h"
#include "kit/ui/flow_layout.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/tiles.h"
#include "kit/ui/tool_cards.h"
#include "model/directory/tool_reader.h"
#include "shell/shell_model.h"
#include "shell/shell_state.h"

#include <QPainterPath>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

void PermissionWatching::start() {
    if (m_watching || !m_center) return;
    m_watching = true;
    m_center->watch();
}

void PermissionWatching::stop() {
    if (!m_watching || !m_center) return;
    m_watching = false;
    m_center->unwatch();
}

// ------------------------------------------------------------------ explore

ExploreCategoryRow::ExploreCategoryRow(ToolCategory category, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_category(category) {
    setText(title(category));
    setObjectName(QStringLiteral("explore.") + rawValue(category));
    setAccessibleName(title(category) + QStringLiteral(" tools"));
    setCursor(Qt::PointingHandCursor);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(12);
    row->addWidget(new TintedIcon(symbol(category), categoryColor(category), 30));
    m_title = new TextLabel(title(category), TextStyle::body);
    m_title->setTextStyle(TextStyle::body, QFont::DemiBold);
    row->addWidget(m_title, 1);
    auto* chevron = new SymbolView(QStringLiteral("chevron.right"), 10);
    chevron->setTone(Tone::tertiary);
    chevron->setFixedSize(12, 12);
    row->addWidget(chevron);
    v->addLayout(row);
    v->addWidget(insetDivider(0));
    for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void ExploreCategoryRow::updateTitle() {
    if (m_hovered) m_title->setColor(brand::accentText());
    else m_title->setTone(Tone::primary);
}
void ExploreCategoryRow::enterEvent(QEnterEvent*) { m_hovered = true; updateTitle(); }
void ExploreCategoryRow::leaveEvent(QEvent*) { m_hovered = false; updateTitle(); }

QWidget* makeExploreCategories(const ShellEnvironment& env) {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("exploreCategories"));
    auto* grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(22);
    grid->setVerticalSpacing(0);
    int i = 0;
    for (ToolCategory category : listedCategories(*env.directory)) {
        auto* row = new ExploreCategoryRow(category, [env, category] {
            env.shell->setAllToolsAnchor(category);
            env.open(SidebarItem::allTools());
        });
        grid->addWidget(row, i / 2, i % 2);
        ++i;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return list;
}

// ------------------------------------------------------------------ quick actions

namespace {

class QuickActionCardView : public QAbstractButton {
public:
    QuickActionCardView(const QuickActionCard& card, QWidget* parent = nullptr) : QAbstractButton(parent) {
        setText(card.title);
        setObjectName(QStringLiteral("quickAction.") + card.title);
        setAccessibleName(card.title + QStringLiteral(", ") + card.detail);
        setMinimumHeight(88);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(14, 14, 14, 14);
        v->setSpacing(8);
        auto* icon = new SymbolView(card.symbol, 20);
        icon->setColor(brand::accentText());
        icon->setFixedSize(24, 24);
        v->addWidget(icon);
        auto* title = new TextLabel(card.title, TextStyle::body);
        title->setTextStyle(TextStyle::body, QFont::DemiBold);
        title->setMaximumLines(2);
        auto* detail = new TextLabel(card.detail, TextStyle::subheadline, Tone::secondary);
        detail->setOneLine(Qt::ElideRight);
        v->addWidget(title);
        v->addWidget(detail);
        v->addStretch(1);
        for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        CardSurface{m_hovered, false}.paint(p, rect(), colorScheme(this));
    }
    void enterEvent(QEnterEvent*) override { m_hovered = true; update(); }
    void leaveEvent(QEvent*) override { m_hovered = false; update(); }

private:
    bool m_hovered = false;
};

} // namespace

QuickActionsRow::QuickActionsRow(const ShellEnvironment& environment, QWidget* parent)
    : QWidget(parent), m_env(environment) {
    setObjectName(QStringLiteral("quickActions"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    int column = 0;
    for (const QuickActionCard& card : quickActionCards(*m_env.directory, m_env.quick)) {
        auto* view = new QuickActionCardView(card, this);
        const int kind = int(card.kind);
        connect(view, &QAbstractButton::clicked, this, [this, kind] { press(kind); });
        if (card.kind == QuickActionCard::Kind::keepAwake) m_keepAwakeCard = view;
        grid->addWidget(view, 0, column++);
    }
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
}

void QuickActionsRow::press(int kind) {
    const QuickActionServices& s = m_env.quick;
    auto run = [](const std::function<void()>& f) {
        if (f) f();
    };
    switch (QuickActionCard::Kind(kind)) {
    case QuickActionCard::Kind::capture: run(s.captureArea); break;
    case QuickActionCard::Kind::copyText:
        if (s.textFromScreenIsOn && s.textFromScreenIsOn()) run(s.copyScreenText);
        else m_env.open(SidebarItem::tool(ToolID::textFromScreen));
        break;
    case QuickActionCard::Kind::pickColour:
        if (s.colorPickerIsOn && s.colorPickerIsOn()) run(s.pickColour);
        else m_env.open(SidebarItem::tool(ToolID::colorPicker));
        break;
    case QuickActionCard::Kind::turnOffKeepAwake: run(s.turnOffKeepAwake); break;
    case QuickActionCard::Kind::keepAwake: {
        if (m_durations) return;
        auto* popup = new QFrame(this, Qt::Popup);
        popup->setObjectName(QStringLiteral("keepAwakeDurations"));
        popup->setAttribute(Qt::WA_DeleteOnClose);
        auto* v = new QVBoxLayout(popup);
        v->setContentsMargins(8, 8, 8, 8);
        v->setSpacing(2);
        auto* caption = new TextLabel(QStringLiteral("Keep awake for"), TextStyle::subheadline, Tone::secondary);
        caption->setContentsMargins(8, 0, 8, 2);
        v->addWidget(caption);
        for (std::optional<int> minutes : keepAwakeDurations()) {
            auto* row = actionButton(keepAwakeDurationTitle(minutes), int(ButtonStyle::borderless),
                                     [this, minutes] { chooseDuration(minutes); }, popup);
            row->setMinimumWidth(180);
            row->setFixedHeight(26);
            v->addWidget(row);
        }
        m_durations = popup;
        connect(popup, &QObject::destroyed, this, [this] { m_durations = nullptr; });
        if (m_keepAwakeCard) popup->move(m_keepAwakeCard->mapToGlobal(QPoint(0, m_keepAwakeCard->height())));
        popup->show();
        break;
    }
    }
}

void QuickActionsRow::chooseDuration(std::optional<int> minutes) {
    if (m_durations) {
        QWidget* popup = m_durations;
        m_durations = nullptr;
        popup->close();
    }
    if (m_env.quick.keepAwakeFor) m_env.quick.keepAwakeFor(minutes);
}

// ------------------------------------------------------------------ page

AppOverviewView::AppOverviewView(const ShellEnvironment& environment, QWidget* parent)
    : ShellPage(environment, Frame::scrolling, 28, parent), m_watching(environment.permissions) {
    setObjectName(QStringLiteral("page.overview"));
    watch(m_env.directory);
    watch(m_env.appSettings);
    watch(m_env.permissions);
    watch(m_env.quick.source);
    rebuild();
}

void AppOverviewView::showEvent(QShowEvent* event) {
    ShellPage::showEvent(event);
    m_watching.start();
}

void AppOverviewView::hideEvent(QHideEvent* event) {
    ShellPage::hideEvent(event);
    m_watching.stop();
}

void AppOverviewView::build(QVBoxLayout* column) {
    column->addWidget(new PageHeader(QStringLiteral("Your toolbox"),
                                     QStringLiteral("Make everyday tasks on your Mac a little easier.")));
    const std::vector<ToolIssue> issues = m_env.directory->allIssues();
    if (issues.empty()) m_attentionOpen = false; // the section went away
    else column->addWidget(attentionSection(issues));

    if (quickActionCardCount(*m_env.directory) >= 2)
        column->addWidget(new ShellSection(QStringLiteral("Quick actions"), new QuickActionsRow(m_env)));

    const std::vector<ToolID> favourites =
        m_env.appSettings ? listedFavourites(*m_env.directory, *m_env.appSettings) : std::vector<ToolID>{};
    QWidget* favouritesContent = nullptr;
    auto env = m_env;
    if (favourites.empty())
        favouritesContent = new EmptyStateRow(QStringLiteral("Star a tool to keep it here."), QStringLiteral("Browse tools"),
                                              [env] { env.open(SidebarItem::allTools()); });
    else favouritesContent = new ToolCardGrid(favourites, m_env.kit());
    column->addWidget(new ShellSection(QStringLiteral("Favourites"), favouritesContent, QStringLiteral("View all"),
                                       [env] { env.open(SidebarItem::favourites()); }));
    column->addWidget(new ShellSection(QStringLiteral("Explore tools"), makeExploreCategories(m_env),
                                       QStringLiteral("Browse all"), [env] { env.open(SidebarItem::allTools()); }));
}

namespace {
// The header row of a long attention list, on the card surface.
class AttentionHeader : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override { return {300, 40}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        CardSurface{}.paint(p, rect(), colorScheme(this));
    }
};
} // namespace

QWidget* AppOverviewView::attentionSection(const std::vector<ToolIssue>& issues) {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("attention"));
    auto* v = new QVBoxLayout(section);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    const bool collapsible = issues.size() >= 3;
    if (collapsible) {
        auto* header = new AttentionHeader(section);
        header->setObjectName(QStringLiteral("attentionHeader"));
        header->setMinimumHeight(40);
        header->setAccessibleDescription(m_attentionOpen ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(8);
        auto* warn = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 14);
        warn->setColor(brand::warning());
        warn->setFixedSize(16, 16);
        auto* text = new TextLabel(attentionHeaderText(attentionToolCount(issues)), TextStyle::body);
        text->setTextStyle(TextStyle::body, QFont::DemiBold);
        auto* action = new TextLabel(m_attentionOpen ? QStringLiteral("Hide") : QStringLiteral("Review"));
        action->setColor(brand::accentText());
        auto* chevron = new ChevronView(m_attentionOpen, 10, Tone::tertiary);
        row->addWidget(warn);
        row->addWidget(text, 1);
        row->addWidget(action);
        row->addWidget(chevron);
        for (QWidget* w : header->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(header, &QAbstractButton::clicked, this, [this] {
            m_attentionOpen = !m_attentionOpen;
            scheduleRebuild();
        });
        v->addWidget(header);
    }
    if (!collapsible || m_attentionOpen) {
        auto* grid = new QWidget(section);
        auto* layout = new AdaptiveGridLayout(300, 10, 10, grid);
        for (const ToolIssue& issue : issues) layout->addWidget(attentionCard(issue));
        v->addWidget(grid);
    }
    return section;
}

namespace {
class AttentionCardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.fillPath(roundedRectPath(r, 10), QColor(255, 149, 0, 26));
        p.setPen(QPen(QColor(255, 149, 0, 89), 1));
        p.drawPath(roundedRectPath(r, 10));
    }
};
} // namespace

QWidget* AppOverviewView::attentionCard(const ToolIssue& issue) {
    auto* card = new AttentionCardFrame;
    card->setObjectName(QStringLiteral("attentionCard.") + issue.id());
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new ToolTile(issue.tool, 34), 0, Qt::AlignTop);
    auto* v = new QVBoxLayout;
    v->setSpacing(6);
    auto* name = new TextLabel(info(issue.tool).name, TextStyle::body);
    name->setTextStyle(TextStyle::body, QFont::Medium);
    auto* text = new TextLabel(issue.text, TextStyle::callout, Tone::secondary);
    text->setWraps(true);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(name);
    texts->addWidget(text);
    v->addLayout(texts);
    auto* buttonHolder = new QWidget;
    auto* buttons = new FlowLayout(8, false, buttonHolder);
    const std::optional<AppPermission> p = issue.kind.permissionValue();
    std::optional<PermissionState> state;
    if (p && m_env.permissions) {
        const auto& states = m_env.permissions->states();
        auto it = states.find(*p);
        if (it != states.end()) state = it->second;
    }
    const ShellEnvironment env = m_env;
    for (IssueAction action : issueActions(issue, state)) {
        std::function<void()> run;
        switch (action) {
        case IssueAction::reviewShortcuts: run = [env] { env.open(SidebarItem::shortcuts()); }; break;
        case IssueAction::installHelper:
        case IssueAction::allow:
            run = [env, p] {
                if (env.permissions && p) env.permissions->request(*p);
            };
            break;
        case IssueAction::openSystemSettings:
            run = [env, p] {
                if (env.permissions && p) env.permissions->openSettings(*p);
            };
            break;
        case IssueAction::quitAndReopen:
            run = [env, card] {
                if (!env.reopen()) env.dialogs.tell(card, QStringLiteral("That didn't work"), QString::fromUtf8(kReopenFailedText));
            };
            break;
        }
        KitButton* button = actionButton(issueActionTitle(action), int(ButtonStyle::standard), run);
        button->setSmall(true);
        if (action == IssueAction::quitAndReopen && p) button->setToolTip(relaunchHelp(*p));
        buttons->addWidget(button);
    }
    const ToolID tool = issue.tool;
    KitButton* link = actionButton(QStringLiteral("Open ") + info(tool).name, int(ButtonStyle::link),
                                   [env, tool] { env.open(SidebarItem::tool(tool)); });
    link->setSmall(true);
    buttons->addWidget(link);
    v->addWidget(buttonHolder);
    row->addLayout(v, 1);
    return card;
}

} // namespace vantrel
