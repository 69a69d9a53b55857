#include "tools/keep_awake/engine/session_window.h"

#include "tools/keep_awake/engine/keep_awake_test_support.h"

#include "platform/permissions/sim_system_permissions.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;
using nlohmann::json;
namespace W = vantrel::SessionWindow;

TEST(SessionWindow, LockFiles) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool used;
    };
    const std::vector<Case> cases = {
        {"4242.lock", R"({"pid":500,"workspaceFolders":["/work/site/","relative"],"ideName":"Code"})", true},
        {"abc.lock", R"({"pid":500,"workspaceFolders":[]})", false},
        {"0.lock", R"({"pid":500,"workspaceFolders":[]})", false},
        {"65536.lock", R"({"pid":500,"workspaceFolders":[]})", false},
        {"80.lock", R"({"pid":1,"workspaceFolders":[]})", false},
        {"81.lock", R"({"pid":500})", false},
        {"82.json", R"({"pid":500,"workspaceFolders":[]})", false},
    };
    for (const Case& c : cases) EXPECT_EQ(W::parseLock(c.name, c.bytes).has_value(), c.used) << c.name;
    auto lock = W::parseLock("4242.lock", cases[0].bytes);
    EXPECT_EQ(lock, (EditorWindowLock{4242, 500, {"/work/site"}, QStringLiteral("Code")}));

    KeepAwakeMac mac;
    mac.writeHomeFile(".claude/ide/4242.lock", cases[0].bytes);
    // 65,536 bytes: passed over like a broken one.
    mac.writeHomeFile(".claude/ide/4243.lock",
                      R"({"pid":500,"workspaceFolders":["/a"],"pad":")" + QByteArray(65536 - 46, 'x') + "\"}");
    ASSERT_EQ(QFileInfo(mac.home + "/.claude/ide/4243.lock").size(), 65536);
    EXPECT_EQ(W::readLocks(mac.home).size(), 1u);
}

TEST(SessionWindow, TitlesNameAFolderAsAWholeWord) {
    EXPECT_TRUE(W::titleNamesFolder("website (main)", "website"));
    EXPECT_TRUE(W::titleNamesFolder("zsh — My WEBSITE", "website"));
    EXPECT_FALSE(W::titleNamesFolder("website-old", "website"));
    EXPECT_FALSE(W::titleNamesFolder("websites", "website"));
    EXPECT_TRUE(W::titleNamesFolder("websites · website", "website")); // the search goes on after a miss
    EXPECT_FALSE(W::titleNamesFolder("anything", ""));
}

TEST(SessionWindow, TheSessionLinkComesFromTheEditorsUrlScheme) {
    const QByteArray plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleURLTypes</key><array>
<dict><key>CFBundleURLSchemes</key><array><string></string></array></dict>
<dict><key>CFBundleURLSchemes</key><array><string></string><string>vscode</string></array></dict>
</array></dict></plist>)";
    EXPECT_EQ(W::sessionLink(plist, "abc")->toString(), "vscode://anthropic.claude-code/open?session=abc");
    EXPECT_EQ(W::sessionLink(R"(<?xml version="1.0"?><plist version="1.0"><dict/></plist>)", "abc"), std::nullopt);
}

namespace {

struct ShowTest : ::testing::Test {
    KeepAwakeMac mac{json{{"processes", json::array({
        json{{"pid", 600}, {"ppid", 500}, {"path", "/usr/bin/node"}, {"listening", {4242}}},
        json{{"pid", 700}, {"ppid", 600}, {"path", "/usr/local/bin/claude"}, {"cwd", "/work/site"}},
        json{{"pid", 800}, {"ppid", 1}, {"path", "/usr/local/bin/codex"}, {"cwd", "/work/api"}},
        json{{"pid", 900}, {"ppid", 1}, {"path", "/Applications/Terminal.app/Contents/MacOS/Terminal"}},
        json{{"pid", 901}, {"ppid", 900}, {"path", "/usr/local/bin/codex"}, {"cwd", "/Users/me/website"}},
    })}}};
    SimSystemPermissions permissions;
    std::vector<QString> toasts;
    std::vector<QUrl> opened;
    std::unique_ptr<SessionWindowShower> shower;

    void SetUp() override {
        SimWindows::AppSpec editor;
        editor.pid = 500;
        editor.name = "Code";
        editor.bundleIdentifier = "com.microsoft.VSCode";
        editor.bundlePath = "/Applications/Code.app";
        mac.windows.launchApp(editor);
        mac.loop.runPending();
        SessionWindowShower::Services s;
        s.loop = &mac.loop;
        s.processes = &mac.processes;
        s.workspace = &mac.windows;
        s.windowServer = &mac.windows;
        s.accessibility = &mac.windows;
        s.permissions = &permissions;
        s.home = mac.home;
        s.open = [this](const QUrl& url, const QString&) {
            opened.push_back(url);
            return true;
        };
        s.infoPlist = [](const QString&) {
            return QByteArray(R"(<?xml version="1.0"?><plist version="1.0"><dict><key>CFBundleURLTypes</key><array><dict>)"
                              R"(<key>CFBundleURLSchemes</key><array><string>vscode</string></array></dict></array></dict></plist>)");
        };
        s.toast = [this](const QString& text) { toasts.push_back(text); };
        shower = std::make_unique<SessionWindowShower>(s);
    }
    AISession session(int pid, AITool tool, const char* folder) {
        AISession s;
        s.pid = pid;
        s.tool = tool;
        s.folder = QString::fromUtf8(folder);
        return s;
    }
};

} // namespace

TEST_F(ShowTest, AnExtensionSessionOpensItsFolderThenItsSessionInTheEditor) {
    mac.writeHomeFile(".claude/ide/4242.lock", R"({"pid":500,"workspaceFolders":["/work/site"]})");
    EXPECT_EQ(shower->hostApp(700)->pid, 500);
    AISession s = session(700, AITool::claudeCode, "/work/site");
    s.claudeEntrypoint = "claude-vscode";
    s.claudeSessionID = "2F1B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D";
    shower->show(s);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile("/work/site"));
    mac.loop.advance(2);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].toString(), "vscode://anthropic.claude-code/open?session=2F1B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D");
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ShowTest, AWindowWithSeveralFoldersIsOnlyBroughtForward) {
    mac.writeHomeFile(".claude/ide/4242.lock", R"({"pid":500,"workspaceFolders":["/work/site","/work/lib"]})");
    shower->show(session(700, AITool::claudeCode, "/work/site"));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], "Claude Code in site is in a Code window with several folders, which Vantrel can't bring forward "
                         "by itself. Switch to that window and choose the session in Claude Code's session list.");
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile("/Applications/Code.app")});
}

TEST_F(ShowTest, WithoutAnAppAmongItsAncestorsALiveSessionSaysSoAndAnEndedOneSaysItEnded) {
    shower->show(session(800, AITool::codex, "/work/api"));
    mac.processes.removeProcess(800);
    shower->show(session(800, AITool::codex, "/work/api"));
    EXPECT_EQ(toasts, (std::vector<QString>{"Couldn't tell which app Codex in api runs in.",
                                            "Codex in api has ended, and the window it ran in isn't open."}));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ShowTest, TheSessionLinkWaitsForTheEditorsFrontWindowToChange) {
    struct Case {
        const char* name;
        std::optional<double> newWindowAt; // the folder's window appears then
        double notYet, opened;
    };
    const std::vector<Case> cases = {
        {"window appears at 0.3 s", 0.3, 0.6, 0.7},
        // In front all along with the same window: only after the 15 checks.
        {"front window never changes", std::nullopt, 1.45, 1.55},
    };
    mac.writeHomeFile(".claude/ide/4242.lock", R"({"pid":500,"workspaceFolders":["/work/site"]})");
    mac.windows.addWindow(500, {.title = "lib", .frame = QRectF(0, 0, 500, 400)});
    mac.windows.activate(500);
    mac.loop.runPending();
    for (const Case& c : cases) {
        opened.clear();
        AISession s = session(700, AITool::claudeCode, "/work/site");
        s.claudeEntrypoint = "claude-vscode";
        s.claudeSessionID = "abc";
        const double start = 0;
        shower->show(s);
        ASSERT_EQ(opened.size(), 1u) << c.name;
        if (c.newWindowAt) {
            mac.loop.advance(*c.newWindowAt - start - 0.05);
            mac.windows.addWindow(500, {.title = "site", .frame = QRectF(0, 0, 500, 400)});
            mac.loop.advance(c.notYet - *c.newWindowAt + 0.05);
        } else {
            mac.loop.advance(c.notYet);
        }
        EXPECT_EQ(opened.size(), 1u) << c.name;
        mac.loop.advance(c.opened - c.notYet);
        ASSERT_EQ(opened.size(), 2u) << c.name;
        EXPECT_EQ(opened[1].toString(), "vscode://anthropic.claude-code/open?session=abc") << c.name;
        mac.loop.advance(5);
    }
}

TEST_F(ShowTest, ATerminalSessionRaisesTheWindowNamedForItsFolderWhenTrusted) {
    SimWindows::AppSpec terminal;
    terminal.pid = 900;
    terminal.name = "Terminal";
    terminal.bundlePath = "/Applications/Terminal.app";
    mac.windows.launchApp(terminal);
    const AXUIElement site = mac.windows.addWindow(900, {.title = "website (main)", .frame = QRectF(0, 0, 500, 400)});
    const AXUIElement old = mac.windows.addWindow(900, {.title = "website-old", .frame = QRectF(0, 0, 500, 400)});
    mac.loop.runPending();
    for (bool trusted : {false, true}) {
        permissions.setAllowed(SimSystemPermissions::Kind::accessibility, trusted);
        mac.windows.focusWindow(old);
        mac.windows.clearWriteLog();
        opened.clear();
        shower->show(session(901, AITool::codex, "/Users/me/website"));
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile("/Applications/Terminal.app")});
        mac.loop.advance(0.2);
        EXPECT_TRUE(mac.windows.writeLog().isEmpty());
        mac.loop.advance(0.1);
        const std::uint32_t front = mac.windows.windowList().front().number;
        if (trusted) {
            const QString n = QString::number(mac.windows.windowNumber(site));
            EXPECT_EQ(mac.windows.writeLog(), (QStringList{"win:" + n + " AXMain true", "win:" + n + " AXRaise action"}));
            EXPECT_EQ(front, mac.windows.windowNumber(site));
        } else {
            EXPECT_TRUE(mac.windows.writeLog().isEmpty());
            EXPECT_EQ(front, mac.windows.windowNumber(old));
        }
    }
    EXPECT_TRUE(toasts.empty());
}
