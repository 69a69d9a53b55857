#include "automation/catalog/builtin_reads.h"

#include "automation/links/links_test_support.h"
#include "kit/base/json.h"

#include <gtest/gtest.h>

using namespace vantrel;
using json::Json;

namespace {

const QDateTime kNow(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);

TEST(BuiltinReads, StatusListsOfferedToolsWithPartsAfterTheirPage) {
    vantrel::testing::LinkWorld world;
    world.addSwitchable(ToolID::keepAwake, true);
    world.addSwitchable(ToolID::scrollingWindows);
    world.addSwitchable(ToolID::windowSwitcher);
    world.addPlain(ToolID::diskCleanup);
    world.addSwitchable(ToolID::capture); // held back: never listed
    ToolHooks hyper;
    hyper.isOn = [] { return true; };
    hyper.remapCondition = [] {
        return RemapCondition{RemapCondition::State::on, {RemapCondition::Problem::cantRemap}};
    };
    world.directory->registerTool(ToolID::hyperKey, hyper);

    const Json report = BuiltinReads::statusReport(*world.directory);
    std::vector<std::string> ids;
    for (const auto& tool : report.at("tools")) ids.push_back(tool.at("id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"diskCleanup", "windowManager", "scrollingWindows", "windowSwitcher",
                                             "hyperKey", "keepAwake"}));

    const Json& disk = report["tools"][0];
    // Without a permission centre, Full Disk Access reads as missing.
    EXPECT_EQ(disk, (Json{{"id", "diskCleanup"}, {"name", "Disk Cleanup"}, {"category", "Storage"},
                          {"status", "Needs Full Disk Access"}, {"needs_attention", true},
                          {"issues", {"Needs Full Disk Access"}}}));
    const Json& scrolling = report["tools"][2];
    EXPECT_EQ(scrolling["part_of"], "windowManager");
    EXPECT_EQ(scrolling["on"], false);
    EXPECT_FALSE(report["tools"][1].contains("on")); // the window manager page has no switch

    const Json& keepAwake = report["tools"][5];
    EXPECT_EQ(keepAwake["on"], true);
    EXPECT_EQ(keepAwake["category"], "Privacy & Power");
    EXPECT_FALSE(keepAwake.contains("issues"));

    const Json& hyperKey = report["tools"][4];
    EXPECT_EQ(hyperKey["needs_attention"], true);
    const auto issues = hyperKey.at("issues").get<std::vector<std::string>>();
    EXPECT_NE(std::find(issues.begin(), issues.end(), "Can't remap keys on this macOS"), issues.end());
    EXPECT_EQ(hyperKey["status"], issues.front());
}

TEST(BuiltinReads, UsageDays) {
    const std::pair<Json, int> cases[] = {
        {Json{{"days", 30}}, 30},   {Json{{"days", "30"}}, 30}, {Json{{"days", 90.0}}, 90},
        {Json{{"days", "+90"}}, 90}, {Json{{"days", 14}}, 7},   {Json{{"days", 0}}, 7},
        {Json{{"days", -7}}, 7},    {Json{{"days", "abc"}}, 7}, {Json{{"days", true}}, 7},
        {Json{{"days", 30.5}}, 7},  {Json{{"days", " 30"}}, 7}, {Json{{"days", "99999999999999999999"}}, 7},
        {Json::object(), 7},
    };
    for (const auto& [arguments, days] : cases) EXPECT_EQ(BuiltinReads::usageDays(arguments), days) << arguments.dump();
}

TEST(BuiltinReads, Limits) {
    AILimit ahead{"claude-weekly", "Weekly", 49.5, kNow.addSecs(3600)};
    EXPECT_EQ(BuiltinReads::limitJSON(ahead, "Claude", kNow),
              (Json{{"agent", "Claude"}, {"limit", "Weekly"}, {"percent_used", 50}, {"resets_at", "2026-12-17T10:00:00Z"}}));
    AILimit passed{"codex-session", "Session", 80, kNow};
    EXPECT_EQ(BuiltinReads::limitJSON(passed, "Codex", kNow)["percent_used"], 0);
    EXPECT_EQ(BuiltinReads::limitJSON(passed, "Codex", kNow)["resets_at"], "2026-12-17T09:00:00Z");
    AILimit noReset{"gemini-daily", "Daily", 2.5, std::nullopt};
    EXPECT_EQ(BuiltinReads::limitJSON(noReset, "Gemini", kNow),
              (Json{{"agent", "Gemini"}, {"limit", "Daily"}, {"percent_used", 3}}));
}

TEST(BuiltinReads, AIUsage) {
    AIUsageSource usage;
    std::vector<double> refreshed;
    std::vector<int> summaryDays;
    std::optional<ClaudeUsageLedger::Summary> ledger;
    usage.refresh = [&](double olderThan) { refreshed.push_back(olderThan); };
    usage.reading = [](AIUsageAgent agent) -> std::optional<AIServiceReading> {
        if (agent == AIUsageAgent::codex) return std::nullopt;
        AIServiceReading reading;
        reading.limits = {{"id", agent == AIUsageAgent::claude ? "Session" : "Daily", 10, std::nullopt}};
        return reading;
    };
    usage.claudeSummary = [&](int days, const QDateTime&) {
        summaryDays.push_back(days);
        return ledger;
    };

    Json noLedger = BuiltinReads::aiUsage(usage, Json{{"days", 30}}, kNow);
    EXPECT_EQ(noLedger, (Json{{"limits",
                               {{{"agent", "Claude"}, {"limit", "Session"}, {"percent_used", 10}},
                                {{"agent", "Gemini"}, {"limit", "Daily"}, {"percent_used", 10}}}}}));
    EXPECT_EQ(refreshed, std::vector<double>{60});

    ClaudeUsageLedger::Summary summary;
    summary.totals = {100, 200, 30, 4, 12, 0};
    summary.cost = 0.125;
    for (int i = 0; i < 8; ++i) summary.byModel.push_back({QString("m%1").arg(i), {1, 1, 1, 1, 1, 0}, 1.005});
    for (int i = 0; i < 12; ++i)
        summary.byProject.push_back({QString("p%1").arg(i), QString("/w/p%1").arg(i), {1, 0, 0, 0, 1, 0}, 0.5});
    ledger = summary;
    Json full = BuiltinReads::aiUsage(usage, Json{{"days", "90"}}, kNow);
    EXPECT_EQ(summaryDays.back(), 90);
    const Json& code = full.at("claude_code");
    EXPECT_EQ(code["days"], 90);
    EXPECT_EQ(code["replies"], 12);
    EXPECT_EQ(code["tokens"], 334);
    EXPECT_DOUBLE_EQ(code["estimated_cost_usd"].get<double>(), 0.13);
    EXPECT_EQ(code["note"], "At Anthropic's API prices; a Pro or Max plan pays a flat price.");
    EXPECT_EQ(code["by_model"].size(), 6u);
    EXPECT_EQ(code["by_model"][0], (Json{{"model", "m0"}, {"tokens", 4}, {"cost_usd", 1.0}}));
    EXPECT_EQ(code["by_project"].size(), 10u);
    EXPECT_EQ(code["by_project"][9]["project"], "p9");
    EXPECT_TRUE(code["estimated_cost_usd"].is_number());
}

TEST(BuiltinReads, RoundsToCentsHalfAwayFromZero) {
    EXPECT_DOUBLE_EQ(BuiltinReads::roundToCents(0.125), 0.13);
    EXPECT_DOUBLE_EQ(BuiltinReads::roundToCents(-0.125), -0.13);
    EXPECT_DOUBLE_EQ(BuiltinReads::roundToCents(2.0), 2.0);
    EXPECT_DOUBLE_EQ(BuiltinReads::roundToCents(0.004), 0.0);
}

TEST(BuiltinReads, Sessions) {
    // The state and working flag follow the session's own rules; the read only writes them out.
    AISession waiting;
    waiting.waitingFor = "permission";
    waiting.reportedBusy = true;
    const Json out = BuiltinReads::sessionJSON(waiting);
    EXPECT_EQ(out["state"], "Asks for permission");
    EXPECT_EQ(out["working"], false);
    EXPECT_EQ(out["needs_user"], true);
    EXPECT_FALSE(out.contains("folder"));
    AISession unknown; // no report, no load, no transcript: unknown reads as not working
    EXPECT_EQ(BuiltinReads::sessionJSON(unknown)["working"], false);
    EXPECT_EQ(BuiltinReads::sessionJSON(unknown)["state"], "Idle");

    AISessionSource source;
    source.sessions = [] {
        AISession s;
        s.tool = AITool::copilot;
        s.folder = "/home/me/web";
        s.sessionName = "fix";
        s.cpuPercent = 3.0;
        return std::vector<AISession>{s};
    };
    EXPECT_EQ(BuiltinReads::aiSessions(source),
              (Json::array({{{"tool", "Copilot CLI"}, {"label", "Copilot CLI in web"}, {"state", "Working"},
                             {"needs_user", false}, {"working", true}, {"folder", "/home/me/web"}, {"name", "fix"}}})));
}

TEST(BuiltinReads, Audio) {
    bool on = false;
    auto device = [](const char* uid, const char* name, int outputs, int inputs) {
        AudioDeviceInfo d;
        d.uid = uid;
        d.name = name;
        d.outputStreams = outputs;
        d.inputStreams = inputs;
        return d;
    };
    AudioSnapshot snapshot;
    snapshot.devices = {device("a", "Speakers", 2, 0), device("b", "Speakers", 2, 0), device("c", "Mic", 0, 1),
                        device("d", "Dead", 2, 1)};
    snapshot.devices[3].isAlive = false;
    snapshot.defaults = {{AudioRoute::output, "b"}, {AudioRoute::input, "gone"}};
    AudioSource audio;
    audio.isOn = [&] { return on; };
    audio.snapshot = [&] { return snapshot; };
    audio.displayName = [](const AudioDeviceInfo& d) -> QString { return d.name + " (" + d.uid + ")"; };

    EXPECT_EQ(BuiltinReads::audio(audio), (Json{{"error", "Audio Control is off."}}));
    on = true;
    EXPECT_EQ(BuiltinReads::audio(audio), (Json{{"output", "Speakers (b)"},
                                                {"microphone", nullptr},
                                                {"outputs", {"Speakers (a)", "Speakers (b)"}},
                                                {"microphones", {"Mic (c)"}}}));
}

TEST(BuiltinReads, CleanupBasket) {
    std::vector<BasketItem> items;
    CleanupBasketSource basket;
    basket.items = [&] { return items; };
    EXPECT_EQ(BuiltinReads::cleanupBasket(basket), (Json{{"items", Json::array()}, {"total_bytes", 0}}));
    items = {{QUrl::fromLocalFile("/home/me/a.dmg"), 5'000'000'000, "home", "Installers", "Old installer"},
             {QUrl::fromLocalFile("/home/me/b"), 10, "home", "Caches", "Cache", true}};
    const Json out = BuiltinReads::cleanupBasket(basket);
    EXPECT_EQ(out["total_bytes"], 5'000'000'010);
    EXPECT_EQ(out["items"][0],
              (Json{{"path", "/home/me/a.dmg"}, {"bytes", 5'000'000'000}, {"group", "Installers"}, {"reason", "Old installer"}}));
}

} // namespace
