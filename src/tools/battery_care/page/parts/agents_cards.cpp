// "AI Agents" and "Developer Tools": agents the store follows with their draw
// and share of the battery, and background tools that keep drawing power.

#include "tools/battery_care/page/parts/battery_page_parts.h"
#include "tools/battery_care/page/parts/parts_support.h"

#include "kit/base/clock.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/settings_rows.h"
#include "platform/alerts/alerts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace vantrel {

namespace {

using namespace parts;

struct DrainFacts {
    const char* symbol;
    const char* verb;
    const char* description;
};

const DrainFacts kDrains[] = {
    {"shippingbox", "Quit", "Docker's Linux machine keeps running even with no containers busy."},
    {"iphone", "Shut Down", "Booted simulators keep running after you stop the app in Xcode."},
    {"cpu", "Quit", "A model stays in memory for a while after the last answer."},
    {"cpu", "Quit", "A loaded model keeps using power."},
    {"candybarphone", "Stop", "The emulator keeps running in the background."},
    {"terminal", "Stop", "Watches your files and rebuilds whenever they change."},
};

std::optional<DrainFacts> drainFacts(const EnergyGroup& g) {
    if (g.kind != EnergyGroup::Kind::drain || !g.drain) return std::nullopt;
    return kDrains[int(*g.drain)];
}

void confirmStop(BatteryCareStore* s, const EnergyGroup& g, const QString& label, const QString& message,
                 const QString& button) {
    AlertRequest request;
    request.messageText = label + QLatin1Char('?');
    request.informativeText = message;
    request.buttons = {button, QStringLiteral("Cancel")};
    QPointer<BatteryCareStore> weak(s);
    if (s->ask(request) != 0 || !weak) return;
    weak->quitGroup(g);
    weak->resampleAfterQuit();
}

// The agent row's parts that decide its widgets; everything else is written in place.
QString agentRowShape(BatteryCareStore* s, const AgentSession& a) {
    QString shape = QString::number(int(a.kind)) + QString::number(a.isWorking) + QString::number(a.isPaused) +
                    QString::number(agentShareText(a, s->state()).has_value());
    if (const auto g = agentGroup(*s, a)) {
        shape += QLatin1Char('g') + g->id + QLatin1Char('|') + g->name + QLatin1Char('|') +
                 QString::number(s->paused().contains(g->id)) + QString::number(s->canPause(*g));
        for (std::int32_t pid : g->pids) shape += QLatin1Char(',') + QString::number(pid);
        for (std::int32_t pid : g->rootPIDs) shape += QLatin1Char(';') + QString::number(pid);
    }
    return shape;
}

void updateAgentRow(BatteryCareStore* s, QWidget* row, const AgentSession& a, double now) {
    if (auto* status = row->findChild<TextLabel*>(QStringLiteral("agentStatus"))) status->setText(agentStatusText(a, now));
    if (auto* watts = row->findChild<TextLabel*>(QStringLiteral("agentWatts"))) watts->setText(QString::asprintf("%.1f W", a.watts));
    if (auto* share = row->findChild<TextLabel*>(QStringLiteral("agentShare")))
        share->setText(agentShareText(a, s->state()).value_or(QString()));
}

QWidget* agentRow(BatteryCareStore* s, const AgentSession& a, double now) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("agentRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(10);
    auto* symbol = new SymbolView(a.isWorking ? QStringLiteral("sparkles") : QStringLiteral("moon.zzz"), 18);
    if (a.isWorking) symbol->setColor(brand::accentText());
    else symbol->setTone(Tone::secondary);
    symbol->setFixedWidth(24);
    line->addWidget(symbol);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->addWidget(new TextLabel(agentName(a.kind), TextStyle::body));
    auto* status = new TextLabel(agentStatusText(a, now), TextStyle::caption, Tone::secondary);
    status->setObjectName(QStringLiteral("agentStatus"));
    if (a.isPaused) status->setColor(brand::warning());
    column->addWidget(status);
    line->addLayout(column, 1);
    auto* numbers = new QVBoxLayout;
    numbers->setSpacing(1);
    auto* watts = new TextLabel(QString::asprintf("%.1f W", a.watts), TextStyle::callout);
    watts->setObjectName(QStringLiteral("agentWatts"));
    watts->setAlignment(Qt::AlignRight);
    numbers->addWidget(watts);
    if (const auto share = agentShareText(a, s->state())) {
        auto* l = new TextLabel(*share, TextStyle::caption, Tone::secondary);
        l->setObjectName(QStringLiteral("agentShare"));
        l->setAlignment(Qt::AlignRight);
        numbers->addWidget(l);
    }
    line->addLayout(numbers);
    if (const auto g = agentGroup(*s, a)) {
        QPointer<BatteryCareStore> weak(s);
        const EnergyGroup group = *g;
        if (s->paused().contains(g->id) || a.isPaused) {
            auto* resume = new KitButton(QStringLiteral("Resume"), ButtonStyle::standard);
            resume->setSmall(true);
            QObject::connect(resume, &QPushButton::clicked, resume, [weak, id = g->id] { if (weak) weak->resume(id); });
            line->addWidget(resume);
        } else if (s->canPause(group)) {
            auto* pause = new KitButton(QStringLiteral("Pause"), ButtonStyle::standard);
            pause->setSmall(true);
            pause->setToolTip(QStringLiteral("Freezes it in place until you resume; nothing is lost."));
            QObject::connect(pause, &QPushButton::clicked, pause, [weak, group] { if (weak) weak->pause(group, 0, true); });
            line->addWidget(pause);
        }
        auto* stop = new KitButton(QStringLiteral("Stop"), ButtonStyle::standard);
        stop->setSmall(true);
        QObject::connect(stop, &QPushButton::clicked, stop, [weak, group] {
            if (!weak) return;
            confirmStop(weak, group, QStringLiteral("Stop ") + (group.name.isEmpty() ? QStringLiteral("the agent") : group.name),
                        QStringLiteral("It's asked to stop, like pressing Control-C. Work it hasn't saved may be lost."),
                        QStringLiteral("Stop"));
        });
        line->addWidget(stop);
    }
    return row;
}

QWidget* agentSettings(BatteryCareStore* s) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SettingsToggleRow(QStringLiteral("Stay awake while an agent works"),
                                            QStringLiteral("Your Mac can sleep again once every agent has been quiet for two minutes."),
                                            settingBinding<bool>(s, [](BatteryCareSettings& x) -> bool& { return x.agentKeepsAwake; })));
    // Keep Awake's own setting; hidden while that tool isn't there to keep it.
    if (s->tellsWhenAgentsFinish && s->setTellsWhenAgentsFinish) {
        QPointer<BatteryCareStore> weak(s);
        QObject* changes = s->tellsWhenAgentsFinishChanges ? s->tellsWhenAgentsFinishChanges() : nullptr;
        layout->addWidget(new SettingsToggleRow(
            QStringLiteral("Tell me when an agent needs me or finishes"), QStringLiteral("With how long it took and how much battery it used."),
            Binding<bool>{[weak] { return weak && weak->tellsWhenAgentsFinish && weak->tellsWhenAgentsFinish(); },
                          [weak](bool on) {
                              if (weak && weak->setTellsWhenAgentsFinish) weak->setTellsWhenAgentsFinish(on);
                          },
                          changes ? changes : s},
            QStringLiteral("The same setting as in Keep Awake.")));
    }
    auto* control = new QWidget;
    auto* controls = new QHBoxLayout(control);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("guardPicker"));
    picker->addItems({QStringLiteral("Do nothing"), QStringLiteral("Tell me"), QStringLiteral("Pause the agent until I plug in")});
    picker->setCurrentIndex(int(s->settings().lowBatteryGuard));
    QObject::connect(picker, &QComboBox::currentIndexChanged, picker, [s](int index) {
        BatteryCareSettings next = s->settings();
        next.lowBatteryGuard = BatteryCareSettings::LowBatteryGuard(std::clamp(index, 0, 2));
        s->setSettings(next);
    });
    controls->addWidget(picker);
    auto* percent = stepper(int(s->settings().guardPercent), 5, 50, 5, QStringLiteral("%"), [s](int v) {
        BatteryCareSettings next = s->settings();
        next.guardPercent = v;
        s->setSettings(next);
    });
    percent->setObjectName(QStringLiteral("guardPercent"));
    controls->addWidget(percent);
    auto guardText = [s] { return QStringLiteral("Below %1% on battery while an agent is working.").arg(s->settings().guardPercent); };
    auto* row = new SettingsRow(QStringLiteral("When the battery runs low"), guardText(), false, std::nullopt, control);
    layout->addWidget(row);
    onChanged(s, row, [s, row, picker, percent, guardText] {
        if (row->detailLabel()) row->detailLabel()->setText(guardText());
        if (picker->currentIndex() != int(s->settings().lowBatteryGuard)) picker->setCurrentIndex(int(s->settings().lowBatteryGuard));
        if (percent->value() != int(s->settings().guardPercent)) percent->setValue(int(s->settings().guardPercent));
    });
    return box;
}

} // namespace

QString agentName(AgentKind kind) { return groupName(kind); }

QString agentStatusText(const AgentSession& a, double now) {
    if (a.isPaused) return QStringLiteral("Paused");
    if (a.isWorking) return QStringLiteral("Working \u00B7 ") + BatteryCareStore::durationText(now - a.startedAt);
    return QStringLiteral("Waiting \u00B7 %1 processes").arg(a.pids.size());
}

std::optional<QString> agentShareText(const AgentSession& a, const std::optional<BatteryState>& state) {
    const auto wh = batteryWattHours(state);
    if (!wh) return std::nullopt;
    const double share = a.joules / 3600.0 / *wh * 100.0;
    if (share < 0.1) return std::nullopt;
    return QString::asprintf("%.1f%% of the battery so far", share);
}

std::optional<EnergyGroup> agentGroup(const BatteryCareStore& store, const AgentSession& a) {
    for (const EnergyGroup& g : store.groups())
        if (!g.rootPIDs.empty() && g.rootPIDs.front() == a.id) return g;
    return std::nullopt;
}

QString devToolsSubtitle(ThermalState thermal) {
    switch (thermal) {
    case ThermalState::fair: return QStringLiteral("Your Mac is warm but running at full speed.");
    case ThermalState::serious:
        return QStringLiteral("Your Mac is hot and slowing down to cool off: builds and tests take longer right now.");
    case ThermalState::critical: return QStringLiteral("Your Mac is very hot and much slower until it cools.");
    case ThermalState::nominal: break;
    }
    return QStringLiteral("Things that keep using power after you've stopped using them. Your Mac is cool and at full speed.");
}

QString devToolSymbol(const EnergyGroup& g) {
    const auto f = drainFacts(g);
    return QLatin1String(f ? f->symbol : "terminal");
}
QString devToolVerb(const EnergyGroup& g) {
    const auto f = drainFacts(g);
    return QLatin1String(f ? f->verb : "Stop");
}
QString devToolDescription(const EnergyGroup& g) {
    const auto f = drainFacts(g);
    return f ? QLatin1String(f->description) : QString();
}

QString devToolDrawText(const std::optional<BatteryState>& state, double watts) {
    const auto wh = batteryWattHours(state);
    const double share = wh ? watts / *wh * 100.0 : 0.0;
    if (share >= 0.1) return QString::asprintf("%.1f%%/hr", share);
    return QString::asprintf("%.1f W", watts);
}

QWidget* makeAgentsCard(BatteryCareStore& store) {
    BatteryCareStore* s = &store;
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("agentsCard"));
    // The box is rebuilt only between "no agents" and the list; rows follow the sessions by id.
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto rows = std::make_shared<std::optional<RowList>>();
    auto current = std::make_shared<QPointer<QWidget>>();
    auto refresh = [s, holderLayout, rows, current] {
        std::vector<AgentSession> sessions;
        for (const auto& [id, a] : s->agents().sessions) sessions.push_back(a);
        std::stable_sort(sessions.begin(), sessions.end(), [](const AgentSession& a, const AgentSession& b) { return a.watts > b.watts; });
        const bool wantsList = !sessions.empty();
        if (!*current || wantsList != rows->has_value()) {
            if (*current) {
                (*current)->hide();
                (*current)->deleteLater();
            }
            rows->reset();
            auto* box = new QWidget;
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(12);
            if (!wantsList) {
                layout->addWidget(new TextLabel(QStringLiteral("No agents running right now."), TextStyle::body, Tone::secondary));
            } else {
                QWidget* panel = rowsPanel({});
                layout->addWidget(panel);
                rows->emplace(panel);
            }
            *current = box;
            holderLayout->addWidget(box);
        }
        if (!wantsList) return;
        const double now = s->agentClockNow();
        std::vector<KeptRow> kept;
        for (const AgentSession& a : sessions)
            kept.push_back(KeptRow{QString::number(a.id), agentRowShape(s, a), [s, a, now] { return agentRow(s, a, now); },
                                   [s, a, now](QWidget* row) { updateAgentRow(s, row, a, now); }});
        (*rows)->show(kept);
    };
    refresh();
    onChanged(s, holder, refresh);
    // The settings stay put while the list changes: their controls follow the store themselves.
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(12);
    bodyLayout->addWidget(holder);
    bodyLayout->addWidget(agentSettings(s));
    holder = body;
    return careCard(QStringLiteral("AI Agents"), QStringLiteral("Each agent's energy, counted on its own."),
                    QStringLiteral("Claude Code, Codex, Cursor, Copilot, Aider, Gemini and others, counted on their own even "
                                   "inside Terminal or an editor."),
                    holder);
}

QWidget* makeDevToolsCard(BatteryCareStore& store) {
    BatteryCareStore* s = &store;
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("devToolsCard"));
    rebuildOn(
        s, holder,
        [s] {
            QString key;
            for (const EnergyGroup& g : s->groups())
                if (g.kind == EnergyGroup::Kind::drain) key += g.id + g.name + g.detail.value_or(QString()) + devToolDrawText(s->state(), g.watts);
            return key;
        },
        [s]() -> QWidget* {
            std::vector<QWidget*> rows;
            for (const EnergyGroup& g : s->groups()) {
                if (g.kind != EnergyGroup::Kind::drain) continue;
                auto* row = new QWidget;
                row->setObjectName(QStringLiteral("devToolRow"));
                auto* line = new QHBoxLayout(row);
                line->setContentsMargins(12, 8, 12, 8);
                line->setSpacing(10);
                auto* symbol = new SymbolView(devToolSymbol(g), 18);
                symbol->setColor(brand::accentText());
                symbol->setFixedWidth(24);
                line->addWidget(symbol);
                auto* column = new QVBoxLayout;
                column->setSpacing(1);
                column->addWidget(new TextLabel(g.name, TextStyle::body));
                auto* detail = new TextLabel(g.detail.value_or(devToolDescription(g)), TextStyle::caption, Tone::secondary);
                detail->setOneLine(Qt::ElideMiddle);
                column->addWidget(detail);
                line->addLayout(column, 1);
                line->addWidget(new TextLabel(devToolDrawText(s->state(), g.watts), TextStyle::callout));
                const QString label = devToolVerb(g) + QLatin1Char(' ') + g.name;
                auto* stop = new KitButton(devToolVerb(g), ButtonStyle::standard);
                stop->setSmall(true);
                QPointer<BatteryCareStore> weak(s);
                QObject::connect(stop, &QPushButton::clicked, stop, [weak, g, label] {
                    if (weak) confirmStop(weak, g, label, QStringLiteral("It's asked to stop, never forced."), label);
                });
                line->addWidget(stop);
                rows.push_back(row);
            }
            if (rows.empty())
                return new TextLabel(QStringLiteral("Nothing running in the background: no Docker, simulators, local models or dev servers."),
                                     TextStyle::body, Tone::secondary);
            return rowsPanel(rows);
        });
    QWidget* card = careCard(QStringLiteral("Developer Tools"), devToolsSubtitle(s->thermal()), std::nullopt, holder);
    if (auto* label = card->findChild<QLabel*>(QStringLiteral("careCardSubtitle")))
        onChanged(s, label, [label, s] { label->setText(devToolsSubtitle(s->thermal())); });
    return card;
}

} // namespace vantrel
