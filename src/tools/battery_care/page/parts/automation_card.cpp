// "Unattended Changes" and "For Developers and AI Agents": what unattended
// senders may change, the vantrel command, snippets for agent clients, and
// the latest requests agents made.

#include "tools/battery_care/page/parts/battery_page_parts.h"
#include "tools/battery_care/page/parts/parts_support.h"

#include "kit/base/json.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/settings_rows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>
#include <cmath>

namespace vantrel {

namespace {

using namespace parts;

constexpr ChargeOrigin kUnattendedOrigins[] = {ChargeOrigin::schedule,  ChargeOrigin::smartTopUp, ChargeOrigin::cli,
                                               ChargeOrigin::mcp,       ChargeOrigin::shortcuts,  ChargeOrigin::link,
                                               ChargeOrigin::keepAwake};

ChargeActions granted(const std::optional<HelperStatus>& status, ChargeOrigin origin) {
    if (!status) return {};
    const auto it = status->policy.allowed.find(origin);
    return it == status->policy.allowed.end() ? ChargeActions{} : it->second;
}

QStringList allowedTitles(const std::optional<HelperStatus>& status, ChargeOrigin origin) {
    const ChargeActions set = granted(status, origin);
    QStringList out;
    for (ChargeAction a : unattendedCandidates(origin))
        if (set.contains(a)) out << title(a);
    return out;
}

QString userLink() { return QDir::homePath() + QStringLiteral("/.local/bin/vantrel"); }
QString ownExecutable() { return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath(); }
bool leadsHere(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !ownExecutable().isEmpty() && info.canonicalFilePath() == ownExecutable();
}

// Monospaced, selectable text and a copy button on a soft panel.
QWidget* codeBlock(const QString& text, const std::function<void(const QString&)>& copy) {
    auto* panel = new RoundedSurface(8);
    panel->setObjectName(QStringLiteral("codeBlock"));
    panel->setFillColor([](ColorScheme scheme) {
        QColor c = windowBackgroundColor(scheme);
        c.setAlphaF(0.6);
        return c;
    });
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 10, 10, 10);
    auto* code = new QLabel(text);
    code->setObjectName(QStringLiteral("code"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont captionFont = textFont(TextStyle::caption);
    if (captionFont.pixelSize() > 0) mono.setPixelSize(captionFont.pixelSize());
    else mono.setPointSizeF(captionFont.pointSizeF());
    code->setFont(mono);
    code->setTextFormat(Qt::PlainText);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    code->setWordWrap(true);
    row->addWidget(code, 1, Qt::AlignTop);
    auto* button = new KitButton(QStringLiteral("Copy"), ButtonStyle::borderless);
    button->setObjectName(QStringLiteral("copy"));
    button->setSymbol(QStringLiteral("doc.on.doc"));
    button->setIconOnly(true);
    button->setToolTip(QStringLiteral("Copy"));
    // What the block shows now: its text may be written in place.
    QObject::connect(button, &QPushButton::clicked, button, [copy, code] {
        if (copy) copy(code->text());
        else QApplication::clipboard()->setText(code->text());
    });
    row->addWidget(button, 0, Qt::AlignTop);
    return panel;
}

TextLabel* strong(const QString& text) {
    auto* label = new TextLabel(text, TextStyle::callout);
    label->setTextStyle(TextStyle::callout, QFont::DemiBold);
    return label;
}

struct CardState {
    std::optional<QString> installMessage;
    bool isInstalled = false;
    AgentClient client = AgentClient::claude;
    // The sample commands, whose prompt line follows the reading in place.
    QPointer<QLabel> sample;
};

} // namespace

QString unattendedOriginTitle(ChargeOrigin origin) {
    switch (origin) {
    case ChargeOrigin::schedule: return QStringLiteral("Schedules");
    case ChargeOrigin::smartTopUp: return QStringLiteral("Smart top-up");
    case ChargeOrigin::cli: return QStringLiteral("The vantrel command");
    case ChargeOrigin::mcp: return QStringLiteral("AI agents (MCP)");
    case ChargeOrigin::shortcuts: return QStringLiteral("Shortcuts");
    case ChargeOrigin::link: return QStringLiteral("vantrel:// links");
    case ChargeOrigin::keepAwake: return QStringLiteral("Keep Awake");
    case ChargeOrigin::interactive: break;
    }
    return {};
}

std::vector<ChargeAction> unattendedCandidates(ChargeOrigin origin) {
    const auto& ceilings = AutomationPolicy::ceilings();
    const auto it = ceilings.find(origin);
    std::vector<ChargeAction> out;
    if (it == ceilings.end()) return out;
    for (ChargeAction a : kChargeActions)
        if (it->second.contains(a)) out.push_back(a);
    return out;
}

QString unattendedDetail(const std::optional<HelperStatus>& status, ChargeOrigin origin) {
    const QStringList titles = allowedTitles(status, origin);
    return titles.isEmpty() ? QStringLiteral("Not allowed") : titles.join(QStringLiteral(", "));
}

QString allowedChangesLine(const std::optional<HelperStatus>& status, ChargeOrigin origin) {
    const QStringList titles = allowedTitles(status, origin);
    const QString label = origin == ChargeOrigin::cli ? QStringLiteral("The vantrel command") : QStringLiteral("AI agents (MCP)");
    return label + QStringLiteral(": ") + (titles.isEmpty() ? QStringLiteral("no charging changes") : titles.join(QStringLiteral(", ")));
}

QString rawValue(AgentClient client) {
    switch (client) {
    case AgentClient::claude: return QStringLiteral("claude");
    case AgentClient::codex: return QStringLiteral("codex");
    case AgentClient::cursor: return QStringLiteral("cursor");
    }
    return {};
}

std::optional<AgentClient> agentClientFromRaw(const QString& raw) {
    for (AgentClient c : {AgentClient::claude, AgentClient::codex, AgentClient::cursor})
        if (rawValue(c) == raw) return c;
    return std::nullopt;
}

QString agentClientLabel(AgentClient client) {
    switch (client) {
    case AgentClient::claude: return QStringLiteral("Claude Code");
    case AgentClient::codex: return QStringLiteral("Codex");
    case AgentClient::cursor: return QStringLiteral("Cursor");
    }
    return {};
}

QString shellQuoted(const QString& path) {
    QString inner = path;
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString jsonQuoted(const QString& path) {
    // nlohmann writes "/" as it is and escapes quotes, backslashes and control characters.
    const QByteArray utf8 = path.toUtf8();
    const nlohmann::json array = nlohmann::json::array({std::string(utf8.constData(), size_t(utf8.size()))});
    std::string text;
    try {
        text = array.dump();
    } catch (const nlohmann::json::exception&) {
        return QLatin1Char('"') + path + QLatin1Char('"');
    }
    if (text.size() < 2) return QLatin1Char('"') + path + QLatin1Char('"');
    return QString::fromStdString(text.substr(1, text.size() - 2));
}

QString sampleCommands(const std::optional<BatteryState>& state) {
    QString prompt = QStringLiteral("82%\u26A1 31\u00B0");
    if (state) {
        prompt = QString::number(state->percent) + QLatin1Char('%');
        prompt += state->isCharging ? QStringLiteral("\u26A1") : state->isPluggedIn ? QStringLiteral("\U0001F50C") : QStringLiteral("\U0001F50B");
        if (state->temperature) prompt += QStringLiteral(" %1\u00B0").arg(qint64(std::round(*state->temperature)));
    }
    return QStringList{
        QStringLiteral("vantrel battery status --json          # for scripts"),
        QStringLiteral("vantrel battery status --prompt        # for your prompt: ") + prompt,
        QStringLiteral("vantrel energy run -- npm test         # how much energy a command used"),
        QStringLiteral("vantrel power wait --plugged-in        # hold heavy work until the Mac is charging"),
        QStringLiteral("vantrel power keep-awake --while-pid $PPID"),
    }.join(QLatin1Char('\n'));
}

QString mcpSnippet(AgentClient client, const QString& path) {
    switch (client) {
    case AgentClient::claude: return QStringLiteral("claude mcp add vantrel -- ") + shellQuoted(path) + QStringLiteral(" mcp");
    case AgentClient::codex:
        return QStringLiteral("# ~/.codex/config.toml\n[mcp_servers.vantrel]\ncommand = ") + jsonQuoted(path) +
               QStringLiteral("\nargs = [\"mcp\"]");
    case AgentClient::cursor:
        return QStringLiteral("// ~/.cursor/mcp.json\n{ \"mcpServers\": { \"vantrel\": { \"command\": ") + jsonQuoted(path) +
               QStringLiteral(", \"args\": [\"mcp\"] } } }");
    }
    return {};
}

QString hookDescription(AgentClient client) {
    switch (client) {
    case AgentClient::claude:
        return QStringLiteral("Add to ~/.claude/settings.json: keeps the Mac awake for each session, and tells you when Claude stops.");
    case AgentClient::codex: return QStringLiteral("Add to ~/.codex/config.toml: a notification when Codex finishes a turn.");
    case AgentClient::cursor: return QStringLiteral("In Cursor, run long tasks with the command, so the Mac stays awake until they end:");
    }
    return {};
}

QString hookSnippet(AgentClient client, const QString& path) {
    switch (client) {
    case AgentClient::claude:
        return QStringList{
            QStringLiteral("\"hooks\": {"),
            QStringLiteral("  \"SessionStart\": [{ \"hooks\": [{ \"type\": \"command\","),
            QStringLiteral("    \"command\": \"nohup vantrel power keep-awake --while-pid $PPID --reason 'Claude Code' >/dev/null 2>&1 &\" }] }],"),
            QStringLiteral("  \"Stop\": [{ \"hooks\": [{ \"type\": \"command\", \"command\": \"vantrel notify 'Claude Code finished'\" }] }]"),
            QStringLiteral("}"),
        }.join(QLatin1Char('\n'));
    case AgentClient::codex: return QStringLiteral("notify = [") + jsonQuoted(path) + QStringLiteral(", \"notify\", \"Codex finished\"]");
    case AgentClient::cursor: return QStringLiteral("vantrel power keep-awake --for 120 --reason 'Cursor task' &");
    }
    return {};
}

QString agentActionLabel(const QString& action) {
    if (action == QLatin1String("keep_awake")) return QStringLiteral("Keep the Mac awake");
    if (action == QLatin1String("top_up")) return QStringLiteral("Top up to 100%");
    if (action == QLatin1String("set_charge_limit")) return QStringLiteral("Change the charge limit");
    if (action == QLatin1String("discharge")) return QStringLiteral("Run down to the limit");
    if (action == QLatin1String("calibrate")) return QStringLiteral("Calibrate the battery");
    return action;
}

QString relativeDateText(const QDateTime& date, const QDateTime& now) {
    const qint64 seconds = date.secsTo(now);
    auto ago = [](qint64 n, const char* unit) {
        return n == 1 ? QStringLiteral("1 %1 ago").arg(QLatin1String(unit)) : QStringLiteral("%1 %2s ago").arg(n).arg(QLatin1String(unit));
    };
    if (seconds < 0) return QStringLiteral("now");
    if (seconds < 60) return seconds < 1 ? QStringLiteral("now") : ago(seconds, "second");
    if (seconds < 3600) return ago(seconds / 60, "minute");
    if (seconds < 86400) return ago(seconds / 3600, "hour");
    const qint64 days = seconds / 86400;
    if (days == 1) return QStringLiteral("yesterday");
    if (days < 7) return ago(days, "day");
    if (days < 14) return QStringLiteral("last week");
    if (days < 31) return ago(days / 7, "week");
    if (days < 365) return days < 62 ? QStringLiteral("last month") : ago(days / 30, "month");
    return days < 730 ? QStringLiteral("last year") : ago(days / 365, "year");
}

QString defaultCommandPath() {
    if (leadsHere(userLink())) return userLink();
    if (leadsHere(QStringLiteral("/usr/local/bin/vantrel"))) return QStringLiteral("/usr/local/bin/vantrel");
    return ownExecutable().isEmpty() ? QCoreApplication::applicationFilePath() : ownExecutable();
}

bool defaultCommandIsInstalled() { return leadsHere(userLink()) || leadsHere(QStringLiteral("/usr/local/bin/vantrel")); }

std::optional<QString> defaultInstallCommand() {
    const QString link = userLink();
    if (!QDir().mkpath(QFileInfo(link).path())) return QStringLiteral("Couldn't create ~/.local/bin.");
    const QFileInfo existing(link);
    // Only our own link is replaced; anything else there stays.
    if (existing.isSymLink() || existing.exists()) {
        if (!existing.isSymLink()) return QStringLiteral("~/.local/bin/vantrel is already there and isn't Vantrel's link.");
        if (!QFile::remove(link)) return QStringLiteral("Couldn't replace ~/.local/bin/vantrel.");
    }
    if (!QFile::link(QCoreApplication::applicationFilePath(), link)) return QStringLiteral("Couldn't link ~/.local/bin/vantrel.");
    return std::nullopt;
}

QWidget* makeUnattendedChangesBlock(BatteryCareStore& store) {
    BatteryCareStore* s = &store;
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("unattendedChangesBlock"));
    auto busy = std::make_shared<bool>(false);
    auto block = new SettingsBlock(QStringLiteral("Unattended Changes"));
    auto* rowsHolder = new QWidget;
    block->addRow(rowsHolder);
    rebuildOn(
        s, rowsHolder,
        [s] {
            QString key = QString::number(int(s->helperState()));
            for (ChargeOrigin o : kUnattendedOrigins) key += unattendedDetail(s->helper(), o) + QLatin1Char('|');
            return key;
        },
        [s, busy, block]() -> QWidget* {
            auto* box = new QWidget;
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            bool first = true;
            for (ChargeOrigin origin : kUnattendedOrigins) {
                if (!first) layout->addWidget(divider(14));
                first = false;
                const ChargeActions set = granted(s->helper(), origin);
                bool any = false;
                for (ChargeAction a : unattendedCandidates(origin)) any = any || set.contains(a);
                auto* button = new KitButton(any ? QStringLiteral("Change\u2026") : QStringLiteral("Allow\u2026"), ButtonStyle::standard);
                button->setSmall(true);
                button->setObjectName(QStringLiteral("unattended.") + rawValue(origin));
                auto* menu = new QMenu(button);
                for (ChargeAction a : unattendedCandidates(origin)) {
                    QAction* toggle = menu->addAction(title(a));
                    toggle->setCheckable(true);
                    toggle->setChecked(set.contains(a));
                    QPointer<BatteryCareStore> weak(s);
                    QPointer<SettingsBlock> blockRef(block);
                    QObject::connect(toggle, &QAction::triggered, button, [weak, busy, blockRef, origin, a](bool on) {
                        if (!weak || *busy) return;
                        *busy = true;
                        if (blockRef) blockRef->setEnabled(false);
                        weak->setAutomationPermission(origin, {a}, on, true, [weak, busy, blockRef](bool) {
                            *busy = false;
                            if (blockRef && weak) blockRef->setEnabled(weak->helperState() == BatteryCareStore::InstallState::installed);
                        });
                    });
                }
                button->setMenu(menu);
                layout->addWidget(new SettingsRow(unattendedOriginTitle(origin), unattendedDetail(s->helper(), origin), false,
                                                  origin == ChargeOrigin::link
                                                      ? std::optional<QString>(QStringLiteral(
                                                            "A link always asks you first; then it's done only if allowed here."))
                                                      : std::nullopt,
                                                  button));
            }
            return box;
        });
    auto enable = [s, busy, block] { block->setEnabled(s->helperState() == BatteryCareStore::InstallState::installed && !*busy); };
    enable();
    onChanged(s, block, enable);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(block);
    return holder;
}

QWidget* makeBatteryAutomationCard(BatteryCareStore& store, const BatteryPartsServices& services) {
    BatteryCareStore* s = &store;
    auto state = std::make_shared<CardState>();
    state->isInstalled = services.commandIsInstalled ? services.commandIsInstalled() : defaultCommandIsInstalled();
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("automationCard"));
    auto rebuildNow = std::make_shared<std::function<void()>>();
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto build = [s, state, services, rebuildNow]() -> QWidget* {
        const QString path = services.commandPath ? services.commandPath() : defaultCommandPath();
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(18);

        auto* command = new QVBoxLayout;
        command->setSpacing(8);
        auto* commandRow = new QHBoxLayout;
        commandRow->addWidget(strong(QStringLiteral("The vantrel command")));
        commandRow->addStretch();
        auto* install = new KitButton(state->isInstalled ? QStringLiteral("Reinstall") : QStringLiteral("Install"), ButtonStyle::standard);
        install->setObjectName(QStringLiteral("installCommand"));
        install->setSmall(true);
        QObject::connect(install, &QPushButton::clicked, install, [state, services, rebuildNow] {
            state->installMessage = services.installCommand ? services.installCommand() : defaultInstallCommand();
            state->isInstalled = services.commandIsInstalled ? services.commandIsInstalled() : defaultCommandIsInstalled();
            if (*rebuildNow) (*rebuildNow)();
        });
        commandRow->addWidget(install);
        command->addLayout(commandRow);
        if (state->installMessage) {
            auto* m = caption(*state->installMessage);
            m->setObjectName(QStringLiteral("installMessage"));
            static_cast<TextLabel*>(m)->setColor(brand::warning());
            command->addWidget(m);
        } else if (state->isInstalled) {
            command->addWidget(caption(QStringLiteral("Installed in ~/.local/bin. If Terminal can't find vantrel, add ~/.local/bin to your PATH.")));
        }
        QWidget* samples = codeBlock(sampleCommands(s->state()), services.copyText);
        state->sample = samples->findChild<QLabel*>(QStringLiteral("code"));
        command->addWidget(samples);
        column->addLayout(command);

        auto* mcp = new QVBoxLayout;
        mcp->setSpacing(8);
        auto* mcpRow = new QHBoxLayout;
        mcpRow->addWidget(strong(QStringLiteral("MCP server")));
        mcpRow->addStretch();
        auto* segments = new QHBoxLayout;
        segments->setSpacing(0);
        for (AgentClient c : {AgentClient::claude, AgentClient::codex, AgentClient::cursor}) {
            auto* b = new KitButton(agentClientLabel(c), c == state->client ? ButtonStyle::prominent : ButtonStyle::standard);
            b->setObjectName(QStringLiteral("client.") + rawValue(c));
            b->setSmall(true);
            QObject::connect(b, &QPushButton::clicked, b, [state, c, rebuildNow] {
                state->client = c;
                if (*rebuildNow) (*rebuildNow)();
            });
            segments->addWidget(b);
        }
        mcpRow->addLayout(segments);
        mcp->addLayout(mcpRow);
        mcp->addWidget(caption(QStringLiteral("Lets an agent read the battery, power use and temperature. Install the command first.")));
        mcp->addWidget(codeBlock(mcpSnippet(state->client, path), services.copyText));
        column->addLayout(mcp);

        auto* permissions = new QVBoxLayout;
        permissions->setSpacing(0);
        permissions->addWidget(strong(QStringLiteral("What agents may do")));
        permissions->addSpacing(6);
        permissions->addWidget(caption(QStringLiteral("Agents can always read. Every request is listed below.")));
        permissions->addSpacing(4);
        auto* awakeRow = new QHBoxLayout;
        awakeRow->setContentsMargins(0, 2, 0, 2);
        awakeRow->setSpacing(8);
        auto* awake = new ToggleSwitch(ToggleSwitch::Size::small);
        awake->setObjectName(QStringLiteral("keepAwakePermission"));
        awake->bind(Binding<bool>{[s] { return s->settings().agentPermissions.contains(QStringLiteral("keep_awake")); },
                                  [s](bool on) {
                                      BatteryCareSettings next = s->settings();
                                      if (on) next.agentPermissions.insert(QStringLiteral("keep_awake"));
                                      else next.agentPermissions.erase(QStringLiteral("keep_awake"));
                                      s->setSettings(next);
                                  },
                                  s});
        awakeRow->addWidget(awake);
        awakeRow->addWidget(new TextLabel(QStringLiteral("Keep the Mac awake"), TextStyle::body));
        awakeRow->addStretch();
        permissions->addLayout(awakeRow);
        for (ChargeOrigin o : {ChargeOrigin::cli, ChargeOrigin::mcp}) {
            auto* line = new TextLabel(allowedChangesLine(s->helper(), o), TextStyle::caption);
            line->setContentsMargins(0, 2, 0, 2);
            permissions->addWidget(line);
        }
        permissions->addWidget(caption(QStringLiteral("An administrator changes these in Settings \u203A Unattended Changes.")));
        column->addLayout(permissions);

        auto* hooks = new QVBoxLayout;
        hooks->setSpacing(8);
        hooks->addWidget(strong(QStringLiteral("Hooks")));
        hooks->addWidget(caption(hookDescription(state->client)));
        hooks->addWidget(codeBlock(hookSnippet(state->client, path), services.copyText));
        column->addLayout(hooks);

        if (!s->agentLog().empty()) {
            auto* requests = new QVBoxLayout;
            requests->setSpacing(6);
            auto* top = new QHBoxLayout;
            top->addWidget(strong(QStringLiteral("What agents asked for")));
            top->addStretch();
            auto* clear = new KitButton(QStringLiteral("Clear"), ButtonStyle::link);
            clear->setObjectName(QStringLiteral("clearLog"));
            QPointer<BatteryCareStore> weak(s);
            QObject::connect(clear, &QPushButton::clicked, clear, [weak] { if (weak) weak->clearAgentLog(); });
            top->addWidget(clear);
            requests->addLayout(top);
            const QDateTime now = QDateTime::currentDateTimeUtc();
            int shown = 0;
            for (const AgentAction& entry : s->agentLog()) {
                if (shown++ == 8) break;
                auto* row = new QHBoxLayout;
                auto* mark = new SymbolView(entry.allowed ? QStringLiteral("checkmark.circle") : QStringLiteral("nosign"), 13);
                mark->setColor(entry.allowed ? brand::success() : brand::warning());
                row->addWidget(mark);
                auto* text = new TextLabel(entry.agent + QStringLiteral(": ") + agentActionLabel(entry.action), TextStyle::callout);
                text->setObjectName(QStringLiteral("request"));
                row->addWidget(text);
                row->addStretch();
                row->addWidget(new TextLabel(relativeDateText(entry.date, now), TextStyle::caption, Tone::secondary));
                requests->addLayout(row);
            }
            column->addLayout(requests);
        }

        auto* footer = new QHBoxLayout;
        footer->addWidget(new TextLabel(QStringLiteral("Agents can use every Vantrel tool, not only the battery."), TextStyle::callout,
                                        Tone::secondary));
        footer->addStretch();
        auto* open = new KitButton(QStringLiteral("AI Agents & Automation\u2026"), ButtonStyle::standard);
        open->setSmall(true);
        QObject::connect(open, &QPushButton::clicked, open, [services] { if (services.openAgentsPage) services.openAgentsPage(); });
        footer->addWidget(open);
        column->addLayout(footer);
        return box;
    };
    auto current = std::make_shared<QPointer<QWidget>>();
    auto last = std::make_shared<QString>();
    *rebuildNow = [layout, build, current] {
        if (*current) {
            (*current)->hide();
            (*current)->deleteLater();
        }
        QWidget* next = build();
        *current = next;
        layout->addWidget(next);
    };
    auto key = [s] {
        QString k = allowedChangesLine(s->helper(), ChargeOrigin::cli) +
                    allowedChangesLine(s->helper(), ChargeOrigin::mcp) +
                    QString::number(s->settings().agentPermissions.contains(QStringLiteral("keep_awake")));
        int n = 0;
        for (const AgentAction& e : s->agentLog()) {
            if (n++ == 8) break;
            k += e.agent + e.action + QString::number(e.allowed) + e.date.toString(Qt::ISODate);
        }
        return k;
    };
    *last = key();
    (*rebuildNow)();
    onChanged(s, holder, [s, state, key, last, rebuildNow] {
        const QString now = key();
        if (now == *last) {
            if (state->sample) state->sample->setText(sampleCommands(s->state()));
            return;
        }
        *last = now;
        (*rebuildNow)();
    });
    return careCard(QStringLiteral("For Developers and AI Agents"),
                    QStringLiteral("Let agents check the battery, keep your Mac awake and say when they're done."), std::nullopt, holder);
}

} // namespace vantrel
