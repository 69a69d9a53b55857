#include "automation/server/automation_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vantrel;

TEST(AutomationSocket, PathForReleaseAndTestCopies) {
    const QString release = "com.vantrel.Vantrel";
    struct Case {
        std::optional<QString> bundleID;
        QString support;
        QString expected;
    };
    const Case cases[] = {
        {release, "/h/.local/share/Vantrel", "/h/.local/share/Vantrel/automation.sock"},
        {QString("com.vantrel.Dev2"), "/h/.local/share/Vantrel Test Copies/com.vantrel.Dev2",
         "/h/.local/share/Vantrel Test Copies/automation-Dev2.sock"},
        {QString("com.vantrel..Beta."), "/s/Vantrel Test Copies/x", "/s/Vantrel Test Copies/automation-Beta.sock"},
        {std::nullopt, "/s/Vantrel Test Copies/no bundle ID", "/s/Vantrel Test Copies/automation-no bundle ID.sock"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutomationSocket::path(c.bundleID, c.support, release), c.expected) << c.expected.toStdString();
}

TEST(AutomationSocket, AddressOnlyForPathsUpTo103Bytes) {
    EXPECT_TRUE(AutomationSocket::address("/" + QString(102, 'a')));
    EXPECT_FALSE(AutomationSocket::address("/" + QString(103, 'a')));
    EXPECT_TRUE(AutomationSocket::address("/" + QString(51, QChar(0xE9))));  // 1 + 102 bytes
    EXPECT_FALSE(AutomationSocket::address("/" + QString(52, QChar(0xE9)))); // 1 + 104 bytes
    EXPECT_FALSE(AutomationSocket::address(""));
    const auto addr = AutomationSocket::address("/tmp/x.sock");
    ASSERT_TRUE(addr);
    EXPECT_STREQ(addr->sun_path, "/tmp/x.sock");
}

namespace {

struct Pair {
    int a = -1, b = -1;
    Pair() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        a = fds[0];
        b = fds[1];
    }
    ~Pair() {
        if (a >= 0) ::close(a);
        if (b >= 0) ::close(b);
    }
};

std::optional<QByteArray> readAfterSending(const QByteArray& bytes, bool closeWriter) {
    Pair pair;
    std::thread writer([&] {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(pair.a, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) break;
            done += n;
        }
        if (closeWriter) ::shutdown(pair.a, SHUT_WR);
    });
    AutomationSocket::setReceiveTimeout(pair.b, 2);
    auto result = AutomationSocket::read(pair.b);
    ::shutdown(pair.b, SHUT_RDWR); // lets a blocked writer finish
    writer.join();
    return result;
}

} // namespace

TEST(AutomationSocket, ReadingOneMessage) {
    struct Case {
        QByteArray sent;
        bool closeWriter;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {"\n", false, QByteArray("")},                                     // an empty message is a message
        {R"({"op":"status"})", true, QByteArray(R"({"op":"status"})")},    // no line feed, then end of stream
        {"{\"op\":1}\n{\"op\":2}\n", false, QByteArray("{\"op\":1}")},     // bytes after the line feed are dropped
        {"", true, std::nullopt},                                          // nothing at all
    };
    for (const auto& c : cases) EXPECT_EQ(readAfterSending(c.sent, c.closeWriter), c.expected) << c.sent.toStdString();
}

TEST(AutomationSocket, MessageLimit) {
    const QByteArray atLimit(AutomationSocket::kMaxMessage, 'x');
    const auto accepted = readAfterSending(atLimit + "\n", false);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->size(), AutomationSocket::kMaxMessage);
    EXPECT_FALSE(readAfterSending(atLimit + "x", true)); // 4 MiB without a line feed
}

TEST(AutomationSocket, ReceiveTimeoutEndsASilentRead) {
    Pair pair;
    AutomationSocket::setReceiveTimeout(pair.b, 0.2);
    EXPECT_FALSE(AutomationSocket::read(pair.b));
}

TEST(AutomationSocket, APeerThatTricklesBytesRunsOutOfItsTotalTime) {
    // Each look at the clock lets the peer send one more byte and one more
    // second pass: the request never completes within its 5 seconds.
    for (const bool completes : {false, true}) {
        Pair pair;
        const QByteArray message = completes ? QByteArray("{}\n") : QByteArray(R"({"op":"status","client":"slow"})");
        qsizetype sent = 0;
        double clock = 0;
        auto now = [&] {
            if (sent < message.size()) ::send(pair.a, message.constData() + sent++, 1, MSG_NOSIGNAL);
            return clock += 1.0;
        };
        const auto result = AutomationSocket::read(pair.b, 5.0, now);
        if (completes) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, QByteArray("{}"));
        } else {
            EXPECT_FALSE(result.has_value());
            EXPECT_LT(sent, message.size()) << "gave up before the whole request came";
        }
    }
}

TEST(AutomationSocket, WritingToAClosedPeerFailsQuietly) {
    Pair pair;
    ::close(pair.b);
    pair.b = -1;
    EXPECT_FALSE(AutomationSocket::write(QByteArray(200000, 'x'), pair.a)); // no SIGPIPE
}
