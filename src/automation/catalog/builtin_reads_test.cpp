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
    AILimitReading ahead{"Weekly", 49.5, kNow.addSecs(3600)};
    EXPECT_EQ(BuiltinReads::limitJSON(ahead, "Claude", kNow),
              (Json{{"agent", "Claude"}, {"limit", "Weekly"}, {"percent_used", 50}, {"resets_at", "2026-12-17T10:00:00Z"}}));
    AILimitReading passed{"Session", 80, kNow};
    EXPECT_EQ(BuiltinReads::limitJSON(passed, "Codex", kNow)["percent_used"], 0);
    EXPECT_EQ(BuiltinReads::limitJSON(passed, "Codex", kNow)["resets_at"], "2026-12-17T09:00:00Z");
    AILimitReading noReset{"Daily", 2.5, std::nullopt};
    EXPECT_EQ(BuiltinReads::limitJSON(noReset, "Gemini", kNow),
              (Json{{"agent", "Gemini"}, {"limit", "Daily"}, {"percent_used", 3}}));
}

TEST(BuiltinReads, AIUsage) {
    AIUsageSource usage;
    std::vector<double> refreshed;
    std::vector<int> summaryDays;
    std::optional<ClaudeUsageSummary> ledger;
    usage.refresh = [&](double olderThan) { refreshed.push_back(olderThan); };
    usage.limits = [](AIAgent agent) -> std::optional<std::vector<AILimitReading>> {
        if (agent == AIAgent::codex) return std::nullopt;
        return std::vector<AILimitReading>{{agent == AIAgent::claude ? "Session" : "Daily", 10, std::nullopt}};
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

    ClaudeUsageSummary summary;
    summary.totals = {"", 100, 200, 30, 4, 0.125};
    summary.messages = 12;
    for (int i = 0; i < 8; ++i) summary.byModel.push_back({QString("m%1").arg(i), 1, 1, 1, 1, 1.005});
    for (int i = 0; i < 12; ++i) summary.byProject.push_back({QString("p%1").arg(i), 1, 0, 0, 0, 0.5});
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
    struct Case {
        AISessionInfo session;
        const char* state;
        bool working;
    };
    auto make = [](std::optional<QString> waiting, std::optional<bool> busy, double cpu, std::optional<bool> transcript) {
        AISessionInfo s;
        s.title = "Claude Code";
        s.waitingForText = waiting;
        s.reportedBusy = busy;
        s.cpuPercent = cpu;
        s.transcriptWorking = transcript;
        return s;
    };
    const Case cases[] = {
        {make(QString("Waiting for permission"), true, 50, true), "Waiting for permission", false},
        {make(std::nullopt, false, 50, true), "Idle", false},
        {make(std::nullopt, true, 0, false), "Working", true},
        {make(std::nullopt, std::nullopt, 2.9, std::nullopt), "Idle", false},
        {make(std::nullopt, std::nullopt, 3.0, std::nullopt), "Working", true},
        {make(std::nullopt, std::nullopt, 1, true), "Working", true},
    };
    for (const auto& c : cases) {
        const Json out = BuiltinReads::sessionJSON(c.session);
        EXPECT_EQ(out["state"], c.state);
        EXPECT_EQ(out["working"], c.working);
        EXPECT_EQ(out["needs_user"], c.session.waitingForText.has_value());
        EXPECT_FALSE(out.contains("folder"));
    }

    AISessionSource source;
    source.sessions = [] {
        AISessionInfo s;
        s.tool = AITool::copilot;
        s.title = "Copilot CLI in web";
        s.folder = "/home/me/web";
        s.sessionName = "fix";
        return std::vector<AISessionInfo>{s};
    };
    EXPECT_EQ(BuiltinReads::aiSessions(source),
              (Json::array({{{"tool", "Copilot CLI"}, {"label", "Copilot CLI in web"}, {"state", "Idle"},
                             {"needs_user", false}, {"working", false}, {"folder", "/home/me/web"}, {"name", "fix"}}})));
}

TEST(BuiltinReads, Audio) {
    bool on = false;
    AudioSnapshotInfo snapshot;
    snapshot.devices = {{"a", "Speakers", QString("Built-in"), true, false},
                        {"b", "Speakers", QString("USB"), true, false},
                        {"c", "Mic", std::nullopt, false, true}};
    snapshot.defaultOutput = "b";
    snapshot.defaultInput = "gone";
    AudioSource audio;
    audio.isOn = [&] { return on; };
    audio.snapshot = [&] { return snapshot; };

    EXPECT_EQ(BuiltinReads::audio(audio), (Json{{"error", "Audio Control is off."}}));
    on = true;
    EXPECT_EQ(BuiltinReads::audio(audio),
              (Json{{"output", "Speakers \u00B7 USB"},
                    {"microphone", nullptr},
                    {"outputs", {"Speakers \u00B7 Built-in", "Speakers \u00B7 USB"}},
                    {"microphones", {"Mic"}}}));
}

TEST(BuiltinReads, CleanupBasket) {
    std::vector<BasketEntry> items;
    CleanupBasketSource basket;
    basket.items = [&] { return items; };
    EXPECT_EQ(BuiltinReads::cleanupBasket(basket), (Json{{"items", Json::array()}, {"total_bytes", 0}}));
    items = {{"/home/me/a.dmg", 5'000'000'000, "Installers", "Old installer"}, {"/home/me/b", 10, "Caches", "Cache"}};
    const Json out = BuiltinReads::cleanupBasket(basket);
    EXPECT_EQ(out["total_bytes"], 5'000'000'010);
    EXPECT_EQ(out["items"][0],
              (Json{{"path", "/home/me/a.dmg"}, {"bytes", 5'000'000'000}, {"group", "Installers"}, {"reason", "Old installer"}}));
}

} // namespace
