#include "platform/apps/presence_server.h"
#include "platform/apps/running_applications.h"
#include "platform/apps/single_instance.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/alerts/alerts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vantrel;

namespace {

const QString kBundle = "com.example.Vantrel";

// Another running copy of the app: a live process to own the pid, and a
// presence server (in this process) answering for it.
struct FakeCopy {
    QProcess process;
    std::unique_ptr<PresenceServer> server;
    int terminateRequests = 0;

    FakeCopy(const QString& folder, MainLoop& loop) {
        process.start("/bin/sleep", {"60"});
        process.waitForStarted();
        server = std::make_unique<PresenceServer>(folder, loop, process.processId());
        server->listen();
        server->setTerminateHandler([this] { ++terminateRequests; });
    }
    ~FakeCopy() { quit(); }
    qint64 pid() const { return process.processId(); }
    void quit() {
        server.reset();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

class RunningApplicationsTest : public ::testing::Test {
protected:
    QString runtime = vantrel::testing::makeTempDir("run");
    VirtualMainLoop loop;
    RunningApplications apps{runtime};
    QString folder = apps.presenceFolder(kBundle);

    // Runs the Qt events (sockets) and the virtual loop until `done` holds;
    // the peers are real sockets, so the bound is real time.
    void pump(const std::function<bool()>& done) {
        const SystemClock clock;
        const double end = clock.uptime() + 10;
        while (!done() && clock.uptime() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            loop.runPending();
        }
    }

    std::optional<QString> ask(const RunningCopy& copy, const QString& line) {
        auto reply = std::async(std::launch::async, [&] { return apps.request(copy, line, 5); });
        pump([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return reply.get();
    }

    SingleInstanceCheck check(ScriptedAlerts& alerts) {
        SingleInstanceCheck c;
        c.bundleIdentifier = kBundle;
        c.applications = &apps;
        c.clock = &loop.clock();
        c.alerts = &alerts;
        c.runLoopFor = [this](double seconds) {
            QCoreApplication::processEvents();
            loop.advance(seconds);
        };
        return c;
    }
};

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST_F(RunningApplicationsTest, ServerIsPrivateAndAnswersRequests) {
    FakeCopy copy(folder, loop);
    ASSERT_TRUE(copy.server->isListening());
    EXPECT_EQ(copy.server->socketPath(), folder + "/" + QString::number(copy.pid()) + ".sock");
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(runtime + "/vantrel"), 0700u);
    EXPECT_EQ(modeOf(copy.server->socketPath()), 0600u);

    copy.server->setHandler("show", [](const QString& argument) { return "shown " + argument; });
    const RunningCopy target{copy.pid(), copy.server->socketPath()};
    const std::pair<const char*, const char*> cases[] = {
        {"ping", "pong"},
        {"show settings page", "shown settings page"},
        {"launch", "error unknown request"},
        {"", "error unknown request"},
    };
    for (const auto& [request, reply] : cases) EXPECT_EQ(ask(target, request), QString(reply)) << request;
}

TEST_F(RunningApplicationsTest, OthersListsLiveCopiesOnlyAndClearsStaleSockets) {
    FakeCopy first(folder, loop);
    FakeCopy second(folder, loop);
    PresenceServer self(folder, loop); // this process: never listed
    ASSERT_TRUE(self.listen());

    QProcess ended;
    ended.start("/bin/true");
    ended.waitForStarted();
    const qint64 endedPid = ended.processId();
    ended.waitForFinished();
    const QString stale = folder + "/" + QString::number(endedPid) + ".sock";
    QFile(stale).open(QIODevice::WriteOnly);
    // A live process whose file is not a listening socket is no copy, but its file stays.
    FakeCopy silent(folder, loop);
    silent.server.reset();
    const QString notListening = folder + "/" + QString::number(silent.pid()) + ".sock";
    QFile(notListening).open(QIODevice::WriteOnly);

    const auto copies = apps.others(kBundle);
    std::vector<qint64> pids;
    for (const auto& c : copies) pids.push_back(c.processId);
    std::vector<qint64> expected{first.pid(), second.pid()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pids, expected);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(notListening));
    EXPECT_TRUE(apps.others("com.example.Other").empty());
}

TEST_F(RunningApplicationsTest, TerminateReachesTheHandlerAndQuittingIsNoticed) {
    FakeCopy copy(folder, loop);
    const auto copies = apps.others(kBundle);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FALSE(apps.isTerminated(copies[0]));
    EXPECT_TRUE(apps.requestTerminate(copies[0]));
    pump([&] { return copy.terminateRequests > 0; });
    EXPECT_EQ(copy.terminateRequests, 1);

    copy.server.reset(); // the socket goes first; the process may linger while it saves
    EXPECT_TRUE(apps.isTerminated(copies[0]));
    copy.quit();
    EXPECT_TRUE(apps.isTerminated(copies[0]));
}

TEST_F(RunningApplicationsTest, AnOverlongLineIsRefusedNotCutShort) {
    FakeCopy copy(folder, loop);
    QStringList seen;
    copy.server->setHandler("show", [&seen](const QString& argument) {
        seen << argument;
        return QString("shown");
    });
    const RunningCopy target{copy.pid(), copy.server->socketPath()};
    const QString longest = "show " + QString(PresenceServer::kMaxLineLength - 5, 'a');
    EXPECT_EQ(ask(target, longest + "b"), std::nullopt);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(ask(target, longest), QString("shown"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().size(), PresenceServer::kMaxLineLength - 5);
}

TEST_F(RunningApplicationsTest, PeersOfAnotherUserAreDropped) {
    FakeCopy copy(folder, loop);
    copy.server->setAllowedUser(::geteuid() + 4242);
    EXPECT_EQ(ask({copy.pid(), copy.server->socketPath()}, "ping"), std::nullopt);
    EXPECT_EQ(ask({copy.pid(), copy.server->socketPath()}, "terminate"), std::nullopt);
    loop.runPending();
    EXPECT_EQ(copy.terminateRequests, 0);
}

TEST_F(RunningApplicationsTest, ASilentPeerIsDroppedWithoutStallingOthers) {
    FakeCopy copy(folder, loop);
    const QByteArray path = QFile::encodeName(copy.server->socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    QCoreApplication::processEvents();

    EXPECT_EQ(ask({copy.pid(), copy.server->socketPath()}, "ping"), QString("pong"));

    loop.advance(PresenceServer::kConnectionTimeout + 0.1);
    char byte = 0;
    ssize_t n = -1;
    pump([&] {
        n = ::recv(silent, &byte, 1, MSG_DONTWAIT);
        return n == 0;
    });
    EXPECT_EQ(n, 0) << "the server closed the silent connection";
    ::close(silent);
}

TEST_F(RunningApplicationsTest, SafeNamesNeverNameAnotherFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"com.vantrel.Vantrel", "com.vantrel.Vantrel"},
        {"my app/β", "my-app--"},
        {"", "no bundle ID"},
        {"..", "no bundle ID"},
        {"../x", "..-x"},
        {"a😀b", "a-b"},
    };
    for (const auto& [id, safe] : cases) EXPECT_EQ(RunningApplications::safeName(id), safe) << id;
}

TEST_F(RunningApplicationsTest, SingleInstanceStartsAtOnceWhenAlone) {
    ScriptedAlerts alerts;
    EXPECT_TRUE(ensureSingleInstance(check(alerts)));
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_DOUBLE_EQ(loop.virtualClock().elapsed(), 0);

    FakeCopy copy(folder, loop);
    SingleInstanceCheck noBundle = check(alerts);
    noBundle.bundleIdentifier.clear();
    EXPECT_TRUE(ensureSingleInstance(noBundle));
    loop.runPending();
    EXPECT_EQ(copy.terminateRequests, 0) << "without a bundle identifier nobody is asked";
}

TEST_F(RunningApplicationsTest, SingleInstanceWaitsForACopyThatQuits) {
    FakeCopy copy(folder, loop);
    copy.server->setTerminateHandler([&] { loop.after(2.0, [&] { copy.quit(); }); });
    ScriptedAlerts alerts;
    EXPECT_TRUE(ensureSingleInstance(check(alerts)));
    EXPECT_TRUE(alerts.shown().empty());
    EXPECT_GE(loop.virtualClock().elapsed(), 2.0);
    EXPECT_LT(loop.virtualClock().elapsed(), 2.5);
}

TEST_F(RunningApplicationsTest, SingleInstanceGivesUpOnACopyThatNeverQuits) {
    FakeCopy copy(folder, loop);
    ScriptedAlerts alerts;
    EXPECT_FALSE(ensureSingleInstance(check(alerts)));
    EXPECT_EQ(copy.terminateRequests, 1);
    EXPECT_GE(loop.virtualClock().elapsed(), kSingleInstanceDeadline - 1e-9);
    EXPECT_LT(loop.virtualClock().elapsed(), kSingleInstanceDeadline + 0.2);
    ASSERT_EQ(alerts.shown().size(), 1u);
    const AlertRequest& alert = alerts.shown()[0];
    EXPECT_EQ(alert.style, AlertStyle::warning);
    EXPECT_EQ(alert.messageText, "The previous copy of Vantrel is still running");
    EXPECT_EQ(alert.informativeText,
              "Quit the previous copy, then open this version again. If it is paused in Xcode, stop that run first.");
    EXPECT_EQ(alert.buttons, QStringList{"OK"});
    EXPECT_FALSE(apps.isTerminated({copy.pid(), copy.server->socketPath()})) << "the old copy keeps running";
}

TEST_F(RunningApplicationsTest, SingleInstanceWaitsTheDeadlineItIsGiven) {
    FakeCopy copy(folder, loop);
    copy.server->setTerminateHandler([&] { loop.after(1.0, [&] { copy.quit(); }); });
    ScriptedAlerts alerts;
    SingleInstanceCheck shortWait = check(alerts);
    shortWait.deadline = 0.5;
    EXPECT_FALSE(ensureSingleInstance(shortWait)); // quits after 1 s: too late for a 0.5 s wait
    EXPECT_GE(loop.virtualClock().elapsed(), 0.5 - 1e-9);
    EXPECT_LT(loop.virtualClock().elapsed(), 0.5 + 0.2);
    EXPECT_EQ(alerts.shown().size(), 1u);
}

TEST_F(RunningApplicationsTest, SingleInstanceAsksEveryCopyAndAlertsIfOneStays) {
    FakeCopy quitter(folder, loop);
    FakeCopy stayer(folder, loop);
    quitter.server->setTerminateHandler([&] {
        ++quitter.terminateRequests;
        loop.after(1.0, [&] { quitter.quit(); });
    });
    ScriptedAlerts alerts;
    EXPECT_FALSE(ensureSingleInstance(check(alerts)));
    EXPECT_EQ(quitter.terminateRequests, 1);
    EXPECT_EQ(stayer.terminateRequests, 1);
    EXPECT_EQ(alerts.shown().size(), 1u);

    // Both quitting in time: no alert.
    FakeCopy a(folder, loop), b(folder, loop);
    stayer.quit();
    for (FakeCopy* c : {&a, &b}) c->server->setTerminateHandler([&loop = loop, c] { loop.after(0.5, [c] { c->quit(); }); });
    ScriptedAlerts quiet;
    EXPECT_TRUE(ensureSingleInstance(check(quiet)));
    EXPECT_TRUE(quiet.shown().empty());
}
