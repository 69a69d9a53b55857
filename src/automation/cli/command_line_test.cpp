#include "automation/cli/command_line.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(CommandLine, Recognition) {
    struct Case {
        QStringList args;
        bool expected;
    };
    const Case cases[] = {
        {{}, false},
        {{"/usr/local/bin/vantrel"}, true},
        {{"/opt/Vantrel/bin/Vantrel"}, false},
        {{"/opt/Vantrel/bin/Vantrel", "status"}, true},
        {{"/opt/Vantrel/bin/Vantrel", "--help"}, true},
        {{"/opt/Vantrel/bin/Vantrel", "editor-selftest"}, true},
        {{"/opt/Vantrel/bin/Vantrel", "Status"}, false},
        {{"/opt/Vantrel/bin/Vantrel", "-psn_0_12345"}, false},
        {{"/home/me/bin/vantrel", "anything"}, true},
        {{"/home/me/bin/Vantrel.app", "battery"}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLine::isCommandLineInvocation(c.args), c.expected) << c.args.join(' ').toStdString();
}

TEST(CommandLine, UsageLeavesOutHeldBackTextCommandAndKeepsExactLines) {
    const QString usage = CommandLine::usageText();
    EXPECT_FALSE(usage.contains("vantrel text "));
    EXPECT_EQ(usage.split('\n').size(), 18); // 19 lines less the held-back one
    EXPECT_TRUE(usage.startsWith("vantrel: Vantrel from Terminal, scripts and AI agents.\n\n"));
    EXPECT_TRUE(usage.endsWith("  vantrel mcp install --client claude|codex|cursor|all"));
}

TEST(CommandLine, CallerNameFromEnvironment) {
    for (const char* v : {"VANTREL_CLIENT", "CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) qunsetenv(v);
    EXPECT_EQ(CommandLine::callerName(), "Terminal or a script");
    qputenv("CURSOR_AGENT", "1");
    EXPECT_EQ(CommandLine::callerName(), "Cursor (command line)");
    qputenv("CODEX_HOME", "/x");
    EXPECT_EQ(CommandLine::callerName(), "Codex (command line)");
    qputenv("CLAUDECODE", "");
    EXPECT_EQ(CommandLine::callerName(), "Claude Code (command line)");
    qputenv("VANTREL_CLIENT", "");
    EXPECT_EQ(CommandLine::callerName(), "Claude Code (command line)");
    qputenv("VANTREL_CLIENT", "My Script");
    EXPECT_EQ(CommandLine::callerName(), "My Script");
}

TEST(CommandLine, DispatchUsesRegisteredHandlersAndUsageForEverythingElse) {
    QStringList seen;
    CommandLine::handlers()["status"] = [&](const QStringList& rest) {
        seen = rest;
        return 7;
    };
    EXPECT_EQ(CommandLine::runCommandLine({"status", "--json"}), 7);
    EXPECT_EQ(seen, QStringList{"--json"});
    EXPECT_EQ(CommandLine::runCommandLine({}), 0);
    EXPECT_EQ(CommandLine::runCommandLine({"help"}), 0);
    EXPECT_EQ(CommandLine::runCommandLine({"bogus"}), 0);
    EXPECT_EQ(CommandLine::runCommandLine({"text", "a.png"}), 0); // held back: usage
    CommandLine::handlers().erase("status");
}

TEST(CommandLine, AutomationCommandsRegisterWithoutReplacingOthers) {
    bool mine = false;
    CommandLine::handlers()["actions"] = [&](const QStringList&) {
        mine = true;
        return 0;
    };
    CommandLine::registerAutomationCommands();
    for (const char* word : {"status", "actions", "run", "mcp"}) EXPECT_EQ(CommandLine::handlers().count(word), 1u) << word;
    EXPECT_EQ(CommandLine::runCommandLine({"actions"}), 0);
    EXPECT_TRUE(mine);
    // `run` without an action name answers without reaching the app.
    EXPECT_EQ(CommandLine::runCommandLine({"run"}), 1);
    CommandLine::handlers().clear();
}
