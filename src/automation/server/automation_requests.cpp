#include "automation/server/automation_requests.h"

#include "kit/base/json.h"
#include "kit/base/main_loop.h"

#include <QTextBoundaryFinder>
#include <cmath>

namespace vantrel::AutomationRequests {

using json::Json;

QString stillStartingText() { return QStringLiteral("Vantrel is still starting. Try again."); }
QString unreadableText() { return QStringLiteral("That request couldn't be read."); }
QString unknownRequestText(const QString& op) {
    return QStringLiteral("Unknown request \u201C") + op + QStringLiteral("\u201D. Use status, catalog or run.");
}

QString clientName(const std::optional<QString>& client) {
    if (!client || client->isEmpty()) return QStringLiteral("a script");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *client);
    int count = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++count == 60) return client->left(finder.position());
    }
    return *client;
}

namespace {

bool expressible(const Json& value) {
    switch (value.type()) {
    case Json::value_t::number_float: return std::isfinite(value.get<double>());
    case Json::value_t::object:
    case Json::value_t::array:
        for (const auto& element : value)
            if (!expressible(element)) return false;
        return true;
    default: return true;
    }
}

} // namespace

QByteArray encodeReply(const Json& reply) {
    if (!expressible(reply)) return QByteArrayLiteral(R"({"ok":false})");
    std::string text;
    try {
        text = reply.dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return QByteArrayLiteral(R"({"ok":false})");
    }
    // A "/" only occurs inside strings in JSON text; escape it as replies always have.
    QByteArray bytes;
    bytes.reserve(qsizetype(text.size()) + 8);
    for (char c : text) {
        if (c == '/') bytes.append('\\');
        bytes.append(c);
    }
    return bytes;
}

QByteArray failure(const QString& error) { return encodeReply(Json{{"ok", false}, {"error", error}}); }

void handle(const QByteArray& request, AutomationOperations* operations, std::function<void(QByteArray)> done) {
    if (!operations) return done(failure(stillStartingText()));
    const std::optional<Json> parsed = json::parse(request);
    if (!parsed || !parsed->is_object() || parsed->empty()) return done(failure(unreadableText()));
    const Json& object = *parsed;
    QString op;
    if (!json::read(object, "op", op)) return done(failure(unreadableText()));

    std::optional<QString> client;
    json::read(object, "client", client);
    QString via;
    json::read(object, "via", via);
    Json arguments = Json::object();
    if (auto it = object.find("arguments"); it != object.end() && it->is_object()) arguments = *it;

    if (op == QLatin1String("status")) {
        Json result;
        operations->statusReport(result);
        return done(encodeReply(Json{{"ok", true}, {"result", result}}));
    }
    if (op == QLatin1String("catalog")) {
        QString query;
        json::read(object, "query", query);
        Json result;
        operations->catalog(query, result);
        return done(encodeReply(Json{{"ok", true}, {"result", result}}));
    }
    if (op == QLatin1String("run")) {
        AutomationRunRequest run;
        json::read(object, "action", run.action);
        json::read(object, "confirm", run.confirm);
        run.client = clientName(client);
        run.viaMCP = via == QLatin1String("mcp");
        operations->run(run, arguments, [done](const Json& reply) { done(encodeReply(reply)); });
        return;
    }
    done(failure(unknownRequestText(op)));
}

AutomationServer::Handler makeHandler(MainLoop& loop, std::function<AutomationOperations*()> operations) {
    return [&loop, operations](const QByteArray& request, AutomationServer::Reply reply) {
        loop.post([request, reply, operations] {
            try {
                handle(request, operations ? operations() : nullptr, [reply](const QByteArray& bytes) { reply(bytes); });
            } catch (...) {
                // Nothing thrown by a tool may reach the loop; the peer still gets an answer.
                reply(QByteArrayLiteral(R"({"ok":false})"));
            }
        });
    };
}

} // namespace vantrel::AutomationRequests
