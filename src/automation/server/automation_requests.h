#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "automation/server/automation_server.h"

namespace vantrel {

class MainLoop;

// One "run" request as the run layer receives it.
struct AutomationRunRequest {
    QString action;               // empty when missing or not text
    std::optional<QString> confirm;
    QString client;               // at most 60 characters; "a script" by default
    bool viaMCP = false;          // "via" is exactly "mcp"; otherwise the command line
};

// What answers the three operations: the automation catalogue implements it.
// Every call comes on the main thread.
class AutomationOperations {
public:
    virtual ~AutomationOperations() = default;
    using Done = std::function<void(const nlohmann::json& reply)>;

    virtual void statusReport(nlohmann::json& result) = 0;
    virtual void catalog(const QString& query, nlohmann::json& result) = 0;
    // Answers the whole reply object (success, failure or confirmation), now or later.
    virtual void run(const AutomationRunRequest& request, const nlohmann::json& arguments, Done done) = 0;
};

// Turns request bytes into reply bytes.
namespace AutomationRequests {

QString stillStartingText();  // "Vantrel is still starting. Try again."
QString unreadableText();     // "That request couldn't be read."
QString unknownRequestText(const QString& op);

// The first 60 user-perceived characters of a non-empty name, else "a script".
QString clientName(const std::optional<QString>& client);

// Compact JSON with sorted keys, "/" written as "\/"; {"ok":false} when the
// reply cannot be written (invalid text, a number JSON cannot hold).
QByteArray encodeReply(const nlohmann::json& reply);
QByteArray failure(const QString& error);

// Handles one request on the main thread. `operations` is null until the
// app's tools exist. `done` gets the encoded reply, now or later.
void handle(const QByteArray& request, AutomationOperations* operations, std::function<void(QByteArray)> done);

// The server's handler: hops to the main loop, reads the operations there
// (null while the app is still starting) and answers.
AutomationServer::Handler makeHandler(MainLoop& loop, std::function<AutomationOperations*()> operations);

} // namespace AutomationRequests
} // namespace vantrel
