#include "tools/keep_awake/engine/ai_session_scanner.h"

#include "tools/keep_awake/engine/keep_awake_test_support.h"

#include <QDir>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::testing;
using nlohmann::json;

namespace {

json proc(int pid, int ppid, const char* path, json args = json::array(), const char* cwd = "/work/site", int start = 1000) {
    return json{{"pid", pid}, {"ppid", ppid}, {"path", path}, {"args", args}, {"cwd", cwd}, {"start", start}};
}

} // namespace

TEST(AISessionScanner, RecognisesAgentsByNameOrByTheirScript) {
    struct Case {
        const char* path;
        QStringList args;
        std::optional<AITool> tool;
    };
    const std::vector<Case> cases = {
        {"/usr/local/bin/claude", {}, AITool::claudeCode},
        {"/opt/bin/cursor-agent", {}, AITool::cursorAgent},
        {"/usr/bin/copilot", {}, AITool::copilot},
        {"/usr/bin/node", {"node", "/home/me/.npm/@anthropic-ai/claude-code/cli.js"}, AITool::claudeCode},
        {"/usr/bin/node", {"node", "/usr/lib/node_modules/@openai/codex/bin/codex.js"}, AITool::codex},
        {"/usr/bin/bun", {"bun", "/usr/local/bin/gemini"}, AITool::gemini},
        {"/usr/bin/node", {"node", "server.js"}, std::nullopt},
        // The program's own name is left out: "node claude-code" alone is no agent.
        {"/usr/bin/node", {"claude-code"}, std::nullopt},
        {"/usr/bin/python3", {"python3", "/usr/local/bin/aider"}, AITool::aider},
        {"/usr/bin/python3.12", {"python3", "-m", "aider"}, AITool::aider},
        {"/usr/bin/python3", {"python3", "-u", "-m", "aider"}, std::nullopt},
        {"/usr/bin/cursor", {"cursor", "--agent"}, std::nullopt},
        {"/usr/bin/claude-helper", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AISessionScanner::recognise(c.path, std::optional<QStringList>(c.args)), c.tool) << c.path;
    EXPECT_EQ(AISessionScanner::recognise("/usr/bin/node", std::nullopt), std::nullopt);
}

TEST(AISessionScanner, ListsOutermostAgentsOfThisUserWithTheirTreesLoad) {
    json processes = json::array({
        proc(100, 1, "/usr/bin/zsh"),
        proc(200, 100, "/usr/local/bin/claude", {}, "/work/site", 1000),
        proc(201, 200, "/usr/local/bin/codex"),                                    // nested: no session of its own
        proc(202, 201, "/usr/bin/node", {"node", "build.js"}),
        proc(300, 100, "/usr/bin/python3", {"python3", "-m", "aider"}, "/", 2000), // no folder at "/"
        proc(400, 1, "/usr/local/bin/claude", {}, "/x", 3000),
    });
    processes[5]["uid"] = 12345; // another user's claude
    KeepAwakeMac mac(json{{"processes", processes}});
    AISessionScanner scanner(&mac.processes, &mac.loop.clock(), mac.home);

    auto first = scanner.scan();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].tool, AITool::aider); // newest first
    EXPECT_EQ(first[0].folder, std::nullopt);
    EXPECT_EQ(first[0].title(), "Aider");
    EXPECT_EQ(first[1].tool, AITool::claudeCode);
    EXPECT_EQ(first[1].id(), "200-1000");
    EXPECT_EQ(first[1].title(), "Claude Code in site");
    EXPECT_EQ(first[1].cpuPercent, 0);

    // 2.5 s of processor time over the tree in 5 s: 50 %.
    mac.processes.setCpuSeconds(202, 2.0);
    mac.processes.setCpuSeconds(200, 0.5);
    mac.loop.virtualClock().advance(5);
    auto second = scanner.scan();
    EXPECT_DOUBLE_EQ(second[1].cpuPercent, 50.0);
    EXPECT_EQ(second[1].isWorking(), true);
    EXPECT_EQ(second[1].stateText(), "Working");

    // A child that ended takes its time with it: the total falls, the load reads 0.
    mac.processes.removeProcess(202);
    mac.loop.virtualClock().advance(5);
    EXPECT_EQ(scanner.scan()[1].cpuPercent, 0);
    // The same uptime again: 0.
    EXPECT_EQ(scanner.scan()[1].cpuPercent, 0);
}

TEST(AISessionScanner, ABoundedWalkSurvivesAParentLoop) {
    json processes = json::array({proc(10, 11, "/usr/local/bin/claude"), proc(11, 10, "/usr/local/bin/codex")});
    KeepAwakeMac mac(json{{"processes", processes}});
    AISessionScanner scanner(&mac.processes, &mac.loop.clock(), mac.home);
    auto future = std::async(std::launch::async, [&] { return scanner.scan(); });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(future.get().empty()); // each sits under the other
}

TEST(AISessionScanner, ClaudeStateComesFromItsSessionFileElseItsTranscript) {
    json processes = json::array({proc(50, 1, "/usr/local/bin/claude", {}, "/work/site", 10),
                                  proc(51, 1, "/usr/local/bin/claude", {}, "/work/other", 20)});
    KeepAwakeMac mac(json{{"processes", processes}});
    mac.writeHomeFile(".claude/sessions/50.json",
                      R"({"pid":50,"status":"waiting","waitingFor":"permission to run","name":"fix","entrypoint":"cli"})");
    mac.writeHomeFile(".claude/projects/-work-other/t.jsonl", R"({"type":"assistant","message":{"stop_reason":"tool_use"}})" "\n");
    AISessionScanner scanner(&mac.processes, &mac.loop.clock(), mac.home);
    auto sessions = scanner.scan();
    ASSERT_EQ(sessions.size(), 2u);
    const AISession& waiting = sessions[1];
    EXPECT_EQ(waiting.waitingFor, "permission to run");
    EXPECT_EQ(waiting.reportedBusy, false);
    EXPECT_EQ(waiting.sessionName, "fix");
    EXPECT_EQ(waiting.isWorking(), false);
    EXPECT_EQ(waiting.stateText(), "Asks for permission");
    EXPECT_EQ(waiting.transcriptWorking, std::nullopt);
    EXPECT_EQ(sessions[0].reportedBusy, std::nullopt);
    EXPECT_EQ(sessions[0].transcriptWorking, true);
    EXPECT_EQ(sessions[0].isWorking(), true);
}

TEST(AISessionScanner, BadSessionFilesNeverStallAScan) {
    json processes = json::array({proc(60, 1, "/usr/local/bin/claude", {}, "/work/a", 10),
                                  proc(61, 1, "/usr/local/bin/claude", {}, "/work/b", 20)});
    KeepAwakeMac mac(json{{"processes", processes}});
    QDir().mkpath(mac.home + "/.claude/sessions");
    ASSERT_EQ(::mkfifo(QFile::encodeName(mac.home + "/.claude/sessions/60.json").constData(), 0600), 0);
    mac.writeHomeFile(".claude/sessions/61.json", R"({"status":"busy","pad":")" + QByteArray(10 * 1024 * 1024, 'x') + "\"}");
    AISessionScanner scanner(&mac.processes, &mac.loop.clock(), mac.home);
    auto future = std::async(std::launch::async, [&] { return scanner.scan(); });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto sessions = future.get();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].reportedBusy, std::nullopt);
    EXPECT_EQ(sessions[1].reportedBusy, std::nullopt);
}
