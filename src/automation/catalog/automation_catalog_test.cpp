#include "automation/catalog/automation_catalog.h"

#include "automation/consent/agent_access_store.h"
#include "automation/links/links_test_support.h"
#include "kit/base/json.h"
#include "kit/services/files/format_bytes.h"
#include "platform/core/user_defaults.h"
#include "automation/server/automation_socket.h"
#include "kit/testing/test_environment.h"
#include "platform/windows/sim_windows.h"

#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantrel;
using json::Json;

namespace {

const QString kActionsRefusal = QStringLiteral(
    "The user hasn't allowed this. They can turn on \u201CLet agents and scripts run actions\u201D in Vantrel \u203A AI "
    "Agents & Automation.");
const QString kDestructiveRefusal = QStringLiteral(
    "The user hasn't allowed this. They can turn on \u201CLet agents do things that can't be undone\u201D in Vantrel "
    "\u203A AI Agents & Automation.");
const QString kClipboardRefusal = QStringLiteral(
    "The user hasn't allowed this. They can turn on \u201CLet agents use clipboard and snippet text\u201D in Vantrel "
    "\u203A AI Agents & Automation.");

struct CatalogTest : ::testing::Test, vantrel::testing::LinkWorld {
    MemoryUserDefaults defaults;
    AgentAccessStore access{defaults, loop.clock()};
    AutomationCatalog catalog{loop, access, handler};
    SimWindows windows{loop};

    std::vector<AutomationCommand> commands;
    std::vector<QString> ran;
    std::vector<QString> notchPanels;
    std::vector<BasketItem> basket;
    std::vector<std::vector<BasketItem>> trashed;
    std::function<void()> finishMove; // set while a move waits
    bool holdMoves = false;
    std::vector<AgentAction> log;
    std::vector<std::pair<QString, ChargeOrigin>> batteryLinks;
    std::set<QString> allowedAgentActions;
    std::set<std::pair<ChargeOrigin, ChargeAction>> policy;
    bool helperInstalled = false;
    bool helperStatus = true;
    std::function<void()> finishRefresh;
    std::vector<std::int32_t> quitRequests;

    void SetUp() override {
        addSwitchable(ToolID::keepAwake);
        addSwitchable(ToolID::clipboardHistory);
        addPlain(ToolID::diskCleanup);
        addPlain(ToolID::batteryCare);
        catalog.setDirectory(directory.get());

        auto command = [this](const char* id, const char* title, std::optional<QString> subtitle = std::nullopt,
                              std::optional<QString> panel = std::nullopt) {
            AutomationCommand c;
            c.id = QString::fromUtf8(id);
            c.title = QString::fromUtf8(title);
            c.subtitle = subtitle;
            c.notchPanel = panel;
            c.run = [this, id = c.id] { ran.push_back(id); };
            commands.push_back(c);
        };
        command("clip.paste", "Paste from clipboard history");
        command("awake.toggle", "Toggle Keep Awake", QString("Keep the Mac awake"));
        command("snippet.insert", "Insert a snippet");
        command("timer.start", "Start a timer", std::nullopt, QString("timers"));
        command("battery.topUp", "Top up the battery");
        command("battery.limit", "Set the charge limit");
        command("status", "A command that shares a built-in id");

        AutomationSources& s = catalog.sources();
        s.commands.commands = [this] { return commands; };
        s.commands.matchScore = [](const QString& title, const QStringList& words, const QString& query)
            -> std::optional<double> {
            if (title.contains(query, Qt::CaseInsensitive)) return 1.0;
            for (const auto& w : words)
                if (w.contains(query, Qt::CaseInsensitive)) return 0.5;
            return std::nullopt;
        };
        s.basket.items = [this] { return basket; };
        s.basket.moveToTrash = [this](const std::vector<BasketItem>& items, std::function<void()> done) {
            trashed.push_back(items);
            finishMove = [this, items, done] {
                for (const auto& item : items)
                    std::erase_if(basket, [&](const BasketItem& b) { return b.url == item.url && !b.url.path().endsWith("locked"); });
                done();
            };
            if (!holdMoves) finishMove();
        };
        s.aiUsage.reading = [](AIUsageAgent) { return std::nullopt; };
        s.aiSessions.sessions = [] { return std::vector<AISession>{}; };
        s.audio.isOn = [] { return false; };
        s.audio.snapshot = [] { return AudioSnapshot{}; };
        s.audio.displayName = [](const AudioDeviceInfo& d) { return d.name; };
        s.battery.logAgentAction = [this](const AgentAction& r) { log.push_back(r); };
        s.battery.allowsAgentAction = [this](const QString& a, ChargeOrigin) { return allowedAgentActions.count(a) > 0; };
        s.battery.runLink = [this](const QString& l, ChargeOrigin o) { batteryLinks.emplace_back(l, o); };
        s.battery.policyAllows = [this](ChargeOrigin o, ChargeAction a) { return policy.count({o, a}) > 0; };
        s.battery.hasHelperStatus = [this] { return helperStatus; };
        s.battery.helperInstalled = [this] { return helperInstalled; };
        s.battery.refreshHelperStatus = [this](std::function<void()> done) {
            finishRefresh = [this, done] {
                helperStatus = true;
                done();
            };
        };
        s.openNotchPanel = [this](const QString& panel) { notchPanels.push_back(panel); };

        windows.setOwnProcessId(100);
        windows.addApp({100, "Vantrel", "com.example.Vantrel"});
        windows.addApp({200, "Text Edit", "com.apple.TextEdit"});
        windows.addApp({300, "Menu Thing", "com.example.menu", ActivationPolicy::accessory});
        windows.addApp({400, "", "com.example.nameless"});
        s.workspace.windowServer = &windows;
        s.workspace.requestQuit = [this](const RunningApplication& app) {
            quitRequests.push_back(app.pid);
            return true;
        };
    }

    void allow(bool actions, bool destructive, bool clipboard) { access.setSettings({actions, destructive, clipboard}); }

    // One request through the request layer, as the socket would deliver it.
    Json request(const Json& body) {
        std::optional<QByteArray> reply;
        AutomationRequests::handle(QByteArray::fromStdString(body.dump()), &catalog,
                                   [&](QByteArray bytes) { reply = bytes; });
        loop.runPending();
        if (!reply) return nullptr;
        return *json::parse(*reply);
    }
    Json run(const QString& action, Json arguments = Json::object(), std::optional<QString> confirm = std::nullopt,
             const QString& client = "Claude Code", const char* via = "cli") {
        Json body = {{"op", "run"}, {"action", action}, {"arguments", arguments}, {"client", client}, {"via", via}};
        if (confirm) body["confirm"] = *confirm;
        return request(body);
    }
    static Json failed(const QString& error) { return Json{{"ok", false}, {"error", error}}; }
    Json listing(const QString& query = {}) { return request(Json{{"op", "catalog"}, {"query", query}}).at("result"); }
    static std::vector<std::string> ids(const Json& array) {
        std::vector<std::string> out;
        for (const auto& item : array) out.push_back(item.at("id"));
        return out;
    }
};

// ---- entries and listing ----

TEST_F(CatalogTest, EntriesAndKinds) {
    EXPECT_EQ(ids(listing()["tools"]), (std::vector<std::string>{"status", "ai_usage", "ai_sessions", "audio",
                                                                  "cleanup_basket", "open_link",
                                                                  "move_basket_to_trash", "quit_app"}));
    for (const char* kind : {"read", "action", "destructive"})
        EXPECT_EQ(AutomationCatalog::rawValue(*AutomationCatalog::kindFromRawValue(kind)), QString(kind));
    for (const char* text : {"Read", "", "reads"}) EXPECT_FALSE(AutomationCatalog::kindFromRawValue(text));
    // Capture is held back, so the link title never mentions it.
    EXPECT_EQ(AutomationCatalog::entries()[5].title,
              QStringLiteral("Run a vantrel:// link: vantrel://<tool>/open, /on or /off for any tool (clipboard, awake, "
                             "audio\u2026), and each tool's own links"));
}

TEST_F(CatalogTest, ListingFollowsTheSwitchesAndQuery) {
    Json all = listing();
    EXPECT_EQ(ids(all["actions"]), (std::vector<std::string>{"awake.toggle", "timer.start", "battery.topUp",
                                                             "battery.limit", "status"}));
    EXPECT_EQ(all["allowed"], (Json{{"read", true}, {"action", false}, {"destructive", false}, {"clipboard", false}}));
    EXPECT_EQ(all["actions"][0], (Json{{"id", "awake.toggle"}, {"title", "Toggle Keep Awake"}, {"kind", "action"},
                                       {"about", "Keep the Mac awake"}}));
    EXPECT_FALSE(all["actions"][1].contains("about"));
    EXPECT_FALSE(all["tools"][0].contains("arguments"));
    EXPECT_EQ(all["tools"][1]["arguments"], (Json{{"days", "7, 30 or 90 (default 7)"}}));
    EXPECT_EQ(all["tools"][7]["kind"], "destructive");

    allow(false, false, true);
    EXPECT_EQ(ids(listing()["actions"]).size(), 7u);
    EXPECT_EQ(listing()["allowed"]["clipboard"], true);

    EXPECT_EQ(ids(listing("trash")["tools"]), (std::vector<std::string>{"cleanup_basket", "move_basket_to_trash"}));
    EXPECT_EQ(ids(listing("TRASH")["tools"]), (std::vector<std::string>{"cleanup_basket", "move_basket_to_trash"}));
    EXPECT_EQ(ids(listing("ai_")["tools"]), (std::vector<std::string>{"ai_usage", "ai_sessions"}));
    EXPECT_EQ(ids(listing(QString::fromUtf8("MICROPHÔNE"))["tools"]), std::vector<std::string>{"audio"});
    // The subtitle counts as one more search word.
    EXPECT_EQ(ids(listing("mac awake")["actions"]), std::vector<std::string>{"awake.toggle"});
    allow(false, false, false);
    EXPECT_TRUE(listing("clip")["actions"].empty());
}

TEST_F(CatalogTest, EntriesOfMissingToolsAreLeftOut) {
    catalog.sources() = {};
    EXPECT_EQ(ids(listing()["tools"]), (std::vector<std::string>{"status", "open_link"}));
    EXPECT_TRUE(listing()["actions"].empty());
    allow(true, true, true);
    EXPECT_EQ(run("cleanup_basket"),
              failed(QStringLiteral("No action \u201Ccleanup_basket\u201D. Ask for the catalog to see what's there.")));
    EXPECT_EQ(run("quit_app", {{"app", "Text Edit"}})["error"],
              "No action \u201Cquit_app\u201D. Ask for the catalog to see what's there.");
}

TEST_F(CatalogTest, StillStartingWithoutDirectory) {
    catalog.setDirectory(nullptr);
    std::optional<QByteArray> reply;
    auto handler = catalog.serverHandler();
    handler(R"({"op":"status"})", [&](const QByteArray& bytes) { reply = bytes; });
    loop.runPending();
    EXPECT_EQ(reply, QByteArray(R"({"error":"Vantrel is still starting. Try again.","ok":false})"));
    catalog.setDirectory(directory.get());
    handler(R"({"op":"status"})", [&](const QByteArray& bytes) { reply = bytes; });
    loop.runPending();
    EXPECT_TRUE(reply->startsWith(R"({"ok":true,"result":{"tools":[)"));
}

// ---- running ----

TEST_F(CatalogTest, UnknownActionsAndReads) {
    EXPECT_EQ(run(""), failed(QStringLiteral("No action \u201C\u201D. Ask for the catalog to see what's there.")));
    EXPECT_EQ(run("Status")["error"], "No action \u201CStatus\u201D. Ask for the catalog to see what's there.");
    // Reads need no switch; a built-in entry wins over a command of the same id.
    const Json status = run("status");
    EXPECT_EQ(status["ok"], true);
    EXPECT_TRUE(status["result"].contains("tools"));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(run("cleanup_basket")["result"], (Json{{"items", Json::array()}, {"total_bytes", 0}}));
    EXPECT_EQ(run("audio")["result"], (Json{{"error", "Audio Control is off."}}));
    EXPECT_TRUE(log.empty());
}

TEST_F(CatalogTest, ConsentSwitchesDecide) {
    struct Case {
        AgentAccessSettings settings;
        const char* action;
        QString refusal; // empty: runs
    };
    const Case cases[] = {
        {{false, false, false}, "clip.paste", kClipboardRefusal},
        {{false, false, false}, "awake.toggle", kActionsRefusal},
        {{false, false, false}, "move_basket_to_trash", kDestructiveRefusal},
        {{false, false, false}, "open_link", kActionsRefusal},
        {{true, false, false}, "clip.paste", kClipboardRefusal},
        {{true, false, false}, "snippet.insert", kClipboardRefusal},
        {{false, false, true}, "clip.paste", kActionsRefusal},
        {{true, false, false}, "awake.toggle", {}},
        {{true, false, true}, "clip.paste", {}},
        {{true, false, false}, "quit_app", kDestructiveRefusal},
    };
    for (const auto& c : cases) {
        allow(c.settings.allowsActions, c.settings.allowsDestructive, c.settings.sharesClipboard);
        log.clear();
        const Json reply = run(c.action, {{"url", "vantrel://awake/open"}});
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(reply["ok"], true) << c.action;
            ASSERT_EQ(log.size(), 1u);
            EXPECT_TRUE(log[0].allowed);
        } else {
            EXPECT_EQ(reply, failed(c.refusal)) << c.action;
            ASSERT_EQ(log.size(), 1u) << c.action;
            EXPECT_EQ(log[0].action, QString(c.action));
            EXPECT_EQ(log[0].agent, QStringLiteral("Claude Code"));
            EXPECT_FALSE(log[0].allowed);
        }
    }
}

TEST_F(CatalogTest, CommandsRunAndAnswerTheirTitle) {
    allow(true, false, false);
    EXPECT_EQ(run("awake.toggle"), (Json{{"ok", true}, {"result", {{"done", "Toggle Keep Awake"}}}}));
    EXPECT_EQ(ran, std::vector<QString>{"awake.toggle"});
    EXPECT_EQ(log.back().action, QStringLiteral("Toggle Keep Awake"));
    // A command with a notch panel opens the hub there instead of running.
    EXPECT_EQ(run("timer.start")["result"]["done"], "Start a timer");
    EXPECT_EQ(notchPanels, std::vector<QString>{"timers"});
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(CatalogTest, BatteryCommandsFollowTheAdministratorPolicy) {
    allow(true, false, false);
    EXPECT_EQ(run("battery.topUp", {}, {}, "Claude Code", "mcp"),
              failed(QStringLiteral("An administrator hasn't allowed this. They can allow it in Vantrel \u203A Battery "
                                    "Care \u203A Settings \u203A Unattended Changes.")));
    EXPECT_EQ(log.back().action, QStringLiteral("Top up the battery"));
    EXPECT_FALSE(log.back().allowed);
    EXPECT_EQ(run("battery.limit"), failed(QStringLiteral("That can only be done in Vantrel itself.")));
    policy.insert({ChargeOrigin::mcp, ChargeAction::topUp});
    EXPECT_EQ(run("battery.topUp", {}, {}, "Claude Code", "mcp")["ok"], true);
    EXPECT_EQ(run("battery.topUp", {}, {}, "Claude Code", "cli")["ok"], false);
    policy.insert({ChargeOrigin::cli, ChargeAction::chargeSettings});
    EXPECT_EQ(run("battery.limit")["ok"], true);
}

TEST_F(CatalogTest, UnreadHelperStatusIsRefreshedFirst) {
    allow(true, false, false);
    helperInstalled = true;
    helperStatus = false;
    std::optional<QByteArray> reply;
    AutomationRequests::handle(R"({"op":"run","action":"awake.toggle"})", &catalog,
                               [&](QByteArray bytes) { reply = bytes; });
    EXPECT_FALSE(reply);
    ASSERT_TRUE(finishRefresh);
    finishRefresh();
    EXPECT_TRUE(reply && reply->contains(R"("ok":true)"));
}

TEST_F(CatalogTest, CommandsCarryTheCallersChargeOrigin) {
    allow(true, false, false);
    ChargeOrigin current = ChargeOrigin::interactive;
    std::vector<ChargeOrigin> seen;
    handler.setChargeOrigin({[&] { return current; }, [&](ChargeOrigin o) { current = o; }});
    commands[1].run = [&] { seen.push_back(current); };
    run("awake.toggle", {}, {}, "x", "mcp");
    run("awake.toggle", {}, {}, "x", "MCP");
    EXPECT_EQ(seen, (std::vector<ChargeOrigin>{ChargeOrigin::mcp, ChargeOrigin::cli}));
    EXPECT_EQ(current, ChargeOrigin::interactive);
}

// ---- link action ----

TEST_F(CatalogTest, LinkCheck) {
    allow(true, false, false);
    const QString error = QStringLiteral("Give a vantrel:// link for one of: awake, battery, clipboard, diskcleanup, notify.");
    const Json badUrls[] = {Json::object(), Json{{"url", 5}}, Json{{"url", "no link"}}, Json{{"url", "https://awake/on"}},
                            Json{{"url", "VANTREL://awake/on"}}, Json{{"url", "vantrel:awake"}},
                            Json{{"url", "vantrel://DiskCleanup/open"}}, Json{{"url", "vantrel://capture/open"}}};
    for (const auto& arguments : badUrls) EXPECT_EQ(run("open_link", arguments), failed(error)) << arguments.dump();
    EXPECT_TRUE(log.empty()); // refused links leave no entry

    handler.setHostHandler("autoquit", [](const QString&) {});
    EXPECT_EQ(run("open_link", {{"url", "x"}})["error"],
              "Give a vantrel:// link for one of: autoquit, awake, battery, clipboard, diskcleanup, notify.");
}

TEST_F(CatalogTest, LinksAreHandedOnWithoutAskingTheUser) {
    allow(true, false, false);
    EXPECT_EQ(run("open_link", {{"url", "vantrel://diskcleanup/open"}}),
              (Json{{"ok", true}, {"result", {{"done", "vantrel://diskcleanup/open"}}}}));
    EXPECT_EQ(opened(), SidebarItem::tool(ToolID::diskCleanup));
    EXPECT_EQ(run("open_link", {{"url", "vantrel://awake/on"}})["ok"], true);
    EXPECT_EQ(on[ToolID::keepAwake], true);
    std::vector<QString> notified;
    handler.setHostHandler("notify", [&](const QString& l) { notified.push_back(l); });
    EXPECT_EQ(run("open_link", {{"url", "vantrel://notify?text=Hi"}})["ok"], true);
    EXPECT_EQ(notified.size(), 1u);
    EXPECT_TRUE(asked.empty()); // the consent switch decided
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].action, QStringLiteral("vantrel://diskcleanup/open"));
    EXPECT_TRUE(log[0].allowed);

    // Disk Cleanup has no switch and no host handler: nobody understands it, still logged.
    EXPECT_EQ(run("open_link", {{"url", "vantrel://diskcleanup/on"}}), failed("Vantrel doesn't know that link."));
    EXPECT_EQ(log.size(), 4u);
    EXPECT_TRUE(log.back().allowed);
}

TEST_F(CatalogTest, BatteryLinksFollowBatteryCaresOwnPermission) {
    // No consent switch is on: charging links are Battery Care's to decide.
    EXPECT_EQ(run("open_link", {{"url", "vantrel://battery/topup"}}),
              failed(QStringLiteral("An administrator hasn't allowed this. They can allow it in Vantrel \u203A Battery "
                                    "Care \u203A Settings \u203A Unattended Changes.")));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].allowed);
    EXPECT_EQ(log[0].action, QStringLiteral("vantrel://battery/topup"));
    EXPECT_EQ(run("open_link", {{"url", "vantrel://battery/keepawake?minutes=5"}}),
              failed(QStringLiteral("The user hasn't allowed this. They can turn it on in Vantrel \u203A Battery Care "
                                    "\u203A For Developers and AI Agents.")));

    allowedAgentActions.insert("top_up");
    EXPECT_EQ(run("open_link", {{"url", "vantrel://battery/TopUp"}}, {}, "x", "mcp"),
              (Json{{"ok", true},
                    {"result",
                     {{"asked", "vantrel://battery/TopUp"},
                      {"note", "Battery Care's charging helper does this now; the Battery Care page shows the result."}}}}));
    EXPECT_EQ(batteryLinks, (std::vector<std::pair<QString, ChargeOrigin>>{{"vantrel://battery/TopUp", ChargeOrigin::mcp}}));
    EXPECT_EQ(log.size(), 2u) << "Battery Care's gate logs an allowed link itself, once";

    // A battery link with no agent action is an ordinary link and needs the actions switch.
    EXPECT_EQ(run("open_link", {{"url", "vantrel://battery/open"}}), failed(kActionsRefusal));
    allow(true, false, false);
    EXPECT_EQ(run("open_link", {{"url", "vantrel://battery/open"}})["ok"], true);
    EXPECT_EQ(opened(), SidebarItem::tool(ToolID::batteryCare));
}

// ---- destructive actions ----

struct DestructiveTest : CatalogTest {
    void fill(int count) {
        basket.clear();
        for (int i = 0; i < count; ++i)
            basket.push_back({QUrl::fromLocalFile(QString("/home/me/Downloads/file%1.zip").arg(i)), 1000, "home", "Downloads",
                              "Old download"});
    }
    QString token(const Json& reply) { return reply.at("confirm").get<QString>(); }
};

TEST_F(DestructiveTest, PreviewThenConfirm) {
    allow(false, true, false); // the actions switch is not needed
    fill(2);
    const Json first = run("move_basket_to_trash");
    EXPECT_EQ(first["ok"], false);
    EXPECT_EQ(first["needsConfirmation"], true);
    EXPECT_EQ(first["preview"].get<QString>(),
              QStringLiteral("Move 2 items (") + formatBytes(2000, 1000) +
                  QStringLiteral(") to the Trash: file0.zip, file1.zip. The space comes back when the Trash is emptied."));
    EXPECT_EQ(first["how"], "Show the preview to the user. Only if they agree, call again with the same action and "
                            "arguments and this confirm token (valid for 2 minutes, once).");
    EXPECT_EQ(token(first).size(), 36);
    EXPECT_TRUE(trashed.empty());
    EXPECT_TRUE(log.empty());

    const Json done = run("move_basket_to_trash", Json::object(), token(first));
    EXPECT_EQ(done, (Json{{"ok", true}, {"result", {{"moved", 2}, {"left_in_basket", 0}}}}));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].action, first["preview"].get<QString>());
    EXPECT_TRUE(log[0].allowed);

    // The token is used up: a second use gets a fresh preview (here: nothing left).
    EXPECT_EQ(run("move_basket_to_trash", Json::object(), token(first)),
              failed(QStringLiteral("Disk Cleanup's basket is empty.")));
    fill(1);
    const Json again = run("move_basket_to_trash", Json::object(), token(first));
    EXPECT_EQ(again["needsConfirmation"], true);
    EXPECT_NE(token(again), token(first));
    EXPECT_EQ(trashed.size(), 1u);
}

TEST_F(DestructiveTest, PreviewNamesAtMostEightItems) {
    allow(false, true, false);
    struct Case {
        int count;
        bool ellipsis;
    };
    for (const Case c : {Case{1, false}, Case{8, false}, Case{9, true}}) {
        fill(c.count);
        const QString preview = run("move_basket_to_trash")["preview"].get<QString>();
        EXPECT_TRUE(preview.startsWith(QString("Move %1 items (").arg(c.count))) << preview.toStdString();
        EXPECT_EQ(preview.contains("file7.zip"), c.count >= 8);
        EXPECT_FALSE(preview.contains("file8.zip"));
        EXPECT_EQ(preview.contains(", \u2026. The space"), c.ellipsis) << preview.toStdString();
    }
}

TEST_F(DestructiveTest, TokenIsBoundToActionArgumentsClientAndTime) {
    allow(false, true, false);
    fill(1);
    windows.addApp({500, "Notes", "com.apple.Notes"});

    // Another client, other arguments, another action, an expired token: each
    // is used up and answered with a new preview.
    const QString forOther = token(run("move_basket_to_trash"));
    EXPECT_EQ(run("move_basket_to_trash", Json::object(), forOther, "Codex")["needsConfirmation"], true);

    const QString forNotes = token(run("quit_app", {{"app", "Notes"}}));
    EXPECT_EQ(run("quit_app", {{"app", "Text Edit"}}, forNotes)["needsConfirmation"], true);
    EXPECT_EQ(run("quit_app", {{"app", "Notes"}}, forNotes)["needsConfirmation"], true); // used up above

    const QString forBasket = token(run("move_basket_to_trash"));
    EXPECT_EQ(run("quit_app", {{"app", "Notes"}}, forBasket)["needsConfirmation"], true);

    const QString late = token(run("move_basket_to_trash"));
    loop.advance(120);
    EXPECT_EQ(run("move_basket_to_trash", Json::object(), late)["needsConfirmation"], true);
    const QString inTime = token(run("move_basket_to_trash"));
    loop.advance(119.9);
    EXPECT_EQ(run("move_basket_to_trash", Json::object(), inTime)["ok"], true);
    EXPECT_TRUE(quitRequests.empty());
}

TEST_F(DestructiveTest, ArgumentsMatchInAnyKeyOrder) {
    allow(false, true, false);
    const QString t = token(run("quit_app", Json::parse(R"({"app":"Text Edit","zeta":1,"alpha":2})")));
    std::optional<QByteArray> reply;
    AutomationRequests::handle(
        QByteArray(R"({"op":"run","action":"quit_app","client":"Claude Code","confirm":")") + t.toUtf8() +
            R"(","arguments":{"alpha":2,"zeta":1,"app":"Text Edit"}})",
        &catalog, [&](QByteArray bytes) { reply = bytes; });
    EXPECT_EQ(reply, QByteArray(R"({"ok":true,"result":{"accepted":true,"asked_to_quit":"Text Edit"}})"));
    EXPECT_EQ(quitRequests, std::vector<std::int32_t>{200});
}

TEST_F(DestructiveTest, ChangedBasketGetsAFreshPreview) {
    allow(false, true, false);
    fill(2);
    const Json first = run("move_basket_to_trash");
    basket.push_back({QUrl::fromLocalFile("/home/me/Library/new-cache"), 50, "home", "Caches", "Cache"}); // added after the preview
    const Json second = run("move_basket_to_trash", Json::object(), token(first));
    EXPECT_EQ(second["needsConfirmation"], true);
    EXPECT_TRUE(second["preview"].get<QString>().contains("new-cache"));
    EXPECT_TRUE(trashed.empty());

    basket[0].bytes = 999'999; // same names, another size
    const Json third = run("move_basket_to_trash", Json::object(), token(second));
    EXPECT_EQ(third["needsConfirmation"], true);
    EXPECT_TRUE(trashed.empty());

    const auto previewed = basket;
    EXPECT_EQ(run("move_basket_to_trash", Json::object(), token(third))["result"]["moved"], 3);
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_EQ(trashed[0], previewed); // exactly the previewed items were handed over
}

TEST_F(DestructiveTest, EmptiedBasketKeepsTheTokenPending) {
    allow(false, true, false);
    fill(1);
    const QString t = token(run("move_basket_to_trash"));
    basket.clear();
    EXPECT_EQ(run("move_basket_to_trash", Json::object(), t), failed(QStringLiteral("Disk Cleanup's basket is empty.")));
    EXPECT_EQ(access.pending().count(t), 1u);
    // The same items back: the pending token still confirms them.
    fill(1);
    EXPECT_EQ(run("move_basket_to_trash", Json::object(), t)["ok"], true);
}

TEST_F(DestructiveTest, MovedCountsOnlyThePreviewedItems) {
    allow(false, true, false);
    fill(3);
    basket[2].url = QUrl::fromLocalFile("/home/me/locked"); // the Trash move leaves this one
    const QString t = token(run("move_basket_to_trash"));
    holdMoves = true;
    std::optional<QByteArray> reply;
    AutomationRequests::handle(QByteArray(R"({"op":"run","action":"move_basket_to_trash","client":"Claude Code","confirm":")") +
                                   t.toUtf8() + R"("})",
                               &catalog, [&](QByteArray bytes) { reply = bytes; });
    EXPECT_FALSE(reply); // waits for the move
    for (int i = 0; i < 4; ++i) basket.push_back({QString("/home/me/late%1").arg(i), 1, "g", "r"});
    finishMove();
    EXPECT_EQ(reply, QByteArray(R"({"ok":true,"result":{"left_in_basket":5,"moved":2}})"));
}

TEST_F(DestructiveTest, QuitApp) {
    allow(false, true, false);
    const QString missing = QStringLiteral("No running app by that name or bundle ID.");
    for (const Json& arguments : {Json::object(), Json{{"app", ""}}, Json{{"app", 5}}, Json{{"app", "Vantrel"}},
                                  Json{{"app", "com.example.Vantrel"}}, Json{{"app", "Menu Thing"}},
                                  Json{{"app", "COM.APPLE.TEXTEDIT"}}})
        EXPECT_EQ(run("quit_app", arguments), failed(missing)) << arguments.dump();

    EXPECT_EQ(run("quit_app", {{"app", "text edit"}})["preview"],
              "Quit Text Edit. It may ask to save changes first; it's never forced.");
    EXPECT_EQ(run("quit_app", {{"app", "com.apple.TextEdit"}})["preview"],
              "Quit Text Edit. It may ask to save changes first; it's never forced.");

    const Json nameless = run("quit_app", {{"app", "com.example.nameless"}});
    EXPECT_EQ(nameless["preview"], "Quit the app. It may ask to save changes first; it's never forced.");
    EXPECT_EQ(run("quit_app", {{"app", "com.example.nameless"}}, token(nameless)),
              (Json{{"ok", true}, {"result", {{"asked_to_quit", ""}, {"accepted", true}}}}));
    EXPECT_EQ(quitRequests, std::vector<std::int32_t>{400});
}

TEST_F(DestructiveTest, AnotherProcessOfTheSameAppGetsAFreshPreview) {
    allow(false, true, false);
    const QString t = token(run("quit_app", {{"app", "Text Edit"}}));
    windows.quitApp(200);
    windows.addApp({201, "Text Edit", "com.apple.TextEdit"}); // relaunched since the preview
    EXPECT_EQ(run("quit_app", {{"app", "Text Edit"}}, t)["needsConfirmation"], true);
    EXPECT_TRUE(quitRequests.empty());
}

// ---- over the socket ----

TEST_F(DestructiveTest, ServedOverTheAutomationSocket) {
    const QString path = vantrel::testing::makeTempDir("catalog-socket") + "/automation.sock";
    AutomationServer server(path, catalog.serverHandler());
    ASSERT_TRUE(server.start());
    // The reply is written from the handler's thread once the main loop answered.
    auto exchange = [&](const QByteArray& request) {
        auto reply = std::async(std::launch::async, [&] {
            const int fd = AutomationSocket::connect(path);
            if (fd < 0) return std::optional<QByteArray>();
            AutomationSocket::setReceiveTimeout(fd, 10);
            AutomationSocket::write(request, fd);
            auto bytes = AutomationSocket::read(fd);
            ::close(fd);
            return bytes;
        });
        while (reply.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) loop.runPending();
        return reply.get();
    };

    EXPECT_TRUE(exchange(R"({"op":"status"})")->startsWith(R"({"ok":true,"result":{"tools":[)"));
    allow(false, true, false);
    fill(1);
    const auto preview = exchange(R"({"op":"run","action":"move_basket_to_trash","client":"sh"})");
    ASSERT_TRUE(preview);
    const Json reply = *json::parse(*preview);
    EXPECT_TRUE(preview->startsWith(R"({"confirm":")"));
    fill(2); // the basket changed before the confirmation
    const QByteArray confirm = R"({"op":"run","action":"move_basket_to_trash","client":"sh","confirm":")" +
                               reply["confirm"].get<QString>().toUtf8() + R"("})";
    EXPECT_TRUE(exchange(confirm)->contains(R"("needsConfirmation":true)"));
    EXPECT_TRUE(trashed.empty());
    server.stop();
}

} // namespace
