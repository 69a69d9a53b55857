#pragma once

#include "automation/client/automation_client.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// `vantrel status`, `vantrel actions` and `vantrel run`: one request to the
// running app each, printed for people or as JSON.
namespace AutomationCommands {

inline constexpr double kReplyTimeout = 60.0;

struct Context {
    QString client; // the caller's name sent as "client"
    std::function<AutomationClient::Outcome(const nlohmann::json& request, double timeout)> send;
    std::function<void(const QByteArray&)> out; // standard output
    std::function<void(const QByteArray&)> err; // standard error
};

// The real streams and the real client, for the given caller's name.
Context standardContext(const QString& client, const Platform& platform);

int runStatusCommand(const QStringList& words, const Context& context);
int runActionsCommand(const QStringList& words, const Context& context);
int runActionCommand(const QStringList& words, const Context& context);

int printRunResult(const nlohmann::json& result, const Context& context);
int failWith(const QString& message, const Context& context);
int printJSON(const nlohmann::json& value, const Context& context);
int failFromReply(const nlohmann::json& reply, const Context& context);

// "name=value" words after the id: whole numbers become numbers. Words with
// an empty name or value are not arguments.
void parseArguments(const QStringList& words, nlohmann::json& arguments);

QString unreachableText(); // "Vantrel isn't running, and couldn't be opened."
QString noAnswerText();    // "Vantrel didn't answer."

} // namespace AutomationCommands
} // namespace vantrel
