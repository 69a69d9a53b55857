#include "automation/client/automation_commands.h"

#include "kit/base/json.h"

#include <deque>
#include <gtest/gtest.h>

using namespace vantrel;
using json::Json;

namespace {

// A scripted app: answers the queued outcomes in turn and records the requests.
struct Script {
    std::deque<AutomationClient::Outcome> outcomes;
    std::vector<Json> requests;
    QByteArray out, err;

    AutomationCommands::Context context() {
        AutomationCommands::Context c;
        c.client = "ci";
        c.send = [this](const Json& request, double timeout) {
            EXPECT_EQ(timeout, 60.0);
            requests.push_back(request);
            if (outcomes.empty()) return AutomationClient::Outcome(AutomationClient::Kind::noAnswer);
            auto next = outcomes.front();
            outcomes.pop_front();
            return next;
        };
        c.out = [this](const QByteArray& b) { out += b; };
        c.err = [this](const QByteArray& b) { err += b; };
        return c;
    }
    void reply(const char* text) { outcomes.push_back(AutomationClient::Outcome::answered(Json::parse(text))); }
};

} // namespace

TEST(AutomationCommands, StatusLines) {
    Script s;
    s.reply(R"({"ok":true,"result":{"tools":[
        {"name":"Keep Awake","status":"On","on":true,"needs_attention":false},
        {"name":"Clipboard","status":"Needs access","on":true,"needs_attention":true,"issues":["One","Two"]},
        {"name":"Ruler","status":"Off","on":false},
        {"name":"Shelf","status":"Ready"}]}})");
    EXPECT_EQ(AutomationCommands::runStatusCommand({}, s.context()), 0);
    EXPECT_EQ(s.requests.at(0), (Json{{"op", "status"}, {"client", "ci"}}));
    EXPECT_EQ(QString::fromUtf8(s.out), QString("\u25CF Keep Awake  On\n"
                                                 "! Clipboard  Needs access\n    One\n    Two\n"
                                                 "\u25CB Ruler  Off\n"
                                                 "\u25CB Shelf  Ready\n"));
}

TEST(AutomationCommands, FailedExchangesAndRefusals) {
    struct Case {
        std::optional<const char*> reply; // none: the kind below
        AutomationClient::Kind kind;
        QByteArray err;
    };
    const Case cases[] = {
        {std::nullopt, AutomationClient::Kind::unreachable, "Vantrel isn't running, and couldn't be opened.\n"},
        {std::nullopt, AutomationClient::Kind::noAnswer, "Vantrel didn't answer.\n"},
        {R"({"ok":false,"error":"Vantrel is still starting. Try again."})", {}, "Vantrel is still starting. Try again.\n"},
        {R"({"ok":false})", {}, "Vantrel said no.\n"},
        {R"({"ok":true,"result":[1]})", {}, "Vantrel said no.\n"},
    };
    using Command = int (*)(const QStringList&, const AutomationCommands::Context&);
    for (Command command : {Command(&AutomationCommands::runStatusCommand), Command(&AutomationCommands::runActionsCommand)}) {
        for (const auto& c : cases) {
            Script s;
            if (c.reply) s.reply(*c.reply);
            else s.outcomes.push_back(AutomationClient::Outcome(c.kind));
            EXPECT_EQ(command({}, s.context()), 1);
            EXPECT_EQ(s.err, c.err);
            EXPECT_TRUE(s.out.isEmpty());
        }
    }
}

TEST(AutomationCommands, JsonOutputIsPrettyWithSortedKeys) {
    Script s;
    s.reply(R"({"ok":true,"result":{"tools":[],"b":1,"a":{"z":1,"y":2}}})");
    EXPECT_EQ(AutomationCommands::runStatusCommand({"--json"}, s.context()), 0);
    EXPECT_EQ(s.out, QByteArray("{\n  \"a\": {\n    \"y\": 2,\n    \"z\": 1\n  },\n  \"b\": 1,\n  \"tools\": []\n}\n"));
    Script t;
    EXPECT_EQ(AutomationCommands::printJSON(Json(5), t.context()), 1);
    EXPECT_EQ(AutomationCommands::printJSON(Json{{"x", std::nan("")}}, t.context()), 1);
    EXPECT_TRUE(t.out.isEmpty());
}

TEST(AutomationCommands, ActionsListing) {
    Script s;
    s.reply(R"({"ok":true,"result":{
        "tools":[{"id":"quit_app","title":"Quit an app","kind":"destructive","arguments":{"app":"name"}},
                 {"id":"two","title":"T","kind":"read","arguments":{"b":"x","a":"y"}},
                 {"id":"empty","title":"E","kind":"read","arguments":{}},
                 {"id":"nokind","title":"N"}],
        "actions":[{"id":"timer.start","title":"Start a timer","kind":"action","about":"x"}],
        "allowed":{"read":true,"action":false,"destructive":false,"clipboard":false}}})");
    EXPECT_EQ(AutomationCommands::runActionsCommand({"window", "--verbose", "move"}, s.context()), 0);
    EXPECT_EQ(s.requests.at(0), (Json{{"op", "catalog"}, {"query", "window move"}, {"client", "ci"}}));
    EXPECT_EQ(QString::fromUtf8(s.out),
              QString("quit_app app=\u2026\tQuit an app  [destructive]\n"
                      "two a=\u2026 b=\u2026\tT  [read]\n"
                      "empty \tE  [read]\n"
                      "nokind\tN  []\n"
                      "timer.start\tStart a timer\n"
                      "\nActions need \u201CLet agents and scripts run actions\u201D in Vantrel \u203A AI Agents & "
                      "Automation.\n"));

    Script noHint;
    noHint.reply(R"({"ok":true,"result":{"tools":[],"actions":[]}})");
    EXPECT_EQ(AutomationCommands::runActionsCommand({"--json"}, noHint.context()), 0);
    EXPECT_EQ(noHint.requests.at(0)["query"], "");
    Script allowed;
    allowed.reply(R"({"ok":true,"result":{"tools":[],"actions":[],"allowed":{"action":true}}})");
    EXPECT_EQ(AutomationCommands::runActionsCommand({}, allowed.context()), 0);
    EXPECT_TRUE(allowed.out.isEmpty());
}

TEST(AutomationCommands, RunArguments) {
    Json args = Json::object();
    AutomationCommands::parseArguments({"minutes=5", "label=tea=green", "--verbose=1", "note", "n=007", "m=7.5", "p=+3",
                                        "q=-4", "big=99999999999999999999", "=v", "e=", "minutes=6"},
                                       args);
    EXPECT_EQ(args, (Json{{"minutes", 6}, {"label", "tea=green"}, {"n", 7}, {"m", "7.5"}, {"p", 3}, {"q", -4},
                          {"big", "99999999999999999999"}}));
}

TEST(AutomationCommands, RunWithoutAnIdAndSimpleResults) {
    for (const QStringList& words : {QStringList{}, QStringList{"--yes", "quit_app"}}) {
        Script s;
        EXPECT_EQ(AutomationCommands::runActionCommand(words, s.context()), 1);
        EXPECT_EQ(QString::fromUtf8(s.err), QString("Name an action: vantrel run <id> [name=value\u2026]. See vantrel actions.\n"));
        EXPECT_TRUE(s.requests.empty());
    }
    struct Case {
        const char* reply;
        QStringList words;
        int status;
        QByteArray out;
    };
    const Case cases[] = {
        {R"({"ok":true,"result":{"done":"Start a timer"}})", {"timer.start"}, 0, "Done: Start a timer\n"},
        {R"({"ok":true,"result":{"n":1}})", {"ai_usage"}, 0, "{\n  \"n\": 1\n}\n"},
        {R"({"ok":true})", {"x"}, 0, "{}\n"},
        {R"({"ok":true,"result":{"done":"T"}})", {"x", "--json"}, 0, "{\n  \"done\": \"T\"\n}\n"},
    };
    for (const auto& c : cases) {
        Script s;
        s.reply(c.reply);
        EXPECT_EQ(AutomationCommands::runActionCommand(c.words, s.context()), c.status);
        EXPECT_EQ(s.out, c.out) << c.reply;
    }
    Script refused;
    refused.reply(R"({"ok":false,"error":"The user hasn't allowed this."})");
    EXPECT_EQ(AutomationCommands::runActionCommand({"x", "a=1"}, refused.context()), 1);
    EXPECT_EQ(refused.err, QByteArray("The user hasn't allowed this.\n"));
    EXPECT_EQ(refused.requests.at(0),
              (Json{{"op", "run"}, {"action", "x"}, {"arguments", {{"a", 1}}}, {"client", "ci"}}));
}

TEST(AutomationCommands, ConfirmationFlow) {
    const char* preview = R"({"ok":false,"needsConfirmation":true,"preview":"Quit Safari","confirm":"TOKEN","how":"h"})";
    {
        Script s; // without --yes: the preview, the hint, status 2
        s.reply(preview);
        EXPECT_EQ(AutomationCommands::runActionCommand({"quit_app", "app=Safari"}, s.context()), 2);
        EXPECT_EQ(s.out, QByteArray("Quit Safari\nRun it again with --yes to do it.\n"));
        EXPECT_EQ(s.requests.size(), 1u);
    }
    {
        Script s; // with --yes: confirmed in the same run
        s.reply(preview);
        s.reply(R"({"ok":true,"result":{"done":"Quit Safari"}})");
        EXPECT_EQ(AutomationCommands::runActionCommand({"quit_app", "--yes", "app=Safari"}, s.context()), 0);
        EXPECT_EQ(s.out, QByteArray("Quit Safari\nDone: Quit Safari\n"));
        ASSERT_EQ(s.requests.size(), 2u);
        EXPECT_FALSE(s.requests[0].contains("confirm"));
        EXPECT_EQ(s.requests[1]["confirm"], "TOKEN");
        EXPECT_EQ(s.requests[1]["arguments"], (Json{{"app", "Safari"}}));
    }
    {
        Script s; // a second preview after the confirmed send stops there
        s.reply(preview);
        s.reply(R"({"ok":false,"needsConfirmation":true,"confirm":"NEW"})");
        EXPECT_EQ(AutomationCommands::runActionCommand({"quit_app", "--yes"}, s.context()), 2);
        EXPECT_EQ(s.out, QByteArray("Quit Safari\n\nRun it again with --yes to do it.\n"));
        EXPECT_EQ(s.requests.size(), 2u);
    }
    {
        Script s; // a confirmation without a token is a refusal
        s.reply(R"({"ok":false,"needsConfirmation":true})");
        EXPECT_EQ(AutomationCommands::runActionCommand({"quit_app"}, s.context()), 1);
        EXPECT_EQ(s.err, QByteArray("Vantrel said no.\n"));
    }
}
