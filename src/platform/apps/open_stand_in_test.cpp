#include "platform/apps/open_stand_in.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/process/proc_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct FakeApp {
    VirtualClock clock;
    bool running = false;
    int launches = 0;
    bool launchWorks = true;
    double startsAfter = 1.0; // seconds from launch until it answers
    double launchedAt = -1;
    QString reply = "ok";
    QStringList lines;

    LinkHandOver handOver() {
        LinkHandOver h;
        h.findCopy = [this]() -> std::optional<RunningCopy> {
            const bool up = running || (launchedAt >= 0 && clock.continuousTime() - launchedAt >= startsAfter);
            if (!up) return std::nullopt;
            return RunningCopy{4321, "/run/vantrel/x/4321.sock"};
        };
        h.launchApp = [this] {
            ++launches;
            if (launchWorks) launchedAt = clock.continuousTime();
            return launchWorks;
        };
        h.request = [this](const RunningCopy& copy, const QString& line) -> std::optional<QString> {
            EXPECT_EQ(copy.processId, 4321);
            lines << line;
            return reply;
        };
        h.clock = &clock;
        h.sleep = [this](double s) { clock.advance(s); };
        return h;
    }
};

} // namespace

TEST(OpenStandIn, HandsTheLinkToTheRunningCopy) {
    FakeApp app;
    app.running = true;
    const ProcessResult result = runOpenStandIn({"-g", "vantrel://notify?text=Build%20done%3F"}, app.handOver());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.standardError.isEmpty());
    EXPECT_EQ(app.lines, QStringList{"open-url vantrel://notify?text=Build%20done%3F"});
    EXPECT_EQ(app.launches, 0);
}

TEST(OpenStandIn, StartsTheAppWhenNoneRunsAndWaitsForIt) {
    FakeApp app;
    app.startsAfter = 2.0;
    EXPECT_EQ(runOpenStandIn({"-g", "vantrel://windows/focus/right"}, app.handOver()).exitStatus, 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(app.lines, QStringList{"open-url vantrel://windows/focus/right"});

    FakeApp never;
    never.startsAfter = 60;
    const ProcessResult late = runOpenStandIn({"vantrel://notify"}, never.handOver());
    EXPECT_EQ(late.exitStatus, 1);
    EXPECT_EQ(late.standardError, "open: Vantrel couldn't be opened.\n");
    EXPECT_LE(never.clock.continuousTime() - 1000.0, 8.5);

    FakeApp broken;
    broken.launchWorks = false;
    EXPECT_EQ(runOpenStandIn({"vantrel://notify"}, broken.handOver()).exitStatus, 1);
    EXPECT_TRUE(broken.lines.isEmpty());
}

TEST(OpenStandIn, RefusesMalformedAndForeignLinksWithoutStartingAnything) {
    struct Case {
        QStringList arguments;
        QByteArray message;
    };
    const Case cases[] = {
        {{"-g", "vantrel://windows/a b"}, "open: vantrel://windows/a b isn't a link that can be opened.\n"},
        {{"-g", "vantrel://notify?text=a\nterminate"}, "open: vantrel://notify?text=a\nterminate isn't a link that can be opened.\n"},
        {{"-g", "no-scheme"}, "open: no-scheme isn't a link that can be opened.\n"},
        {{"-g", "https://example.com"}, "open: no application is set to open https://example.com\n"},
        {{"-g"}, "open: give a link to open.\n"},
        {{"-g", "vantrel://x/" + QString(4000, 'a')}, {}},
    };
    for (const Case& c : cases) {
        FakeApp app;
        app.running = true;
        const ProcessResult result = runOpenStandIn(c.arguments, app.handOver());
        EXPECT_EQ(result.exitStatus, 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.standardError, c.message);
        }
        EXPECT_TRUE(app.lines.isEmpty());
        EXPECT_EQ(app.launches, 0);
    }
}

TEST(OpenStandIn, AppThatDoesntTakeTheLinkFails) {
    FakeApp app;
    app.running = true;
    app.reply = "error unknown request";
    const ProcessResult result = runOpenStandIn({"-g", "VANTREL://notify"}, app.handOver());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "open: Vantrel didn't take the link VANTREL://notify\n");
}

TEST(OpenStandIn, IsInstalledAsTheOpenProgram) {
    FakeApp app;
    app.running = true;
    ProcessRunner runner;
    installOpenStandIn(runner, app.handOver());
    ProcessRequest request;
    request.program = "/usr/bin/open";
    request.arguments = {"-g", "vantrel://notify?text=Done"};
    EXPECT_EQ(runner.run(request).exitStatus, 0);
    EXPECT_EQ(app.lines, QStringList{"open-url vantrel://notify?text=Done"});
}

TEST(OpenStandIn, FindsAnAppCopyThatIsStillStartingButNotTheCommand) {
    const QString self = selfExecutable();
    struct Case {
        const char* what;
        QString target;
        QByteArray commandLine;
        bool starting;
    };
    const Case cases[] = {
        {"bare app", self, QByteArray("/opt/Vantrel/Vantrel\0", 21), true},
        {"app started with a link", self, QByteArray("Vantrel\0VANTREL://notify\0", 25), true},
        {"the command by name", self, QByteArray("/usr/local/bin/vantrel\0", 23), false},
        {"the command by subcommand", self, QByteArray("Vantrel\0status\0", 15), false},
        {"another program", "/bin/sh", QByteArray("sh\0", 3), false},
    };
    for (const Case& c : cases) {
        const QString proc = vantrel::testing::makeTempDir("proc");
        QDir().mkpath(proc + "/4242");
        QFile::link(c.target, proc + "/4242/exe");
        QFile cmdline(proc + "/4242/cmdline");
        ASSERT_TRUE(cmdline.open(QIODevice::WriteOnly));
        cmdline.write(c.commandLine);
        cmdline.close();
        QDir().mkpath(proc + "/self-is-not-a-pid");
        EXPECT_EQ(anotherAppCopyIsStarting(proc), c.starting) << c.what;
    }
    EXPECT_FALSE(anotherAppCopyIsStarting(vantrel::testing::makeTempDir("empty")));
}
