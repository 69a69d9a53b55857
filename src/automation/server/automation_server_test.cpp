#include "automation/server/automation_server.h"

#include "automation/server/automation_socket.h"
#include "kit/testing/test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vantrel;

namespace {

QString socketIn(const QString& name) { return vantrel::testing::makeTempDir(name) + "/Vantrel/automation.sock"; }

// Echoes the request back, wrapped, at once.
AutomationServer::Handler echo() {
    return [](const QByteArray& request, AutomationServer::Reply reply) { reply("echo:" + request); };
}

std::optional<QByteArray> exchange(const QString& path, const QByteArray& request, double timeout = 5) {
    const int fd = AutomationSocket::connect(path);
    if (fd < 0) return std::nullopt;
    AutomationSocket::setReceiveTimeout(fd, timeout);
    AutomationSocket::write(request, fd);
    auto reply = AutomationSocket::read(fd);
    ::close(fd);
    return reply;
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

} // namespace

TEST(AutomationServer, ListensOnAnOwnerOnlySocketAndRemovesItOnStop) {
    const QString path = socketIn("listen");
    AutomationServer server(path, echo());
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(server.isListening());
    EXPECT_TRUE(S_ISSOCK(modeOf(path)));
    EXPECT_EQ(modeOf(path) & 07777, 0600u);
    // No private binding folder is left behind.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"automation.sock"});
    EXPECT_EQ(exchange(path, R"({"op":"status"})"), QByteArray(R"(echo:{"op":"status"})"));
    server.stop();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(server.isListening());
    EXPECT_FALSE(exchange(path, "{}"));
}

TEST(AutomationServer, ReplacesAStaleSocketFileAndRefusesTooLongPaths) {
    const QString path = socketIn("stale");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    AutomationServer server(path, echo());
    ASSERT_TRUE(server.start());
    EXPECT_EQ(exchange(path, "x"), QByteArray("echo:x"));

    const QString tooLong = vantrel::testing::makeTempDir("long") + "/" + QString(110, 'a') + ".sock";
    AutomationServer longServer(tooLong, echo());
    EXPECT_FALSE(longServer.start());
    EXPECT_FALSE(longServer.isListening());
}

TEST(AutomationServer, ServesOnlyThisExecutable) {
    const QString path = socketIn("peer");
    AutomationServer server(path, echo());
    // In-process: this test binary is "our" executable, so it is served...
    ASSERT_TRUE(server.start());
    EXPECT_EQ(exchange(path, "hi"), QByteArray("echo:hi"));
    // ...and once another file is named as ours, it gets the fixed refusal.
    server.setOwnExecutable("/bin/sh");
    const int fd = AutomationSocket::connect(path);
    ASSERT_GE(fd, 0);
    AutomationSocket::setReceiveTimeout(fd, 5);
    QByteArray all;
    char buffer[256];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) all.append(buffer, n);
    ::close(fd);
    EXPECT_EQ(all, QByteArray(R"({"ok":false,"error":"Only Vantrel's own command can talk to Vantrel."})") + "\n");
    EXPECT_EQ(AutomationServer::refusal().size(), 70);
}

// A flood of refused peers that keep their connections open, silent or
// having sent a request, neither waits for a reply nor takes a slot.
TEST(AutomationServer, RefusedPeersAreAnsweredAtOnceAndHoldNoSlot) {
    const QString path = socketIn("flood");
    AutomationServer server(path, echo());
    constexpr int kFlood = AutomationServer::kMaxConnections;
    std::atomic<int> checked{0};
    server.setPeerCheck([&](int) { return ++checked > kFlood; }); // the first kFlood are strangers
    ASSERT_TRUE(server.start());

    QElapsedTimer timer;
    timer.start();
    std::vector<int> held;
    for (int i = 0; i < kFlood; ++i) {
        const int fd = AutomationSocket::connect(path);
        ASSERT_GE(fd, 0) << i;
        if (i % 2) AutomationSocket::write("{\"op\":\"status\"}", fd); // half send a request, half stay silent
        AutomationSocket::setReceiveTimeout(fd, 5);
        const auto refused = AutomationSocket::read(fd);
        ASSERT_TRUE(refused) << i;
        EXPECT_EQ(*refused, AutomationServer::refusal());
        held.push_back(fd); // kept open
    }
    EXPECT_LT(timer.elapsed(), 4000); // no refusal waited for the receive time-out
    EXPECT_EQ(exchange(path, "ours", 2), QByteArray("echo:ours"));
    for (int fd : held) ::close(fd);
}

// A refused peer that writes its request only after the refusal has reached
// it still writes without a broken pipe and reads the end of the stream.
TEST(AutomationServer, ARefusedPeerWritingLateStillGetsTheRefusalAndAPlainEnd) {
    const QString path = socketIn("late-writer");
    AutomationServer server(path, echo());
    server.setPeerCheck([](int) { return false; });
    ASSERT_TRUE(server.start());
    const int fd = AutomationSocket::connect(path);
    ASSERT_GE(fd, 0);
    char buffer[256];
    ssize_t got = 0;
    // The refusal has arrived: the server is done with this peer.
    while (got < AutomationServer::refusal().size() + 1) {
        const ssize_t n = ::recv(fd, buffer + got, sizeof buffer - size_t(got), 0);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_EQ(QByteArray(buffer, int(got)), AutomationServer::refusal() + "\n");
    const QByteArray request = "{\"op\":\"status\"}\n";
    EXPECT_EQ(::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL), request.size());
    EXPECT_EQ(::recv(fd, buffer, sizeof buffer, 0), 0);
    ::close(fd);
}

TEST(AutomationServer, PeerRuleComparesUserAndExecutableFile) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    EXPECT_TRUE(AutomationServer::isTrustedPeer(fds[0], AutomationServer::fileKey("/proc/self/exe")));
    EXPECT_FALSE(AutomationServer::isTrustedPeer(fds[0], AutomationServer::fileKey("/bin/sh")));
    EXPECT_FALSE(AutomationServer::isTrustedPeer(fds[0], std::nullopt));
    ::close(fds[0]);
    ::close(fds[1]);
    const int plain = ::open("/proc/self/exe", O_RDONLY);
    EXPECT_FALSE(AutomationServer::isTrustedPeer(plain, AutomationServer::fileKey("/proc/self/exe"))); // no peer
    ::close(plain);
}

TEST(AutomationServer, ASilentPeerNeitherStallsOthersNorGetsAReply) {
    const QString path = socketIn("silent");
    AutomationServer server(path, echo());
    server.setReceiveTimeout(1);
    ASSERT_TRUE(server.start());
    const int silent = AutomationSocket::connect(path);
    ASSERT_GE(silent, 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(exchange(path, "next"), QByteArray("echo:next"));
    EXPECT_LT(timer.elapsed(), 800); // answered while the silent peer still holds its connection
    AutomationSocket::setReceiveTimeout(silent, 5);
    char byte;
    EXPECT_EQ(::recv(silent, &byte, 1, 0), 0); // closed after its time-out, no reply
    ::close(silent);
}

TEST(AutomationServer, RepliesMayComeLaterFromAnotherThreadAndAClientThatLeftIsHarmless) {
    const QString path = socketIn("later");
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<AutomationServer::Reply> waiting;
    AutomationServer server(path, [&](const QByteArray&, AutomationServer::Reply reply) {
        std::lock_guard lock(mutex);
        waiting.push_back(reply);
        arrived.notify_all();
    });
    ASSERT_TRUE(server.start());
    // A client that gives up before its reply...
    const int gone = AutomationSocket::connect(path);
    AutomationSocket::write("x", gone);
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return waiting.size() == 1; });
    }
    ::close(gone);
    // ...and one that waits.
    std::optional<QByteArray> reply;
    std::thread client([&] { reply = exchange(path, "y"); });
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return waiting.size() == 2; });
    }
    std::thread answering([&] {
        for (auto& r : waiting) {
            r(QByteArray(300000, 'r')); // bigger than a socket buffer
            r("a second reply is ignored");
        }
    });
    answering.join();
    client.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), 300000);
    EXPECT_EQ(exchange(path, "z", 0.5), std::nullopt); // still serving (this one is never answered)
}

TEST(AutomationServer, SixtyFourClientsAtOnceAreAllAnswered) {
    const QString path = socketIn("many");
    AutomationServer server(path, echo());
    ASSERT_TRUE(server.start());
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 64; ++i)
        clients.emplace_back([&, i] {
            if (exchange(path, QByteArray::number(i)) == "echo:" + QByteArray::number(i)) ++answered;
        });
    for (auto& c : clients) c.join();
    EXPECT_EQ(answered.load(), 64);
}

TEST(AutomationServer, StopDropsRequestsStillWaitingForTheirReply) {
    const QString path = socketIn("stop");
    std::mutex mutex;
    std::condition_variable arrived;
    bool asked = false;
    AutomationServer server(path, [&](const QByteArray&, AutomationServer::Reply) { // never answers
        std::lock_guard lock(mutex);
        asked = true;
        arrived.notify_all();
    });
    ASSERT_TRUE(server.start());
    std::optional<QByteArray> reply = QByteArray("unset");
    std::thread client([&] { reply = exchange(path, "wait", 10); });
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return asked; });
    }
    server.stop();
    client.join();
    EXPECT_FALSE(reply);
}

// A request of an earlier run is dropped even when the server is started
// again at once: its client sees the connection end instead of waiting on.
TEST(AutomationServer, StartingAgainAtOnceStillDropsTheEarlierRunsWaitingRequests) {
    const QString path = socketIn("restart");
    std::mutex mutex;
    std::condition_variable arrived;
    bool asked = false;
    AutomationServer server(path, [&](const QByteArray&, AutomationServer::Reply) { // never answers
        std::lock_guard lock(mutex);
        asked = true;
        arrived.notify_all();
    });
    ASSERT_TRUE(server.start());
    const int fd = AutomationSocket::connect(path);
    ASSERT_GE(fd, 0);
    AutomationSocket::setReceiveTimeout(fd, 10);
    ASSERT_TRUE(AutomationSocket::write("wait", fd));
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return asked; });
    }
    server.stop();
    ASSERT_TRUE(server.start());
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "the connection should end, not time out";
    ::close(fd);
}
