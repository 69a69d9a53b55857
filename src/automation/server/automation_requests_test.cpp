#include "automation/server/automation_requests.h"

#include "kit/base/json.h"
#include "kit/base/virtual_main_loop.h"

#include <gtest/gtest.h>

using namespace vantrel;
using json::Json;

namespace {

struct FakeOperations : AutomationOperations {
    AutomationRunRequest lastRun;
    Json lastArguments;
    QString lastQuery;
    void statusReport(Json& result) override { result = Json{{"tools", Json::array()}}; }
    void catalog(const QString& query, Json& result) override {
        lastQuery = query;
        result = Json{{"tools", Json::array()}, {"actions", Json::array()}};
    }
    void run(const AutomationRunRequest& request, const Json& arguments, Done done) override {
        lastRun = request;
        lastArguments = arguments;
        done(Json{{"ok", false}, {"preview", "a/b"}, {"needsConfirmation", true}, {"how", "h"}, {"confirm", "T"}});
    }
};

QByteArray answer(const QByteArray& request, AutomationOperations* operations) {
    QByteArray reply;
    AutomationRequests::handle(request, operations, [&](QByteArray bytes) { reply = bytes; });
    return reply;
}

} // namespace

TEST(AutomationRequests, RepliesByOperation) {
    FakeOperations ops;
    const QByteArray unreadable = R"({"error":"That request couldn't be read.","ok":false})";
    struct Case {
        QByteArray request;
        QByteArray reply;
    };
    const Case cases[] = {
        {R"({"op":"status"})", R"({"ok":true,"result":{"tools":[]}})"},
        {R"({"op":"catalog","query":5})", R"({"ok":true,"result":{"actions":[],"tools":[]}})"},
        {"{}", unreadable},
        {"[]", unreadable},
        {R"("status")", unreadable},
        {R"({"op":5})", unreadable},
        {"", unreadable},
        {"not json", unreadable},
        {"{\"op\":\"st\xff\"}", unreadable},
        {R"({"op":"Status"})", "{\"error\":\"Unknown request \xE2\x80\x9CStatus\xE2\x80\x9D. Use status, catalog or run.\",\"ok\":false}"},
        {R"({"op":"run"})",
         R"({"confirm":"T","how":"h","needsConfirmation":true,"ok":false,"preview":"a\/b"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(c.request, &ops), c.reply) << c.request.toStdString();
    EXPECT_EQ(answer(R"({"op":"status"})", nullptr),
              QByteArray(R"({"error":"Vantrel is still starting. Try again.","ok":false})"));
}

TEST(AutomationRequests, HostileNestingIsUnreadableNotACrash) {
    FakeOperations ops;
    // Nested deep enough that copying the arguments would overflow the stack.
    QByteArray request(R"({"op":"run","action":"x","arguments":{"a":)");
    request.append(QByteArray(200000, '[')).append(QByteArray(200000, ']')).append("}}");
    EXPECT_EQ(answer(request, &ops), QByteArray(R"({"error":"That request couldn't be read.","ok":false})"));
    EXPECT_EQ(ops.lastRun.action, "");
}

TEST(AutomationRequests, RunFieldsAndTheirDefaults) {
    FakeOperations ops;
    answer(R"({"op":"run","arguments":[1,2],"via":"MCP","confirm":7})", &ops);
    EXPECT_EQ(ops.lastRun.action, "");
    EXPECT_EQ(ops.lastRun.client, "a script");
    EXPECT_FALSE(ops.lastRun.viaMCP);
    EXPECT_FALSE(ops.lastRun.confirm);
    EXPECT_EQ(ops.lastArguments, Json::object());

    answer(R"({"op":"run","action":"quit_app","arguments":{"app":"Mail"},"via":"mcp","confirm":"T","client":""})", &ops);
    EXPECT_EQ(ops.lastRun.action, "quit_app");
    EXPECT_TRUE(ops.lastRun.viaMCP);
    EXPECT_EQ(ops.lastRun.confirm, QString("T"));
    EXPECT_EQ(ops.lastRun.client, "a script");
    EXPECT_EQ(ops.lastArguments, (Json{{"app", "Mail"}}));

    answer(R"({"op":"catalog","query":"trash"})", &ops);
    EXPECT_EQ(ops.lastQuery, "trash");
}

TEST(AutomationRequests, ClientNameKeepsSixtyCharacters) {
    EXPECT_EQ(AutomationRequests::clientName(QString(80, 'c')), QString(60, 'c'));
    EXPECT_EQ(AutomationRequests::clientName(QString("")), "a script");
    EXPECT_EQ(AutomationRequests::clientName(std::nullopt), "a script");
    // A letter with a combining accent is one character.
    QString accented;
    for (int i = 0; i < 70; ++i) accented += QString("e\u0301");
    EXPECT_EQ(AutomationRequests::clientName(accented), accented.left(120));
}

TEST(AutomationRequests, UnwritableRepliesFallBack) {
    EXPECT_EQ(AutomationRequests::encodeReply(Json{{"ok", true}, {"result", std::nan("")}}), QByteArray(R"({"ok":false})"));
    EXPECT_EQ(AutomationRequests::encodeReply(Json{{"ok", true}, {"result", std::string("\xff")}}),
              QByteArray(R"({"ok":false})"));
    EXPECT_EQ(AutomationRequests::encodeReply(Json{{"ok", true}, {"result", "caf\u00e9/x"}}),
              QByteArray("{\"ok\":true,\"result\":\"caf\xC3\xA9\\/x\"}"));
}

TEST(AutomationRequests, HandlerHopsToTheMainLoop) {
    VirtualMainLoop loop;
    FakeOperations ops;
    bool ready = false;
    auto handler = AutomationRequests::makeHandler(loop, [&]() -> AutomationOperations* { return ready ? &ops : nullptr; });
    QByteArray reply;
    handler(R"({"op":"status"})", [&](const QByteArray& bytes) { reply = bytes; });
    EXPECT_TRUE(reply.isEmpty()); // nothing until the main loop runs
    loop.runPending();
    EXPECT_EQ(reply, QByteArray(R"({"error":"Vantrel is still starting. Try again.","ok":false})"));
    ready = true;
    handler(R"({"op":"status"})", [&](const QByteArray& bytes) { reply = bytes; });
    loop.runPending();
    EXPECT_EQ(reply, QByteArray(R"({"ok":true,"result":{"tools":[]}})"));
}
