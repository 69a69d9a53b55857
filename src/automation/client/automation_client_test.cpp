#include "automation/client/automation_client.h"

#include "automation/server/automation_server.h"
#include "kit/base/json.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

using namespace vantrel;
using json::Json;

namespace {

QString socketIn(const QString& name) { return vantrel::testing::makeTempDir(name) + "/automation.sock"; }

AutomationServer::Handler replying(QByteArray bytes) {
    return [bytes](const QByteArray&, AutomationServer::Reply reply) { reply(bytes); };
}

} // namespace

TEST(AutomationClient, ReplyKinds) {
    struct Case {
        QByteArray reply;
        AutomationClient::Kind kind;
    };
    const Case cases[] = {
        {R"({"ok":true,"result":{}})", AutomationClient::Kind::answered},
        {"[1,2]", AutomationClient::Kind::noAnswer},
        {"not json", AutomationClient::Kind::noAnswer},
        {"", AutomationClient::Kind::noAnswer},
    };
    for (const auto& c : cases) {
        const QString path = socketIn("kinds");
        AutomationServer server(path, replying(c.reply));
        ASSERT_TRUE(server.start());
        AutomationClient client({path});
        const auto outcome = client.send(Json{{"op", "status"}}, 5);
        EXPECT_EQ(outcome.kind(), c.kind) << c.reply.toStdString();
        if (c.kind == AutomationClient::Kind::answered) {
            EXPECT_EQ(outcome.reply(), Json::parse(c.reply.toStdString()));
        }
    }
}

TEST(AutomationClient, SendsCompactJsonAndNoReplyMeansNoAnswer) {
    const QString path = socketIn("silent");
    // The handler runs on the server's connection thread.
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<QByteArray> received;
    AutomationServer server(path, [&](const QByteArray& request, AutomationServer::Reply) {
        std::lock_guard lock(mutex);
        if (!received) received = request;
        arrived.notify_all();
    });
    ASSERT_TRUE(server.start());
    AutomationClient client({path});
    EXPECT_EQ(client.send(Json{{"op", "run"}, {"arguments", Json::object()}}, 1.9).kind(),
              AutomationClient::Kind::noAnswer); // waits 1 whole second, then gives up
    {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(10), [&] { return received.has_value(); });
        EXPECT_EQ(received, std::optional<QByteArray>(R"({"arguments":{},"op":"run"})"));
    }
    EXPECT_EQ(client.send(Json{{"text", std::string("\xff")}}, 1).kind(), AutomationClient::Kind::noAnswer);
}

TEST(AutomationClient, StartsTheAppAndWaitsUpToEightSeconds) {
    const QString path = socketIn("launch");
    VirtualClock clock;
    int launches = 0;
    int sleeps = 0;
    std::unique_ptr<AutomationServer> app;
    AutomationClient::Options options{path};
    options.clock = &clock;
    options.launchApp = [&] { ++launches; };
    options.sleep = [&](double seconds) {
        clock.advance(seconds);
        if (++sleeps == 12) { // the app comes up after 3 seconds
            app = std::make_unique<AutomationServer>(path, replying(R"({"ok":true})"));
            app->start();
        }
    };
    AutomationClient client(options);
    EXPECT_EQ(client.send(Json{{"op", "status"}}, 5).kind(), AutomationClient::Kind::answered);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(sleeps, 12);

    app.reset();
    sleeps = -1000; // never comes up now
    const double before = clock.elapsed();
    EXPECT_EQ(client.send(Json{{"op", "status"}}, 5).kind(), AutomationClient::Kind::unreachable);
    EXPECT_EQ(launches, 2);
    EXPECT_NEAR(clock.elapsed() - before, 8.0, 0.01);
}
