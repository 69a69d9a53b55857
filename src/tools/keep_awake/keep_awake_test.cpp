#include "tools/keep_awake/keep_awake.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(AISession, WorkingRuleAndStateText) {
    struct Case {
        std::optional<QString> waitingFor;
        std::optional<bool> busy;
        double cpu;
        std::optional<bool> transcript;
        std::optional<bool> working;
        const char* state;
    } cases[] = {
        {QString("permission"), true, 90, true, false, "Asks for permission"},
        {std::nullopt, true, 0, std::nullopt, true, "Working"},
        {std::nullopt, false, 90, true, false, "Idle"},
        {std::nullopt, std::nullopt, 3.0, false, true, "Working"},
        {std::nullopt, std::nullopt, 2.9, std::nullopt, std::nullopt, "Idle"},
        {std::nullopt, std::nullopt, 2.9, true, true, "Working"},
        {std::nullopt, std::nullopt, 2.9, false, false, "Idle"},
    };
    for (const Case& c : cases) {
        AISession s;
        s.waitingFor = c.waitingFor;
        s.reportedBusy = c.busy;
        s.cpuPercent = c.cpu;
        s.transcriptWorking = c.transcript;
        EXPECT_EQ(s.isWorking(), c.working) << c.cpu;
        EXPECT_EQ(s.stateText(), c.state) << c.cpu;
    }
}

TEST(AISession, IdentityAndTitle) {
    AISession s;
    s.pid = 4242;
    s.started = 1'700'000'000;
    s.tool = AITool::claudeCode;
    EXPECT_EQ(s.id(), "4242-1700000000");
    EXPECT_EQ(s.title(), "Claude Code");
    s.folder = "/Users/me/website";
    EXPECT_EQ(s.folderName(), "website");
    EXPECT_EQ(s.title(), "Claude Code in website");
    s.tool = AITool::copilot;
    EXPECT_EQ(s.title(), "Copilot CLI in website");
}

TEST(AITool, RawValuesRoundTrip) {
    for (auto tool : {AITool::claudeCode, AITool::codex, AITool::gemini, AITool::cursorAgent, AITool::openCode,
                      AITool::aider, AITool::copilot})
        EXPECT_EQ(aiToolFromRaw(rawValue(tool)), tool);
    EXPECT_EQ(aiToolFromRaw("Claude Code"), std::nullopt);
    EXPECT_EQ(displayName(AITool::gemini), "Gemini CLI");
}

TEST(WaitingForText, FirstMatchingWordWins) {
    const std::pair<const char*, const char*> cases[] = {
        {"Permission", "Asks for permission"},
        {"needs approval", "Asks for permission"},
        {"SandBox escape", "Asks to go outside its sandbox"},
        {"worker question", "A helper agent needs you"},
        {"input", "Waiting for your answer"},
        {"a question", "Waiting for your answer"},
        {"dialog", "Has a question open"},
        {"", "Needs you"},
        {"something else", "Needs you"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(waitingForText(value), text) << value;
}

} // namespace
} // namespace vantrel
