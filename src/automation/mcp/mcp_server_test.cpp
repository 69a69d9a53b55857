#include "automation/mcp/mcp_server.h"

#include "kit/base/json.h"

#include <QTimer>
#include <deque>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace vantrel;
using json::Json;

namespace {

struct Harness {
    std::deque<AutomationClient::Outcome> outcomes;
    std::vector<Json> requests;
    std::vector<QByteArray> written;
    MCPServer::Machine machine;
    bool capture = false;

    MCPServer make() {
        return MCPServer(
            [this](const Json& request, double timeout) {
                EXPECT_EQ(timeout, 60.0);
                requests.push_back(request);
                if (outcomes.empty()) return AutomationClient::Outcome::answered(Json{{"ok", true}, {"result", {{"done", "x"}}}});
                auto next = outcomes.front();
                outcomes.pop_front();
                return next;
            },
            machine, [this](const QByteArray& line) { written.push_back(line); }, capture);
    }
    void reply(const char* text) { outcomes.push_back(AutomationClient::Outcome::answered(Json::parse(text))); }
    Json lastMessage() const { return Json::parse(written.back().toStdString()); }
};

Json text(const MCPServer::Result& r) { return Json::parse(r.first.toStdString()); }

MCPBatteryReading laptop() {
    MCPBatteryReading b;
    b.percent = 76;
    b.isPluggedIn = true;
    b.isCharging = true;
    b.minutesRemaining = 42;
    b.drawWatts = 12.345;
    b.healthPercent = 91;
    b.cycleCount = 300;
    b.designCycles = 1000;
    b.maxCapacity = 5000;
    b.designCapacity = 5500;
    b.voltage = 12.0;
    b.amperage = -100;
    b.charger = MCPBatteryReading::Charger{96, std::nullopt};
    return b;
}

} // namespace

TEST(MCPServer, InitializeEchoesKnownVersionsAndTakesTheClientName) {
    struct Case {
        const char* params;
        const char* version;
    };
    const Case cases[] = {
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
        {R"({"protocolVersion":"1999-01-01"})", "2025-11-25"},
        {R"({"protocolVersion":5})", "2025-11-25"},
        {"{}", "2025-11-25"},
    };
    for (const auto& c : cases) {
        Harness h;
        MCPServer server = h.make();
        server.handleLine(QByteArray(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)") + c.params + "}");
        const Json m = h.lastMessage();
        EXPECT_EQ(m["result"]["protocolVersion"], c.version);
        EXPECT_EQ(m["id"], 1);
        EXPECT_EQ(m["result"]["serverInfo"], (Json{{"name", "vantrel"}, {"version", "1.0"}}));
        EXPECT_EQ(m["result"]["capabilities"], (Json{{"tools", Json::object()}}));
        EXPECT_EQ(server.clientName(), "an AI agent");
    }
    Harness h;
    MCPServer server = h.make();
    server.handleLine(R"({"id":"a","method":"initialize","params":{"clientInfo":{"name":"Claude Code"}}})");
    EXPECT_EQ(server.clientName(), "Claude Code");
    EXPECT_EQ(h.lastMessage()["id"], "a");
    server.call("vantrel_status", Json::object());
    EXPECT_EQ(h.requests.back(), (Json{{"op", "status"}, {"client", "Claude Code"}, {"via", "mcp"}}));
}

TEST(MCPServer, LinesThatGetNoAnswer) {
    Harness h;
    MCPServer server = h.make();
    for (const char* line : {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                             R"({"method":"initialize","params":{"clientInfo":{"name":"X"}}})",
                             R"({"method":"tools/call","params":{"name":"top_up"}})", "not json", "[1]",
                             R"({"id":1,"method":5})", R"({"id":1})", ""})
        server.handleLine(line);
    EXPECT_TRUE(h.written.empty());
    EXPECT_TRUE(h.requests.empty());
    EXPECT_EQ(server.clientName(), "an AI agent");
}

TEST(MCPServer, DeeplyNestedLinesAreSkippedAndServingGoesOn) {
    Harness h;
    MCPServer server = h.make();
    // An id or arguments nested this deep would overflow the stack when
    // echoed or forwarded; the line is dropped like any that doesn't parse.
    const QByteArray deep = QByteArray(150000, '[') + QByteArray(150000, ']');
    QByteArray ping(R"({"jsonrpc":"2.0","method":"ping","id":)");
    ping.append(deep).append('}');
    QByteArray call(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"vantrel_run","arguments":{"x":)");
    call.append(deep).append("}}}");
    server.handleLine(ping);
    server.handleLine(call);
    EXPECT_TRUE(h.written.empty());
    EXPECT_TRUE(h.requests.empty());
    server.handleLine(R"({"jsonrpc":"2.0","method":"ping","id":2})");
    ASSERT_EQ(h.written.size(), 1u);
    EXPECT_EQ(h.lastMessage()["id"], 2);
}

TEST(MCPServer, AnIdThatIsNoStringNumberOrNullIsAnInvalidRequest) {
    Harness h;
    MCPServer server = h.make();
    for (const char* id : {R"({"a":1})", "[1,2]", "[]", "{}", "true"}) {
        server.handleLine(QByteArray(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"vantrel_status"},"id":)") + id + "}");
        EXPECT_EQ(h.written.back(), QByteArray(R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"))
            << id;
    }
    EXPECT_EQ(h.written.size(), 5u);
    EXPECT_TRUE(h.requests.empty()); // nothing was asked of the app
    server.handleLine(R"({"id":1.5,"method":"ping"})");
    EXPECT_EQ(h.lastMessage()["id"], 1.5);
}

TEST(MCPServer, MethodsPingUnknownAndNullId) {
    Harness h;
    MCPServer server = h.make();
    server.handleLine(R"({"id":null,"method":"ping"})");
    EXPECT_EQ(h.written.back(), QByteArray(R"({"id":null,"jsonrpc":"2.0","result":{}})"));
    server.handleLine(R"({"id":7,"method":"resources/list"})");
    EXPECT_EQ(h.lastMessage()["error"], (Json{{"code", -32601}, {"message", "Unknown method resources/list"}}));
}

TEST(MCPServer, ToolsListHasFourteenToolsInOrder) {
    Harness h;
    MCPServer server = h.make();
    server.handleLine(R"({"id":2,"method":"tools/list"})");
    const Json tools = h.lastMessage()["result"]["tools"];
    QStringList names;
    for (const Json& t : tools) names << QString::fromStdString(t["name"].get<std::string>());
    EXPECT_EQ(names, (QStringList{"vantrel_catalog", "vantrel_status", "vantrel_run", "get_ai_usage", "get_ai_sessions",
                                  "get_battery_status", "get_battery_health", "get_energy_by_app", "get_agent_usage",
                                  "get_thermal_state", "get_charger", "keep_awake", "top_up", "set_charge_limit"}));
    EXPECT_EQ(tools[1]["inputSchema"], (Json{{"type", "object"}, {"properties", Json::object()}, {"required", Json::array()}}));
    EXPECT_EQ(tools[2]["inputSchema"]["required"], Json::array({"action"}));
    EXPECT_EQ(tools[13]["inputSchema"]["properties"]["percent"],
              (Json{{"type", "integer"}, {"minimum", 50}, {"maximum", 100}}));
    EXPECT_FALSE(tools[13].contains("isAction"));
    // Capture held back: no description mentions it.
    for (const Json& t : tools) EXPECT_EQ(t.dump().find("capture"), std::string::npos) << t["name"];
    EXPECT_EQ(tools[2]["inputSchema"]["properties"]["action"]["description"],
              "The id from vantrel_catalog, e.g. \"timer.pomodoro\" or \"ai_usage\".");

    Harness released;
    released.capture = true;
    MCPServer withCapture = released.make();
    withCapture.handleLine(R"({"id":2,"method":"tools/list"})");
    const Json t2 = released.lastMessage()["result"]["tools"];
    EXPECT_EQ(t2[0]["description"].get<std::string>().rfind("What Vantrel can do on this Mac: every action (capture, timers", 0), 0u);
    EXPECT_EQ(t2[0]["inputSchema"]["properties"]["query"]["description"],
              "Optional words to narrow the list, e.g. \"capture\" or \"audio\".");
}

TEST(MCPServer, ToolsCallResultsAndErrors) {
    Harness h;
    MCPServer server = h.make();
    server.handleLine(R"({"id":3,"method":"tools/call","params":{"arguments":{}}})");
    EXPECT_EQ(h.lastMessage()["result"],
              (Json{{"content", Json::array({Json{{"type", "text"}, {"text", "Unknown tool ."}}})}, {"isError", true}}));

    h.reply(R"({"ok":true,"result":{"tools":[{"id":"status"}],"allowed":{"read":true}}})");
    server.handleLine(R"({"id":4,"method":"tools/call","params":{"name":"vantrel_catalog","arguments":{"query":"timer"}}})");
    EXPECT_EQ(h.requests.back(), (Json{{"op", "catalog"}, {"query", "timer"}, {"client", "an AI agent"}, {"via", "mcp"}}));
    EXPECT_EQ(h.lastMessage()["result"]["content"][0]["text"], R"({"allowed":{"read":true},"tools":[{"id":"status"}]})");
    EXPECT_EQ(h.lastMessage()["result"]["isError"], false);
}

TEST(MCPServer, AskOutcomes) {
    struct Case {
        std::optional<const char*> reply;
        AutomationClient::Kind kind;
        MCPServer::Result expected;
    };
    const Case cases[] = {
        {std::nullopt, AutomationClient::Kind::unreachable, {"Vantrel isn't running, and couldn't be opened.", true}},
        {std::nullopt, AutomationClient::Kind::noAnswer, {"Vantrel didn't answer.", true}},
        {R"({"ok":true})", {}, {"{}", false}},
        {R"({"ok":true,"result":5})", {}, {"{}", false}},
        {R"({"ok":false,"error":"No."})", {}, {"No.", true}},
        {R"({"ok":false})", {}, {"Vantrel said no.", true}},
        {R"({"ok":false,"needsConfirmation":true,"confirm":"T","preview":"p","how":"h"})", {},
         {R"({"confirm":"T","how":"h","needsConfirmation":true,"ok":false,"preview":"p"})", false}},
    };
    for (const auto& c : cases) {
        Harness h;
        if (c.reply) h.reply(*c.reply);
        else h.outcomes.push_back(AutomationClient::Outcome(c.kind));
        MCPServer server = h.make();
        EXPECT_EQ(server.call("vantrel_run", Json{{"action", "quit_app"}, {"arguments", {{"app", "Mail"}}}}), c.expected);
    }
}

TEST(MCPServer, RunAndUsageRequests) {
    Harness h;
    MCPServer server = h.make();
    server.call("vantrel_run", Json{{"action", 5}, {"arguments", Json::array()}, {"confirm", "TOK"}});
    EXPECT_EQ(h.requests.back(), (Json{{"op", "run"}, {"action", ""}, {"arguments", Json::object()}, {"confirm", "TOK"},
                                       {"client", "an AI agent"}, {"via", "mcp"}}));
    server.call("vantrel_run", Json{{"action", "x"}, {"confirm", 3}});
    EXPECT_FALSE(h.requests.back().contains("confirm"));
    struct Days {
        Json given;
        int sent;
    };
    for (const Days& d : {Days{30, 30}, Days{30.0, 30}, Days{"30", 7}, Days{7.5, 7}, Days{Json(), 7}, Days{14, 14}}) {
        server.call("get_ai_usage", Json{{"days", d.given}});
        EXPECT_EQ(h.requests.back()["arguments"], (Json{{"days", d.sent}})) << d.given;
    }
    server.call("get_ai_sessions", Json::object());
    EXPECT_EQ(h.requests.back()["action"], "ai_sessions");
}

TEST(MCPServer, KeepAwakeNeedsPermissionAndClampsMinutes) {
    Harness h;
    MCPServer refused = h.make();
    EXPECT_EQ(refused.call("keep_awake", Json{{"minutes", 5}}),
              MCPServer::Result("The user hasn't allowed keep_awake. They can turn it on in Vantrel \u203A Battery Care "
                                "\u203A For Developers and AI Agents.",
                                true));
    EXPECT_TRUE(h.requests.empty());

    h.machine.keepAwakeAllowed = [] { return true; };
    MCPServer server = h.make();
    struct Case {
        Json minutes;
        int asked;
    };
    for (const Case& c : {Case{0, 1}, Case{5000, 1440}, Case{"90", 30}, Case{2.7, 2}, Case{Json(), 30}, Case{90, 90}}) {
        Json args{{"reason", "long build & test"}};
        if (!c.minutes.is_null()) args["minutes"] = c.minutes;
        EXPECT_EQ(server.call("keep_awake", args),
                  MCPServer::Result(QString("Keeping the Mac awake for %1 minutes.").arg(c.asked), false));
        EXPECT_EQ(h.requests.back()["arguments"]["url"],
                  QString("vantrel://battery/keepawake?minutes=%1&reason=long%20build%20%26%20test").arg(c.asked).toStdString());
    }
    server.call("keep_awake", Json{{"minutes", 10}});
    EXPECT_EQ(h.requests.back()["arguments"]["url"], "vantrel://battery/keepawake?minutes=10&reason=an%20AI%20agent");
    h.reply(R"({"ok":false,"error":"The user hasn't allowed this."})");
    EXPECT_EQ(server.call("keep_awake", Json{{"minutes", 10}}), MCPServer::Result("The user hasn't allowed this.", true));
}

TEST(MCPServer, ChargeLinks) {
    Harness h;
    MCPServer server = h.make();
    EXPECT_EQ(server.call("top_up", Json::object()),
              MCPServer::Result("Asked Vantrel to charge to 100% until it's unplugged; its charging helper does it.", false));
    EXPECT_EQ(h.requests.back(), (Json{{"op", "run"}, {"action", "open_link"}, {"arguments", {{"url", "vantrel://battery/topup"}}},
                                       {"client", "an AI agent"}, {"via", "mcp"}}));
    for (const Json& bad : {Json(49), Json(101), Json("80"), Json(), Json(1e300), Json(-1e300)}) {
        const size_t before = h.requests.size();
        EXPECT_EQ(server.call("set_charge_limit", bad.is_null() ? Json::object() : Json{{"percent", bad}}),
                  MCPServer::Result("Give a percent from 50 to 100.", true))
            << bad;
        EXPECT_EQ(h.requests.size(), before);
    }
    EXPECT_EQ(server.call("set_charge_limit", Json{{"percent", 80.9}}),
              MCPServer::Result("Asked Vantrel to hold the battery at 80%; its charging helper does it.", false));
    EXPECT_EQ(h.requests.back()["arguments"]["url"], "vantrel://battery/limit/80");
}

TEST(MCPServer, BatteryReadings) {
    Harness h;
    MCPServer unavailable = h.make();
    EXPECT_TRUE(unavailable.call("get_battery_status", Json::object()).second);

    h.machine.battery = [] { return std::optional<MCPBatteryReading>(); };
    MCPServer desktop = h.make();
    EXPECT_EQ(desktop.call("get_battery_status", {}), MCPServer::Result("This Mac has no battery; it always runs on power.", false));
    EXPECT_EQ(desktop.call("get_battery_health", {}), MCPServer::Result("This Mac has no battery.", false));
    EXPECT_EQ(desktop.call("get_charger", {}), MCPServer::Result("This Mac has no battery.", false));

    MCPBatteryReading reading = laptop();
    h.machine.battery = [&reading] { return std::optional<MCPBatteryReading>(reading); };
    MCPServer server = h.make();
    EXPECT_EQ(text(server.call("get_battery_status", {})),
              (Json{{"percent", 76}, {"charging", true}, {"plugged_in", true}, {"minutes_remaining", 42},
                    {"temperature_c", nullptr}, {"mac_watts", 12.3}}));
    EXPECT_EQ(text(server.call("get_battery_health", {})),
              (Json{{"health_percent", 91}, {"cycles", 300}, {"design_cycles", 1000}, {"capacity_mah", 5000},
                    {"design_capacity_mah", 5500}}));
    EXPECT_EQ(text(server.call("get_charger", {})),
              (Json{{"plugged_in", true}, {"watts", 96}, {"name", nullptr}, {"keeping_up", true}})); // -1.2 W
    reading.amperage = -200; // -2.4 W: falling behind
    EXPECT_EQ(text(server.call("get_charger", {}))["keeping_up"], false);
    reading.charger.reset();
    EXPECT_EQ(text(server.call("get_charger", {})), (Json{{"plugged_in", false}}));
}

TEST(MCPServer, ThermalStates) {
    Harness h;
    MCPThermalState state = MCPThermalState::nominal;
    h.machine.thermalState = [&state] { return state; };
    MCPServer server = h.make();
    const std::pair<MCPThermalState, const char*> cases[] = {
        {MCPThermalState::nominal, "cool"},
        {MCPThermalState::fair, "warm"},
        {MCPThermalState::serious, "hot: slowing down to cool off"},
        {MCPThermalState::critical, "very hot: much slower until it cools"},
        {MCPThermalState::unknown, "unknown"},
    };
    for (const auto& [s, expected] : cases) {
        state = s;
        EXPECT_EQ(text(server.call("get_thermal_state", {})), (Json{{"thermal_state", expected}}));
    }
}

TEST(MCPServer, EnergyRows) {
    Harness h;
    std::vector<MCPEnergyGroup> groups{{"Claude Code", 3.456, 4, MCPEnergyGroup::Kind::agent},
                                       {"Xcode", 2.0, 2, MCPEnergyGroup::Kind::drain},
                                       {"WindowServer", 1.0, 1, MCPEnergyGroup::Kind::system},
                                       {"Tiny", 0.05, 1, MCPEnergyGroup::Kind::app}};
    for (int i = 0; i < 20; ++i) groups.push_back({QString("App %1").arg(i), 0.5, 1, MCPEnergyGroup::Kind::app});
    h.machine.measureEnergy = [&groups] { return groups; };
    h.machine.battery = [] { return std::optional<MCPBatteryReading>(); };
    MCPServer desktop = h.make();
    const Json rows = text(desktop.call("get_energy_by_app", {}))["items"];
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0], (Json{{"name", "Claude Code"}, {"watts", 3.46}, {"processes", 4}, {"kind", "agent"}}));
    EXPECT_EQ(rows[1]["kind"], "developer tool");
    EXPECT_EQ(rows[2]["kind"], "macOS");
    EXPECT_EQ(rows[3]["name"], "App 0"); // 0.05 W is not more than 0.05

    h.machine.battery = [] { return std::optional<MCPBatteryReading>(laptop()); };
    MCPServer server = h.make();
    const Json agents = text(server.call("get_agent_usage", {}))["items"];
    ASSERT_EQ(agents.size(), 1u);
    // 5000 mAh × 12 V = 60 Wh; 3.456 W is 5.76 %/h
    EXPECT_EQ(agents[0]["battery_percent_per_hour"], 5.8);
}

TEST(MCPServer, JsonTextAndLinkEscaping) {
    EXPECT_EQ(MCPServer::jsonText(Json{{"b", 1}, {"a", "x/y"}}), R"({"a":"x/y","b":1})");
    EXPECT_EQ(MCPServer::jsonText(Json(3)), "{}");
    EXPECT_EQ(MCPServer::jsonText(Json{{"a", std::string("\xff")}}), "{}");
    EXPECT_EQ(MCPServer::escapeLinkComponent("a b&c=d?e/f!$'()*+,-.:;@_~\u00e9"),
              "a%20b%26c%3Dd%3Fe%2Ff!$'()*+,-.:;@_~%C3%A9");
}

TEST(MCPServer, ServesLinesUntilInputEndsAndSkipsOverlongOnes) {
    Harness h;
    MCPServer server = h.make();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        QByteArray input = R"({"id":1,"method":"ping"})" "\r\n";
        input += QByteArray("{\"id\":2,\"method\":\"ping\",\"pad\":\"") + QByteArray(MCPServer::kMaxLine, 'x') + "\"}\n";
        input += R"({"id":3,"method":"ping"})" "\n";
        input += R"({"id":4,"method":"ping"})"; // last line without a line feed
        qsizetype done = 0;
        while (done < input.size()) {
            const ssize_t n = ::write(fds[1], input.constData() + done, size_t(input.size() - done));
            if (n <= 0) break;
            done += n;
        }
        ::close(fds[1]);
    });
    EXPECT_EQ(server.run(fds[0]), 0);
    writer.join();
    ::close(fds[0]);
    ASSERT_EQ(h.written.size(), 3u);
    EXPECT_EQ(Json::parse(h.written[0].toStdString())["id"], 1);
    EXPECT_EQ(Json::parse(h.written[1].toStdString())["id"], 3);
    EXPECT_EQ(Json::parse(h.written[2].toStdString())["id"], 4);
}

// Energy is measured over two seconds: that answer comes later and the server goes on meanwhile.
TEST(MCPServer, EnergyAnsweredLaterHoldsUpNoOtherRequest) {
    Harness h;
    std::vector<std::function<void(std::vector<MCPEnergyGroup>)>> measuring;
    h.machine.battery = [] { return std::optional<MCPBatteryReading>(laptop()); };
    h.machine.measureEnergy = [] { return std::vector<MCPEnergyGroup>(); }; // the later one wins
    h.machine.measureEnergyLater = [&](auto done) { measuring.push_back(done); };
    MCPServer server = h.make();
    server.handleLine(R"({"id":1,"method":"tools/call","params":{"name":"get_agent_usage"}})");
    EXPECT_TRUE(h.written.empty());
    server.handleLine(R"({"id":2,"method":"ping"})");
    ASSERT_EQ(h.written.size(), 1u);
    EXPECT_EQ(h.lastMessage()["id"], 2);
    ASSERT_EQ(measuring.size(), 1u);
    measuring[0]({{"Claude Code", 3.456, 4, MCPEnergyGroup::Kind::agent}});
    ASSERT_EQ(h.written.size(), 2u);
    const Json answer = h.lastMessage();
    EXPECT_EQ(answer["id"], 1);
    EXPECT_EQ(answer["result"]["isError"], false);
    const Json items = Json::parse(answer["result"]["content"][0]["text"].get<std::string>())["items"];
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["battery_percent_per_hour"], 5.8);
}

// On the event loop: the ping after an energy request is answered first, and
// the end of the input waits for the answer still owed.
TEST(MCPServer, ServingOnTheLoopAnswersEnergyAfterItsWindowAndThenEnds) {
    Harness h;
    h.machine.battery = [] { return std::optional<MCPBatteryReading>(); };
    h.machine.measureEnergyLater = [](auto done) {
        QTimer::singleShot(200, [done] { done({{"Xcode", 2.0, 2, MCPEnergyGroup::Kind::drain}}); });
    };
    MCPServer server = h.make();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const QByteArray input = R"({"id":1,"method":"tools/call","params":{"name":"get_energy_by_app"}})" "\n"
                             R"({"id":2,"method":"ping"})" "\n";
    ASSERT_EQ(::write(fds[1], input.constData(), size_t(input.size())), ssize_t(input.size()));
    ::close(fds[1]);
    EXPECT_EQ(server.serve(fds[0]), 0);
    ::close(fds[0]);
    ASSERT_EQ(h.written.size(), 2u);
    EXPECT_EQ(Json::parse(h.written[0].toStdString())["id"], 2);
    EXPECT_EQ(Json::parse(h.written[1].toStdString())["id"], 1);
}
