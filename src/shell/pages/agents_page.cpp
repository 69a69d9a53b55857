#include "shell/pages/agents_page.h"

#include "automation/consent/agent_access_store.h"
#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/base/relative_date.h"
#include "kit/ui/adaptive_grid.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/settings_rows.h"
#include "shell/pages/page_model.h"
#include "model/directory/tool_reader.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QThreadPool>
#include <QVBoxLayout>

namespace vantrel {

namespace {
const QString kInstalledText =
    QStringLiteral("Installed in ~/.local/bin. If Terminal can't find vantrel, add ~/.local/bin to your PATH.");
}

const std::vector<std::pair<QString, QString>>& AgentsPage::examples() {
    static const std::vector<std::pair<QString, QString>> list{
        {QStringLiteral("vantrel status"), QStringLiteral("every tool, and what needs you")},
        {QStringLiteral("vantrel actions timer"), QStringLiteral("what it can do")},
        {QStringLiteral("vantrel run timer.pomodoro"), QStringLiteral("start a Pomodoro")},
        {QStringLiteral("vantrel run ai_usage days=30"), QStringLiteral("limits and cost")},
        {QStringLiteral("vantrel mcp install --client all"), QStringLiteral("connect every agent")}};
    return list;
}

AgentsPage::AgentsPage(const ShellEnvironment& environment, QWidget* parent)
    : ShellPage(environment, Frame::settings, 24, parent) {
    setObjectName(QStringLiteral("page.agents"));
    watch(m_env.agents.access);
    watch(m_env.agents.logSource);
    watch(m_env.directory);
    rebuild();
}

void AgentsPage::connectClient(MCPInstaller::Client client) {
    if (m_installing || !m_env.agents.installMCP) return;
    m_installing = client;
    scheduleRebuild();
    auto install = m_env.agents.installMCP;
    const QString home = m_env.agents.home;
    MainLoop* loop = m_env.loop;
    std::weak_ptr<bool> alive = m_alive;
    QPointer<AgentsPage> self(this);
    auto finish = [self, alive, client](const MCPInstaller::Outcome& outcome) {
        if (alive.expired() || !self) return;
        self->m_results[client] = agentOutcomeText(outcome);
        self->m_installing.reset();
        self->scheduleRebuild();
    };
    auto work = [install, home, client, loop, finish] {
        const MCPInstaller::Outcome outcome = install(client, home);
        if (loop) loop->post([finish, outcome] { finish(outcome); });
        else QMetaObject::invokeMethod(QCoreApplication::instance(), [finish, outcome] { finish(outcome); }, Qt::QueuedConnection);
    };
    // The install posts to the main loop, which may go before the job ends: the gate waits for it.
    auto guarded = m_gate.guard(work);
    if (m_env.agents.runInBackground) m_env.agents.runInBackground(guarded);
    else QThreadPool::globalInstance()->start(guarded);
}

void AgentsPage::installCommand() {
    const std::optional<QString> error = m_env.agents.installCommand ? m_env.agents.installCommand()
                                                                     : std::optional<QString>(QStringLiteral("It wasn't installed."));
    m_commandMessage = error ? *error : kInstalledText;
    scheduleRebuild();
}

void AgentsPage::build(QVBoxLayout* column) {
    column->addWidget(settingsHeaderCard(
        QStringLiteral("sparkles"), QColor(125, 76, 219), QStringLiteral("AI Agents & Automation"),
        QStringLiteral("Let Claude Code, Codex, Cursor and your scripts use Vantrel: see what every tool is doing, start a "
                       "timer, switch the sound, arrange windows and more. Nothing they can do is on until you turn it on here.")));
    if (m_env.agents.usageBlock)
        if (QWidget* usage = m_env.agents.usageBlock()) column->addWidget(usage);
    auto* grid = new QWidget;
    auto* layout = new AdaptiveGridLayout(420, 20, 24, grid);
    for (QWidget* block : {connectBlock(), consentBlock(), terminalBlock(), logBlock()}) layout->addWidget(block);
    column->addWidget(grid);
}

QWidget* AgentsPage::connectBlock() {
    auto* block = new SettingsBlock(QStringLiteral("Connect Your Agents"));
    std::vector<QWidget*> rows;
    for (MCPInstaller::Client client : MCPInstaller::allClients()) {
        auto it = m_results.find(client);
        const QString detail = it != m_results.end() ? it->second : agentClientDescription(client);
        auto* button = actionButton(m_installing == client ? QStringLiteral("Connecting…") : QStringLiteral("Connect"),
                                    int(ButtonStyle::standard), [this, client] { connectClient(client); });
        button->setEnabled(!m_installing.has_value());
        button->setObjectName(QStringLiteral("connect.") + MCPInstaller::displayName(client));
        auto* row = new SettingsRow(MCPInstaller::displayName(client), detail, false, std::nullopt, button);
        rows.push_back(row);
    }
    addRowsWithDividers(block, rows);
    return block;
}

QWidget* AgentsPage::consentBlock() {
    auto* block = new SettingsBlock(QStringLiteral("What Agents May Do"));
    AgentAccessStore* store = m_env.agents.access;
    auto field = [store](bool AgentAccessSettings::*member) {
        return Binding<bool>{[store, member] { return store && store->settings().*member; },
                             [store, member](bool on) {
                                 if (!store) return;
                                 AgentAccessSettings next = store->settings();
                                 next.*member = on;
                                 store->setSettings(next);
                             },
                             store};
    };
    auto* check = new SymbolView(QStringLiteral("checkmark"), 14);
    check->setTone(Tone::secondary);
    check->setFixedSize(16, 16);
    std::vector<QWidget*> rows;
    rows.push_back(new SettingsRow(QStringLiteral("Read what Vantrel knows"),
                                   QStringLiteral("Every tool's state, AI usage, sound and battery. Always allowed."), false,
                                   std::nullopt, check));
    rows.push_back(new SettingsToggleRow(AgentAccessSettings::allowsActionsTitle(), QStringLiteral("Anything in the Command Bar."),
                                         field(&AgentAccessSettings::allowsActions),
                                         QStringLiteral("Timers, Keep Awake, sound devices, window layouts, and links like vantrel://windows.")));
    rows.push_back(new SettingsToggleRow(AgentAccessSettings::allowsDestructiveTitle(),
                                         QStringLiteral("Each shows a preview first and waits to be confirmed."),
                                         field(&AgentAccessSettings::allowsDestructive),
                                         QStringLiteral("Moving Disk Cleanup's basket to the Trash, or quitting an app.")));
    rows.push_back(new SettingsToggleRow(AgentAccessSettings::sharesClipboardTitle(),
                                         QStringLiteral("Your recent copies and snippets, by their text."),
                                         field(&AgentAccessSettings::sharesClipboard),
                                         QStringLiteral("Off keeps that text from agents.")));
    const ShellEnvironment env = m_env;
    auto* open = actionButton(QStringLiteral("Open Battery Care"), int(ButtonStyle::standard),
                              [env] { env.open(SidebarItem::tool(ToolID::batteryCare)); });
    open->setEnabled(!isUnreleased(ToolID::batteryCare) && m_env.directory->hasBattery());
    rows.push_back(new SettingsRow(QStringLiteral("Battery actions"),
                                   QStringLiteral("Keep awake, top up and the charge limit have their own switches in Battery Care."),
                                   false, std::nullopt, open));
    addRowsWithDividers(block, rows);
    return block;
}

QWidget* AgentsPage::terminalBlock() {
    auto* block = new SettingsBlock(QStringLiteral("From Terminal and Scripts"));
    const bool installed = m_env.agents.commandIsInstalled && m_env.agents.commandIsInstalled();
    QWidget* control = nullptr;
    if (installed) {
        auto* check = new SymbolView(QStringLiteral("checkmark.circle.fill"), 16);
        check->setColor(brand::success());
        check->setFixedSize(18, 18);
        check->setObjectName(QStringLiteral("commandInstalled"));
        control = check;
    } else {
        control = actionButton(QStringLiteral("Install"), int(ButtonStyle::standard), [this] { installCommand(); });
    }
    const QString detail = m_commandMessage ? *m_commandMessage
                                            : (installed ? kInstalledText : QStringLiteral("Puts vantrel in ~/.local/bin. No password needed."));
    block->addRow(new SettingsRow(QStringLiteral("The vantrel command"), detail, false, std::nullopt, control));
    block->addRow(insetDivider());
    auto* list = new QWidget;
    auto* v = new QVBoxLayout(list);
    v->setContentsMargins(14, 10, 14, 10);
    v->setSpacing(6);
    const auto copy = m_env.agents.copyText;
    for (const auto& [command, description] : examples()) {
        auto* row = new QHBoxLayout;
        auto* cmd = new TextLabel(command, TextStyle::callout);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(textFont(TextStyle::callout).pointSizeF());
        cmd->setFontExplicit(mono);
        cmd->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(cmd);
        row->addSpacing(8);
        row->addWidget(new TextLabel(description, TextStyle::caption, Tone::secondary));
        row->addStretch(1);
        const QString text = command;
        auto* button = actionButton(QStringLiteral("Copy"), int(ButtonStyle::borderless), [copy, text] {
            if (copy) {
                copy(text);
                return;
            }
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text); // plain text only
        });
        button->setSymbol(QStringLiteral("doc.on.doc"));
        button->setIconOnly(true);
        button->setToolTip(QStringLiteral("Copy"));
        button->setObjectName(QStringLiteral("copy.") + command);
        row->addWidget(button);
        v->addLayout(row);
    }
    block->addRow(list);
    return block;
}

QWidget* AgentsPage::logBlock() {
    auto* block = new SettingsBlock(QStringLiteral("What Agents Asked For"));
    const std::vector<AgentAction> log = m_env.agents.agentLog ? m_env.agents.agentLog() : std::vector<AgentAction>{};
    if (log.empty()) {
        block->addRow(new SettingsRow(QStringLiteral("Nothing yet"),
                                      QStringLiteral("Every action an agent or script asks for is listed here, allowed or not."),
                                      false, std::nullopt, nullptr));
        return block;
    }
    const QDateTime now = m_env.clock ? m_env.clock->now() : QDateTime::currentDateTimeUtc();
    for (std::size_t i = 0; i < log.size() && i < 10; ++i) {
        const AgentAction& e = log[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("logEntry"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(14, 6, 14, 6);
        auto* icon = new SymbolView(e.allowed ? QStringLiteral("checkmark.circle") : QStringLiteral("nosign"), 13);
        icon->setColor(e.allowed ? brand::success() : brand::warning());
        icon->setAccessibleName(e.allowed ? QStringLiteral("Allowed") : QStringLiteral("Not allowed"));
        icon->setFixedSize(15, 15);
        h->addWidget(icon);
        auto* text = new TextLabel(e.agent + QStringLiteral(": ") + e.action, TextStyle::callout);
        text->setMaximumLines(2);
        h->addWidget(text, 1);
        h->addWidget(new TextLabel(relativeDateText(e.date, now), TextStyle::caption, Tone::secondary));
        block->addRow(row);
    }
    block->addRow(insetDivider());
    const auto clear = m_env.agents.clearLog;
    block->addRow(new SettingsRow(QString::number(log.size()) + QStringLiteral(" entries"), std::nullopt, false, std::nullopt,
                                  actionButton(QStringLiteral("Clear"), int(ButtonStyle::standard), [clear] {
                                      if (clear) clear();
                                  })));
    return block;
}

} // namespace vantrel
