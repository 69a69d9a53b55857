#include "tools/battery_care/page/parts/battery_page_parts.h"

#include "kit/ui/settings_rows.h"
#include "platform/calendar/calendar_store.h"
#include "kit/ui/view_test_support.h"
#include "tools/battery_care/store/battery_care_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <csignal>
#include <set>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using testing::aBattery;
using testing::StoreRig;

EnergyGroup group(const QString& name, EnergyGroup::Kind kind, double watts, std::int32_t pid) {
    EnergyGroup g;
    g.id = (kind == EnergyGroup::Kind::system ? QStringLiteral("system") : QStringLiteral("g.") + name);
    g.name = name;
    g.kind = kind;
    g.watts = watts;
    g.pids = {pid};
    g.rootPIDs = {pid};
    return g;
}

struct Rig : StoreRig {
    std::vector<EnergyGroup> measured;
    std::vector<std::pair<std::int32_t, int>> signals;
    explicit Rig(bool battery = true) : StoreRig({}, battery) {
        adjust = [this](BatteryCareStore::Dependencies& d) {
            d.measureGroups = [this] { return measured; };
            d.signalProcess = [this](std::int32_t pid, int sig) { signals.emplace_back(pid, sig); };
            d.ownPid = 99999;
        };
    }
    BatteryCareStore& go() {
        BatteryCareStore& s = start();
        loop.runPending();
        s.sampleTick();
        return s;
    }
};

bool shows(QWidget* root, const QString& text) {
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && l->text() == text) return true;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == text) return true;
    return false;
}

int visibleCount(QWidget* root, const QString& objectName) {
    int n = 0;
    for (QWidget* w : root->findChildren<QWidget*>(objectName))
        if (w->isVisible()) ++n;
    return n;
}

// The shown one of that name (a rebuilt view's old widgets linger until deleted).
template <class T>
T* shownChild(QWidget* root, const QString& name) {
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisible() || !w->isHidden()) return w;
    return nullptr;
}

// Clicks the shown button with that title.
void press(QWidget* root, const QString& text) {
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (!b->isHidden() && b->text() == text && b->window() == root->window()) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

void showCard(QWidget* w, int width = 720) {
    testing::showAt(w, width);
    QApplication::processEvents();
}

// Lets rebuilt views replace the old ones before looking again.
void settle(QWidget* w) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w->adjustSize();
    QApplication::processEvents();
}

// --- energy card ---

TEST(EnergyList, CutToEightUntilShowAll) {
    for (int n : {8, 9, 12}) {
        Rig rig;
        for (int i = 0; i < n; ++i) rig.measured.push_back(group(QStringLiteral("App %1").arg(i), EnergyGroup::Kind::app, 1 + i, 100 + i));
        rig.measured.push_back(group("Claude Code", EnergyGroup::Kind::agent, 50, 300)); // other cards'
        BatteryCareStore& store = rig.go();
        EXPECT_EQ(listedEnergyGroupCount(store), n);
        EXPECT_EQ(int(visibleEnergyGroups(store, {}, false).size()), std::min(n, 8));
        EXPECT_EQ(int(visibleEnergyGroups(store, {}, true).size()), n);
        std::unique_ptr<QWidget> card(makeEnergyCard(store));
        showCard(card.get());
        EXPECT_EQ(visibleCount(card.get(), "energyRow"), std::min(n, 8));
        KitButton* more = shownChild<KitButton>(card.get(), "showAll");
        EXPECT_EQ(more != nullptr, n >= 9);
        if (!more) continue;
        EXPECT_EQ(more->text(), QStringLiteral("Show All %1").arg(n));
        more->click();
        settle(card.get());
        showCard(card.get());
        EXPECT_EQ(visibleCount(card.get(), "energyRow"), n);
        EXPECT_TRUE(shows(card.get(), "Show Fewer"));
    }
}

TEST(EnergyList, SearchNoMatchAndMeasuring) {
    Rig rig;
    BatteryCareStore& store = rig.go();
    std::unique_ptr<QWidget> card(makeEnergyCard(store));
    showCard(card.get());
    EXPECT_TRUE(shows(card.get(), "Measuring\u2026"));
    for (int i = 0; i < 10; ++i) rig.measured.push_back(group(QStringLiteral("Tool %1").arg(i), EnergyGroup::Kind::app, 1, 100 + i));
    rig.measured.push_back(group("Safari", EnergyGroup::Kind::app, 2, 200));
    rig.measured.push_back(group("Café", EnergyGroup::Kind::app, 2, 201));
    store.sampleTick();
    settle(card.get());
    auto* search = shownChild<QLineEdit>(card.get(), "energySearch");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), "Search apps");
    search->setText("tool");
    settle(card.get());
    showCard(card.get());
    EXPECT_EQ(visibleCount(card.get(), "energyRow"), 10); // a query lifts the cut
    EXPECT_EQ(shownChild<KitButton>(card.get(), "showAll"), nullptr);
    search->setText("safari");
    settle(card.get());
    EXPECT_EQ(visibleCount(card.get(), "energyRow"), 1);
    EXPECT_TRUE(nameMatches("Café", "cafe"));
    search->setText("zebra");
    settle(card.get());
    showCard(card.get());
    EXPECT_TRUE(shows(card.get(), "No app matches \u201Czebra\u201D."));
}

TEST(EnergyList, FavouritesFirstRatesAndMinutes) {
    Rig rig;
    BatteryState b = aBattery(50, false);
    b.maxCapacity = 5000;
    b.voltage = 12; // 60 Wh
    b.hardwarePercent = 50;
    rig.power.reading = b;
    rig.measured = {group("Heavy", EnergyGroup::Kind::app, 9, 10), group("Loved", EnergyGroup::Kind::app, 0.2, 11),
                    group("macOS and other", EnergyGroup::Kind::system, 1, 12)};
    BatteryCareSettings s;
    s.favourites = {"Loved"};
    s.save(rig.defaults);
    BatteryCareStore& store = rig.go();
    const auto shown = visibleEnergyGroups(store, {}, false);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].name, "Loved");
    EXPECT_EQ(shown[1].name, "Heavy");
    struct Rate {
        double watts;
        const char* text;
        bool high;
    } rates[] = {{3.0, "5.0%/hr", true}, {2.994, "5.0%/hr", false}, {0.06, "0.1%/hr", false}, {0.054, "Idle", false}};
    for (const Rate& r : rates) {
        bool high = false;
        EXPECT_EQ(energyRateText(store.state(), r.watts, &high), r.text) << r.watts;
        EXPECT_EQ(high, r.high) << r.watts;
    }
    EXPECT_EQ(energyRateText(std::nullopt, 50), "Idle");
    std::unique_ptr<QWidget> card(makeEnergyCard(store));
    showCard(card.get());
    EXPECT_TRUE(shows(card.get(), "Each app includes its helper processes. Quitting one shows how much time you'd gain."));
    EXPECT_TRUE(shows(card.get(), "macOS"));
    EXPECT_TRUE(shows(card.get(), "15.0%/hr"));
    EXPECT_TRUE(shows(card.get(), QStringLiteral("Quit it to gain about %1 min").arg(*store.minutesGained(shown[1]))));
    EXPECT_EQ(card->findChildren<QPushButton*>().size() > 0, true);
    int quits = 0;
    for (QAbstractButton* b2 : card->findChildren<QAbstractButton*>())
        if (b2->isVisible() && b2->text() == "Quit") ++quits;
    EXPECT_EQ(quits, 2); // never on the system's row
    QWidget* heavyRow = nullptr;
    for (QWidget* row : card->findChildren<QWidget*>("energyRow"))
        if (row->accessibleName() == "Heavy") heavyRow = row;
    rig.measured[0].watts = 3; // only the rate moves: the row stays and shows it
    store.sampleTick();
    settle(card.get());
    EXPECT_TRUE(shows(card.get(), "5.0%/hr"));
    EXPECT_FALSE(shows(card.get(), "15.0%/hr"));
    EXPECT_TRUE(heavyRow && heavyRow->isVisible());
    rig.power.reading->isPluggedIn = true;
    store.sampleTick();
    settle(card.get());
    EXPECT_TRUE(shows(card.get(), "Shown as battery per hour if you unplugged now. Each app includes its helper processes."));
}

TEST(EnergyList, MenuPausesAndQuitAsksFirst) {
    Rig rig;
    rig.measured = {group("Music", EnergyGroup::Kind::app, 3, 40)};
    BatteryCareStore& store = rig.go();
    std::unique_ptr<QWidget> card(makeEnergyCard(store));
    showCard(card.get());
    QPushButton* pause = testing::findButton<QPushButton>(card.get(), "Pause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->toolTip(), "Pausing freezes it in place; it carries on exactly where it was when resumed.");
    QStringList items;
    for (QAction* a : pause->menu()->actions())
        if (!a->isSeparator()) items << a->text();
    EXPECT_EQ(items, QStringList({"Keep an Eye On It", "Pause for 1 Minute", "Pause for 5 Minutes", "Pause Until I Resume"}));
    pause->menu()->actions().at(2)->trigger();
    EXPECT_EQ(rig.signals, (std::vector<std::pair<std::int32_t, int>>{{40, SIGSTOP}}));
    settle(card.get());
    showCard(card.get());
    EXPECT_TRUE(shows(card.get(), "Paused"));
    pause = testing::findButton<QPushButton>(card.get(), "Pause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->menu()->actions().last()->text(), "Resume");

    rig.alerts.enqueueAnswer(1); // Cancel
    press(card.get(), "Quit");
    ASSERT_EQ(rig.alerts.shown().size(), 1u);
    EXPECT_EQ(rig.alerts.shown().back().messageText, "Quit Music?");
    EXPECT_EQ(rig.alerts.shown().back().buttons.first(), "Quit Music");
    EXPECT_EQ(rig.signals.size(), 1u);
    rig.alerts.enqueueAnswer(0);
    press(card.get(), "Quit");
    EXPECT_EQ(rig.signals.back(), std::make_pair(std::int32_t(40), int(SIGTERM)));
}

// --- agents and developer tools ---

TEST(AgentsCard, RowsSharesButtonsAndSettings) {
    Rig rig;
    BatteryState b = aBattery(70, false);
    b.maxCapacity = 5000;
    b.voltage = 0; // counts as 10 V: 50 Wh
    rig.power.reading = b;
    EnergyGroup claude = group("Claude Code", EnergyGroup::Kind::agent, 4, 500);
    claude.agent = AgentKind::claudeCode;
    EnergyGroup codex = group("Codex", EnergyGroup::Kind::agent, 0.1, 600);
    codex.agent = AgentKind::codex;
    codex.pids = {600, 601, 602};
    rig.measured = {claude, codex};
    BatteryCareStore& store = rig.go();
    store.sampleTick();
    AgentSession heavy;
    heavy.joules = 9000;
    EXPECT_EQ(agentShareText(heavy, store.state()), "5.0% of the battery so far");
    heavy.joules = 100;
    EXPECT_EQ(agentShareText(heavy, store.state()), std::nullopt);
    EXPECT_EQ(agentShareText(AgentSession{.joules = 9000}, std::nullopt), std::nullopt);
    store.tellsWhenAgentsFinish = [] { return true; };
    bool told = true;
    store.setTellsWhenAgentsFinish = [&told](bool on) { told = on; };
    std::unique_ptr<QWidget> card(makeAgentsCard(store));
    showCard(card.get());
    EXPECT_EQ(visibleCount(card.get(), "agentRow"), 2);
    EXPECT_TRUE(shows(card.get(), "Claude Code"));
    EXPECT_TRUE(shows(card.get(), "Working \u00B7 1 min"));
    EXPECT_TRUE(shows(card.get(), "Waiting \u00B7 3 processes"));
    EXPECT_TRUE(shows(card.get(), "4.0 W"));
    EXPECT_TRUE(shows(card.get(), "Below 15% on battery while an agent is working."));
    EXPECT_TRUE(shows(card.get(), "Tell me when an agent needs me or finishes"));
    auto* percent = shownChild<QSpinBox>(card.get(), "guardPercent");
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->minimum(), 5);
    EXPECT_EQ(percent->maximum(), 50);
    press(card.get(), "Pause");
    EXPECT_EQ(rig.signals.front(), std::make_pair(std::int32_t(500), int(SIGSTOP)));
    settle(card.get());
    showCard(card.get());
    EXPECT_TRUE(shows(card.get(), "Paused"));
    EXPECT_TRUE(shows(card.get(), "Resume"));
    vantrel::testing::saveScreenshot(card.get(), QStringLiteral("battery_agents_card_working_and_paused"));
    rig.alerts.enqueueAnswer(1);
    press(card.get(), "Stop");
    EXPECT_EQ(rig.alerts.shown().back().messageText, "Stop Claude Code?");
    EXPECT_EQ(rig.alerts.shown().back().buttons.first(), "Stop");
    EXPECT_EQ(rig.alerts.shown().back().informativeText,
              "It's asked to stop, like pressing Control-C. Work it hasn't saved may be lost.");

    rig.measured = {group("macOS and other", EnergyGroup::Kind::system, 2, 2)}; // the agents ended
    store.sampleTick();
    settle(card.get());
    showCard(card.get());
    EXPECT_TRUE(shows(card.get(), "No agents running right now."));
}

TEST(DevToolsCard, DrawsVerbsAndThermalSubtitles) {
    Rig rig;
    BatteryState b = aBattery(70, false);
    b.maxCapacity = 5000;
    b.voltage = 10; // 50 Wh
    rig.power.reading = b;
    EnergyGroup docker = group("Docker", EnergyGroup::Kind::drain, 0.02, 700);
    docker.drain = DrainKind::docker;
    EnergyGroup sim = group("Simulators", EnergyGroup::Kind::drain, 2.5, 701);
    sim.drain = DrainKind::simulator;
    EnergyGroup dev = group("Dev server", EnergyGroup::Kind::drain, 1, 702);
    dev.drain = DrainKind::devServer;
    dev.detail = QStringLiteral("node ./node_modules/.bin/vite --port 5173");
    rig.measured = {docker, sim, dev};
    rig.power.thermal = ThermalState::serious;
    BatteryCareStore& store = rig.go();
    EXPECT_EQ(devToolDrawText(store.state(), 0.02), "0.0 W");
    EXPECT_EQ(devToolDrawText(store.state(), 2.5), "5.0%/hr");
    EXPECT_EQ(devToolDrawText(std::nullopt, 2.5), "2.5 W");
    std::unique_ptr<QWidget> card(makeDevToolsCard(store));
    showCard(card.get());
    EXPECT_TRUE(shows(card.get(), "Your Mac is hot and slowing down to cool off: builds and tests take longer right now."));
    EXPECT_TRUE(shows(card.get(), "Shut Down"));
    vantrel::testing::saveScreenshot(card.get(), QStringLiteral("battery_dev_tools_card_hot"));
    EXPECT_EQ(devToolDescription(docker), "Docker's Linux machine keeps running even with no containers busy.");
    rig.alerts.enqueueAnswer(1);
    press(card.get(), "Shut Down");
    EXPECT_EQ(rig.alerts.shown().back().messageText, "Shut Down Simulators?");
    EXPECT_EQ(rig.alerts.shown().back().buttons.first(), "Shut Down Simulators");
    EXPECT_EQ(rig.alerts.shown().back().informativeText, "It's asked to stop, never forced.");
    struct T {
        ThermalState state;
        const char* text;
    } table[] = {{ThermalState::nominal, "Things that keep using power after you've stopped using them. Your Mac is cool and at full speed."},
                 {ThermalState::fair, "Your Mac is warm but running at full speed."},
                 {ThermalState::critical, "Your Mac is very hot and much slower until it cools."}};
    for (const T& t : table) EXPECT_EQ(devToolsSubtitle(t.state), t.text);
    rig.measured = {group("macOS and other", EnergyGroup::Kind::system, 2, 2)}; // the tools ended
    store.sampleTick();
    settle(card.get());
    showCard(card.get());
    EXPECT_TRUE(shows(card.get(), "Nothing running in the background: no Docker, simulators, local models or dev servers."));
}

// --- unattended changes and the automation card ---

TEST(UnattendedChanges, RowsFollowThePolicyWithinTheCeiling) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.helper->status.policy.allowed[ChargeOrigin::mcp] = {ChargeAction::topUp, ChargeAction::discharge, ChargeAction::setLimit};
    rig.loop.runPending();
    store.refreshHelperStatus();
    rig.loop.runPending();
    EXPECT_EQ(allowedChangesLine(store.helper(), ChargeOrigin::mcp), "AI agents (MCP): Change the limit, Top up");
    EXPECT_EQ(allowedChangesLine(std::nullopt, ChargeOrigin::cli), "The vantrel command: no charging changes");
    EXPECT_EQ(unattendedDetail(store.helper(), ChargeOrigin::cli), "Not allowed");
    EXPECT_EQ(unattendedCandidates(ChargeOrigin::smartTopUp).size(), 1u);
    EXPECT_EQ(unattendedCandidates(ChargeOrigin::keepAwake).size(), 1u);
    // The helper would refuse a policy beyond a ceiling, so the rest starts from one within them.
    rig.helper->status.policy.allowed[ChargeOrigin::mcp] = {ChargeAction::topUp};
    store.refreshHelperStatus();
    rig.loop.runPending();
    std::unique_ptr<QWidget> block(makeUnattendedChangesBlock(store));
    showCard(block.get());
    EXPECT_TRUE(shownChild<SettingsBlock>(block.get(), QString())->isEnabled());
    auto* cli = shownChild<KitButton>(block.get(), "unattended.cli");
    ASSERT_NE(cli, nullptr);
    EXPECT_EQ(cli->text(), "Allow\u2026");
    // Top up first, then the limit: shown in declaration order.
    cli->menu()->actions().at(1)->trigger();
    rig.loop.runPending();
    settle(block.get());
    ASSERT_EQ(rig.helper->policies.size(), 1u) << store.helperProblem().value_or("none").toStdString();
    cli = shownChild<KitButton>(block.get(), "unattended.cli");
    cli->menu()->actions().at(0)->trigger();
    rig.loop.runPending();
    settle(block.get());
    showCard(block.get());
    EXPECT_TRUE(shows(block.get(), "Change the limit, Top up"));
    EXPECT_EQ(rig.helper->policies.back().allowed.at(ChargeOrigin::cli), (ChargeActions{ChargeAction::setLimit, ChargeAction::topUp}));
    EXPECT_EQ(shownChild<KitButton>(block.get(), "unattended.cli")->text(), "Change\u2026");
    EXPECT_TRUE(shownChild<SettingsBlock>(block.get(), QString())->isEnabled());

    rig.service.current = ChargeHelperService::Status::notRegistered;
    store.refreshInstallState();
    settle(block.get());
    showCard(block.get());
    EXPECT_FALSE(shownChild<SettingsBlock>(block.get(), QString())->isEnabled());
    EXPECT_TRUE(shows(block.get(), "Not allowed"));
}

TEST(UnattendedChanges, BlockIsDisabledWhileAChangeIsInFlight) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    std::unique_ptr<QWidget> block(makeUnattendedChangesBlock(store));
    showCard(block.get());
    rig.helper->holdReplies = true;
    shownChild<KitButton>(block.get(), "unattended.link")->menu()->actions().at(0)->trigger();
    rig.loop.runPending();
    EXPECT_FALSE(shownChild<SettingsBlock>(block.get(), QString())->isEnabled());
    rig.helper->release();
    rig.loop.runPending();
    rig.helper->release();
    rig.loop.runPending();
    EXPECT_TRUE(shownChild<SettingsBlock>(block.get(), QString())->isEnabled());
}

TEST(AutomationCard, Snippets) {
    EXPECT_EQ(shellQuoted("/Users/me/my'tools/vantrel"), "'/Users/me/my'\\''tools/vantrel'");
    EXPECT_EQ(jsonQuoted("/a/b\"c\\d"), "\"/a/b\\\"c\\\\d\"");
    EXPECT_EQ(mcpSnippet(AgentClient::claude, "/x/vantrel"), "claude mcp add vantrel -- '/x/vantrel' mcp");
    EXPECT_EQ(mcpSnippet(AgentClient::codex, "/x/vantrel"),
              "# ~/.codex/config.toml\n[mcp_servers.vantrel]\ncommand = \"/x/vantrel\"\nargs = [\"mcp\"]");
    EXPECT_EQ(mcpSnippet(AgentClient::cursor, "/x/vantrel"),
              "// ~/.cursor/mcp.json\n{ \"mcpServers\": { \"vantrel\": { \"command\": \"/x/vantrel\", \"args\": [\"mcp\"] } } }");
    EXPECT_EQ(hookSnippet(AgentClient::codex, "/x/vantrel"), "notify = [\"/x/vantrel\", \"notify\", \"Codex finished\"]");
    const QStringList lines = sampleCommands(std::nullopt).split('\n');
    ASSERT_EQ(lines.size(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[i].indexOf('#'), 39) << i;
    EXPECT_TRUE(lines[1].endsWith("# for your prompt: 82%\u26A1 31\u00B0"));
    EXPECT_EQ(hookSnippet(AgentClient::claude, {}).split('\n').size(), 5);
    EXPECT_FALSE(hookSnippet(AgentClient::claude, {}).endsWith('\n'));
    EXPECT_EQ(agentClientFromRaw("cursor"), AgentClient::cursor);
    EXPECT_EQ(agentClientFromRaw("Cursor"), std::nullopt);
    EXPECT_EQ(agentActionLabel("top_up"), "Top up to 100%");
    EXPECT_EQ(agentActionLabel("made_up"), "made_up");
    const QDateTime now(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(relativeDateText(now.addSecs(-120), now), "2 minutes ago");
    EXPECT_EQ(relativeDateText(now.addDays(-1), now), "yesterday");
}

TEST(AutomationCard, EachClientInstallTheToggleAndTheRequestList) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    for (int i = 0; i < 30; ++i)
        store.logAgentAction(AgentAction{QDateTime::currentDateTimeUtc().addSecs(-60 * (30 - i)), QStringLiteral("Claude Code"),
                                         i == 29 ? QStringLiteral("top_up") : QStringLiteral("keep_awake"), i % 2 == 0});
    BatteryPartsServices services;
    bool installed = true;
    QString copied;
    bool opened = false;
    services.commandIsInstalled = [&] { return installed; };
    services.installCommand = [] { return std::optional<QString>("Couldn't link ~/.local/bin/vantrel."); };
    services.commandPath = [] { return QStringLiteral("/home/me/.local/bin/vantrel"); };
    services.copyText = [&](const QString& t) { copied = t; };
    services.openAgentsPage = [&] { opened = true; };
    std::unique_ptr<QWidget> card(makeBatteryAutomationCard(store, services));
    showCard(card.get());
    EXPECT_TRUE(shows(card.get(), "Reinstall"));
    EXPECT_TRUE(shows(card.get(), "Installed in ~/.local/bin. If Terminal can't find vantrel, add ~/.local/bin to your PATH."));
    EXPECT_EQ(visibleCount(card.get(), "request"), 8);
    EXPECT_TRUE(shows(card.get(), "Claude Code: Top up to 100%"));
    for (AgentClient c : {AgentClient::codex, AgentClient::cursor}) {
        shownChild<KitButton>(card.get(), QStringLiteral("client.") + rawValue(c))->click();
        settle(card.get());
        showCard(card.get());
        EXPECT_TRUE(shows(card.get(), mcpSnippet(c, "/home/me/.local/bin/vantrel")));
        EXPECT_TRUE(shows(card.get(), hookSnippet(c, "/home/me/.local/bin/vantrel")));
        EXPECT_TRUE(shows(card.get(), hookDescription(c)));
    }
    press(card.get(), "Copy");
    EXPECT_EQ(copied, sampleCommands(store.state()));
    press(card.get(), "AI Agents & Automation\u2026");
    EXPECT_TRUE(opened);

    auto* awake = shownChild<ToggleSwitch>(card.get(), "keepAwakePermission");
    awake->click();
    awake = shownChild<ToggleSwitch>(card.get(), "keepAwakePermission");
    EXPECT_EQ(store.settings().agentPermissions.count("keep_awake"), 1u);
    settle(card.get());
    shownChild<ToggleSwitch>(card.get(), "keepAwakePermission")->click();
    settle(card.get());
    shownChild<ToggleSwitch>(card.get(), "keepAwakePermission")->click();
    EXPECT_EQ(store.settings().agentPermissions, std::set<QString>({"keep_awake"}));
    EXPECT_EQ(BatteryCareSettings::load(rig.defaults).agentPermissions, std::set<QString>({"keep_awake"}));

    press(card.get(), "Reinstall");
    settle(card.get());
    showCard(card.get());
    EXPECT_TRUE(shows(card.get(), "Couldn't link ~/.local/bin/vantrel."));
    EXPECT_FALSE(shows(card.get(), "Installed in ~/.local/bin. If Terminal can't find vantrel, add ~/.local/bin to your PATH."));

    press(card.get(), "Clear");
    settle(card.get());
    showCard(card.get());
    EXPECT_FALSE(shows(card.get(), "What agents asked for"));
    EXPECT_TRUE(store.agentLog().empty());
}

// --- a reading that only changes values keeps every card's widgets ---

// The live widgets of that name, in creation order.
QList<QPointer<QWidget>> liveChildren(QWidget* root, const QString& name) {
    QList<QPointer<QWidget>> out;
    for (QWidget* w : root->findChildren<QWidget*>(name)) out << QPointer<QWidget>(w);
    return out;
}

// The same widgets, none deleted, hidden or new (their order may change).
bool sameWidgets(const QList<QPointer<QWidget>>& before, const QList<QPointer<QWidget>>& after) {
    std::set<QWidget*> a, b;
    for (const auto& w : before) {
        if (!w || w->isHidden()) return false;
        a.insert(w);
    }
    for (const auto& w : after) b.insert(w);
    return a == b && a.size() == size_t(before.size());
}

QWidget* rowNamed(QWidget* card, const QString& name) {
    for (QWidget* row : card->findChildren<QWidget*>("energyRow"))
        if (row->accessibleName() == name) return row;
    return nullptr;
}

TEST(ValuesInPlace, EnergyRowsKeepTheirWidgetsWhenRatesOrderAndMinutesMove) {
    Rig rig;
    BatteryState b = aBattery(50, false);
    b.maxCapacity = 5000;
    b.voltage = 12; // 60 Wh
    b.hardwarePercent = 50;
    rig.power.reading = b;
    rig.measured = {group("Heavy", EnergyGroup::Kind::app, 9, 10), group("Light", EnergyGroup::Kind::app, 1, 11)};
    BatteryCareStore& store = rig.go();
    std::unique_ptr<QWidget> card(makeEnergyCard(store));
    showCard(card.get());
    const auto rows = liveChildren(card.get(), "energyRow");
    const auto labels = liveChildren(card.get(), "energyRate");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rowNamed(card.get(), "Heavy")->findChild<QLabel*>("energyGain"), nullptr);

    rig.measured = {group("Heavy", EnergyGroup::Kind::app, 0.2, 10), group("Light", EnergyGroup::Kind::app, 12, 11)};
    store.sampleTick();
    settle(card.get());
    showCard(card.get());
    EXPECT_TRUE(sameWidgets(rows, liveChildren(card.get(), "energyRow")));
    EXPECT_TRUE(sameWidgets(labels, liveChildren(card.get(), "energyRate")));
    QWidget* heavy = rowNamed(card.get(), "Heavy");
    QWidget* light = rowNamed(card.get(), "Light");
    ASSERT_TRUE(heavy && light);
    EXPECT_LT(light->y(), heavy->y()); // now the heavier one, first
    EXPECT_EQ(heavy->findChild<QLabel*>("energyRate")->text(), "0.3%/hr");
    EXPECT_EQ(light->findChild<QLabel*>("energyRate")->text(), "20.0%/hr");
    EXPECT_EQ(heavy->findChild<QLabel*>("energyGain"), nullptr); // too little to gain now
    const auto minutes = store.minutesGained(visibleEnergyGroups(store, {}, false).front());
    auto* gain = light->findChild<QLabel*>("energyGain");
    EXPECT_EQ(gain != nullptr, minutes.has_value());
    if (gain && minutes) {
        EXPECT_EQ(gain->text(), QStringLiteral("Quit it to gain about %1 min").arg(*minutes));
        EXPECT_TRUE(gain->isVisible());
    }

    rig.alerts.enqueueAnswer(1); // Cancel: the first Quit is the first row's
    press(card.get(), "Quit");
    EXPECT_EQ(rig.alerts.shown().back().messageText, "Quit Light?");

    rig.measured[0].watts = 9; // the minutes come back, into the same row
    store.sampleTick();
    settle(card.get());
    showCard(card.get());
    EXPECT_TRUE(sameWidgets(rows, liveChildren(card.get(), "energyRow")));
    ASSERT_NE(heavy->findChild<QLabel*>("energyGain"), nullptr);
    EXPECT_TRUE(heavy->findChild<QLabel*>("energyGain")->isVisible());
    EXPECT_EQ(heavy->findChild<QLabel*>("energyGain")->text(),
              QStringLiteral("Quit it to gain about %1 min").arg(store.minutesGained(visibleEnergyGroups(store, "Heavy", false).at(0)).value_or(-1)));
}

TEST(ValuesInPlace, AgentRowsKeepTheirWidgetsWhenWattsAndSharesMove) {
    Rig rig;
    BatteryState b = aBattery(70, false);
    b.maxCapacity = 5000;
    b.voltage = 10; // 50 Wh
    rig.power.reading = b;
    EnergyGroup claude = group("Claude Code", EnergyGroup::Kind::agent, 4, 500);
    claude.agent = AgentKind::claudeCode;
    EnergyGroup codex = group("Codex", EnergyGroup::Kind::agent, 2, 600);
    codex.agent = AgentKind::codex;
    rig.measured = {claude, codex};
    BatteryCareStore& store = rig.go();
    store.sampleTick();
    std::unique_ptr<QWidget> card(makeAgentsCard(store));
    showCard(card.get());
    const auto rows = liveChildren(card.get(), "agentRow");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(shows(card.get(), "4.0 W"));

    rig.measured[0].watts = 5.5;
    store.sampleTick();
    settle(card.get());
    showCard(card.get());
    EXPECT_TRUE(sameWidgets(rows, liveChildren(card.get(), "agentRow")));
    EXPECT_TRUE(shows(card.get(), "5.5 W"));
    EXPECT_FALSE(shows(card.get(), "4.0 W"));
    QStringList shares;
    for (const auto& [id, a] : store.agents().sessions)
        if (const auto share = agentShareText(a, store.state())) shares << *share;
    for (const QString& share : shares) EXPECT_TRUE(shows(card.get(), share)) << share.toStdString();
}

TEST(ValuesInPlace, AutomationCardWritesThePromptSampleInPlace) {
    Rig rig;
    rig.power.reading = aBattery(70, false);
    BatteryCareStore& store = rig.go();
    BatteryPartsServices services;
    QString copied;
    services.commandIsInstalled = [] { return true; };
    services.commandPath = [] { return QStringLiteral("/home/me/.local/bin/vantrel"); };
    services.copyText = [&](const QString& t) { copied = t; };
    std::unique_ptr<QWidget> card(makeBatteryAutomationCard(store, services));
    showCard(card.get());
    const auto blocks = liveChildren(card.get(), "codeBlock");
    const auto toggles = liveChildren(card.get(), "keepAwakePermission");
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_TRUE(shows(card.get(), sampleCommands(store.state())));

    rig.power.reading->percent = 41;
    store.sampleTick();
    settle(card.get());
    showCard(card.get());
    EXPECT_TRUE(sameWidgets(blocks, liveChildren(card.get(), "codeBlock")));
    EXPECT_TRUE(sameWidgets(toggles, liveChildren(card.get(), "keepAwakePermission")));
    ASSERT_TRUE(sampleCommands(store.state()).contains("# for your prompt: 41%"));
    EXPECT_TRUE(shows(card.get(), sampleCommands(store.state())));
    press(card.get(), "Copy");
    EXPECT_EQ(copied, sampleCommands(store.state())); // the text shown now, not the one built with the block
}

// --- schedule, alerts, menu bar, devices ---

TEST(ScheduleBlock, EmptyListAddAndApproval) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    BatteryPartsServices services;
    services.dayNames = {"S", "M", "T", "W", "T", "F", "S"};
    std::unique_ptr<QWidget> block(makeScheduleBlock(store, services));
    showCard(block.get());
    EXPECT_TRUE(shows(block.get(), "For example, top up to 100% on weekday mornings before your commute."));
    EXPECT_FALSE(shows(block.get(), "Schedules need an administrator's approval"));
    EXPECT_TRUE(shows(block.get(), "Top up 2 hours before a trip in your calendar."));
    press(block.get(), "Add Schedule");
    settle(block.get());
    press(block.get(), "Add Schedule");
    settle(block.get());
    ASSERT_EQ(store.settings().schedules.size(), 2u);
    const BatterySchedule& first = store.settings().schedules[0];
    EXPECT_NE(first.id, store.settings().schedules[1].id);
    EXPECT_EQ(first.days, (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(first.time, 420);
    EXPECT_EQ(first.action, BatterySchedule::Action::topUp);
    EXPECT_FALSE(shows(block.get(), "For example, top up to 100% on weekday mornings before your commute."));
    EXPECT_TRUE(shows(block.get(), "Schedules need an administrator's approval"));
    showCard(block.get(), 760);

    auto* action = shownChild<QComboBox>(block.get(), "scheduleAction");
    action->setCurrentIndex(2); // Set the limit to
    settle(block.get());
    auto* limit = shownChild<QSpinBox>(block.get(), "scheduleLimit");
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->minimum(), 50);
    EXPECT_EQ(limit->maximum(), 100);
    EXPECT_EQ(limit->singleStep(), 5);
    shownChild<QTimeEdit>(block.get(), "scheduleTime")->setTime(QTime(18, 45));
    EXPECT_EQ(store.settings().schedules[0].time, 1125);
    shownChild<QPushButton>(block.get(), "day1")->click();
    EXPECT_TRUE(store.settings().schedules[0].days.contains(1));
    EXPECT_EQ(scheduleChargeActions(store.settings().schedules), (ChargeActions{ChargeAction::setLimit, ChargeAction::topUp}));
    showCard(block.get(), 760);

    store.setAutomationPermission(ChargeOrigin::schedule, {ChargeAction::setLimit, ChargeAction::topUp}, true, true, {});
    rig.loop.runPending();
    settle(block.get());
    EXPECT_FALSE(shows(block.get(), "Schedules need an administrator's approval"));
    shownChild<KitButton>(block.get(), "removeSchedule")->click();
    settle(block.get());
    EXPECT_EQ(store.settings().schedules.size(), 1u);
}

TEST(ScheduleBlock, TripsAskTheStoresCalendarFirst) {
    struct Case {
        const char* name;
        CalendarAccess access;
        bool grants;
        std::optional<QString> error;
        int requests;
        bool on;
    } cases[] = {
        {"not asked yet, granted", CalendarAccess::notDetermined, true, std::nullopt, 1, true},
        {"not asked yet, refused", CalendarAccess::notDetermined, false, std::nullopt, 1, false},
        {"the system fails", CalendarAccess::notDetermined, true, QStringLiteral("The calendar database is locked."), 1, false},
        {"adding events only", CalendarAccess::writeOnly, false, std::nullopt, 1, false},
        {"full access already", CalendarAccess::fullAccess, false, std::nullopt, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRig rig;
        SimCalendarStore calendar(rig.loop, nlohmann::json::object());
        calendar.setAccess(c.access);
        calendar.setRequestAnswer(c.grants, c.error);
        rig.calendar = &calendar;
        BatteryCareStore& store = rig.start();
        rig.loop.runPending();
        std::unique_ptr<QWidget> block(makeScheduleBlock(store, BatteryPartsServices{}));
        showCard(block.get());
        SettingsToggleRow* trips = shownChild<SettingsToggleRow>(block.get(), QString());
        ASSERT_NE(trips, nullptr);
        trips->toggle()->click();
        EXPECT_FALSE(trips->toggle()->isChecked() && c.requests) << "off while the question is open";
        rig.loop.runPending();
        settle(block.get());
        EXPECT_EQ(calendar.requests(), c.requests);
        EXPECT_EQ(store.settings().smartTopUp, c.on);
        EXPECT_EQ(BatteryCareSettings::load(rig.defaults).smartTopUp, c.on) << "a refusal saves nothing";
        if (!c.on) continue;
        showCard(block.get(), 760);
        EXPECT_TRUE(shows(block.get(), "Needs an administrator's approval"));
        if (c.requests) vantrel::testing::saveScreenshot(block.get(), QStringLiteral("battery_schedule_trips_after_calendar_access"));
        auto* hours = shownChild<QSpinBox>(block.get(), "tripHours");
        ASSERT_NE(hours, nullptr);
        EXPECT_EQ(hours->minimum(), 1);
        EXPECT_EQ(hours->maximum(), 12);
        hours->setValue(3);
        settle(block.get());
        EXPECT_TRUE(shows(block.get(), "Top up 3 hours before a trip in your calendar."));
        shownChild<SettingsToggleRow>(block.get(), QString())->toggle()->click();
        rig.loop.runPending();
        EXPECT_EQ(calendar.requests(), c.requests) << "switching off never asks";
        EXPECT_FALSE(store.settings().smartTopUp);
    }
}

TEST(AlertsAndMenuBar, RowsRangesAndTheMenuBarPicker) {
    StoreRig rig;
    BatteryCareSettings s;
    s.alertHotTemperature = 41.7;
    s.save(rig.defaults);
    rig.service.current = ChargeHelperService::Status::notRegistered;
    BatteryCareStore& store = rig.start();
    std::unique_ptr<QWidget> alerts(makeBatteryAlertsBlock(store));
    showCard(alerts.get());
    EXPECT_FALSE(shows(alerts.get(), "Time to calibrate"));
    EXPECT_EQ(shownChild<QSpinBox>(alerts.get(), "alertHotTemperature")->text(), "41\u00B0");
    struct Range {
        const char* name;
        int min, max, step;
    } ranges[] = {{"alertLowPercent", 5, 50, 5}, {"alertMinutesLeft", 5, 60, 5}, {"alertHotTemperature", 35, 50, 1}};
    for (const Range& r : ranges) {
        auto* box = shownChild<QSpinBox>(alerts.get(), r.name);
        EXPECT_EQ(box->minimum(), r.min) << r.name;
        EXPECT_EQ(box->maximum(), r.max) << r.name;
        EXPECT_EQ(box->singleStep(), r.step) << r.name;
    }
    rig.service.current = ChargeHelperService::Status::enabled;
    store.refreshInstallState();
    settle(alerts.get());
    showCard(alerts.get());
    EXPECT_TRUE(shows(alerts.get(), "Every 30 days while the limit is on."));

    std::unique_ptr<QWidget> menuBar(makeBatteryMenuBarBlock(store));
    showCard(menuBar.get());
    auto* picker = shownChild<QComboBox>(menuBar.get(), "menuBarShows");
    EXPECT_EQ(picker->itemText(1), "Battery percentage");
    picker->setCurrentIndex(1);
    EXPECT_EQ(store.settings().menuBarShows, MenuBarShows::percent);
}

TEST(DevicesBlock, HintRowsAndDetails) {
    struct Case {
        MobileBattery device;
        const char* detail;
        const char* symbol;
    } cases[] = {
        {{"1", "Anna's iPhone", "iPhone15,2", 64, true, false, 0.874, 312}, "Health 87% \u00B7 312 cycles", "iphone"},
        {{"2", "iPad", "iPad13,4", 50, false, false, 0.875, std::nullopt}, "Health 88%", "ipad"},
        {{"3", "Old", "ipad2,1", std::nullopt, false, true, std::nullopt, std::nullopt},
         "Tap Trust on the device to read its battery \u00B7 Wi-Fi", "iphone"},
        {{"4", "Blank", "", 10, false, false, std::nullopt, std::nullopt}, "", "iphone"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(deviceDetail(c.device), c.detail);
        EXPECT_EQ(deviceSymbol(c.device), c.symbol);
    }
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    EXPECT_FALSE(showsDevicesBlock(store));
    std::unique_ptr<QWidget> block(makeDevicesBlock(store));
    showCard(block.get());
    EXPECT_TRUE(shows(block.get(), "Connect an iPhone or iPad with a cable to see its battery health."));
    store.setDevices({cases[0].device, cases[2].device});
    EXPECT_TRUE(showsDevicesBlock(store));
    settle(block.get());
    showCard(block.get());
    EXPECT_FALSE(shows(block.get(), "Connect an iPhone or iPad with a cable to see its battery health."));
    EXPECT_TRUE(shows(block.get(), "64% \u26A1"));
    EXPECT_EQ(visibleCount(block.get(), "deviceRow"), 2);
}

TEST(BatteryPageParts, PlacedOnBothTabsInOrder) {
    Rig rig;
    BatteryCareStore& store = rig.go();
    QWidget use, settings;
    auto* useLayout = new QVBoxLayout(&use);
    auto* settingsLayout = new QVBoxLayout(&settings);
    auto* powerModes = new QWidget;
    settingsLayout->addWidget(powerModes);
    addBatteryPageParts(store, useLayout, settingsLayout, {});
    ASSERT_EQ(settingsLayout->count(), 6);
    EXPECT_EQ(settingsLayout->itemAt(0)->widget()->objectName(), "scheduleBlock");
    EXPECT_EQ(settingsLayout->itemAt(1)->widget()->objectName(), "unattendedChangesBlock");
    EXPECT_EQ(settingsLayout->itemAt(2)->widget(), powerModes);
    EXPECT_EQ(settingsLayout->itemAt(3)->widget()->objectName(), "alertsBlock");
    EXPECT_EQ(settingsLayout->itemAt(4)->widget()->objectName(), "menuBarBlock");
    EXPECT_EQ(useLayout->count(), 4);
    use.show();
    QApplication::processEvents();
    EXPECT_FALSE(useLayout->itemAt(3)->widget()->isVisible()); // no devices and no device framework
    store.setDevices({MobileBattery{"1", "Phone", "iPhone1,1", 10, false, false, std::nullopt, std::nullopt}});
    EXPECT_TRUE(useLayout->itemAt(3)->widget()->isVisible());
}

} // namespace
} // namespace vantrel
