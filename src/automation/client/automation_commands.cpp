#include "automation/client/automation_commands.h"

#include "kit/base/json.h"

#include <cmath>
#include <cstdio>

namespace vantrel::AutomationCommands {

using json::Json;

QString unreachableText() { return QStringLiteral("Vantrel isn't running, and couldn't be opened."); }
QString noAnswerText() { return QStringLiteral("Vantrel didn't answer."); }

namespace {

void writeTo(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printLine(const QString& text, const Context& context) { context.out(text.toUtf8() + '\n'); }

// Absent or of another type: empty text, false, empty list.
QString textOf(const Json& object, const char* key) {
    QString value;
    json::read(object, key, value);
    return value;
}

bool flagOf(const Json& object, const char* key) {
    if (!object.is_object()) return false;
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

const Json& listOf(const Json& object, const char* key) {
    static const Json empty = Json::array();
    if (!object.is_object()) return empty;
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

const Json* objectOf(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? &*it : nullptr;
}

// Words a failed exchange for the user.
int reportFailedExchange(const AutomationClient::Outcome& outcome, const Context& context) {
    return failWith(outcome.kind() == AutomationClient::Kind::unreachable ? unreachableText() : noAnswerText(), context);
}

bool finiteThroughout(const Json& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured())
        for (const Json& element : value)
            if (!finiteThroughout(element)) return false;
    return true;
}

bool isWholeNumber(const QString& text, qint64& value) {
    if (text.isEmpty()) return false;
    int start = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (start == text.size()) return false;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    bool ok = false;
    const QString digits = text[0] == '+' ? text.mid(1) : text;
    value = digits.toLongLong(&ok, 10);
    return ok;
}

} // namespace

Context standardContext(const QString& client, const Platform& platform) {
    Context context;
    context.client = client;
    auto automation = std::make_shared<AutomationClient>(AutomationClient::defaultOptions(platform));
    context.send = [automation](const Json& request, double timeout) { return automation->send(request, timeout); };
    context.out = [](const QByteArray& bytes) { writeTo(stdout, bytes); };
    context.err = [](const QByteArray& bytes) { writeTo(stderr, bytes); };
    return context;
}

int failWith(const QString& message, const Context& context) {
    context.err(message.toUtf8() + '\n');
    return 1;
}

int printJSON(const Json& value, const Context& context) {
    if ((!value.is_object() && !value.is_array()) || !finiteThroughout(value)) return 1;
    std::string text;
    try {
        text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    } catch (const nlohmann::json::exception&) {
        return 1;
    }
    printLine(QString::fromUtf8(text.data(), qsizetype(text.size())), context);
    return 0;
}

int failFromReply(const Json& reply, const Context& context) {
    const QString error = textOf(reply, "error");
    return failWith(error.isEmpty() ? QStringLiteral("Vantrel said no.") : error, context);
}

int printRunResult(const Json& result, const Context& context) {
    if (result.is_object()) {
        const auto it = result.find("done");
        if (it != result.end() && it->is_string()) {
            printLine(QStringLiteral("Done: ") + QString::fromStdString(it->get<std::string>()), context);
            return 0;
        }
    }
    return printJSON(result.is_null() ? Json::object() : result, context);
}

int runStatusCommand(const QStringList& words, const Context& context) {
    const auto outcome = context.send(Json{{"op", "status"}, {"client", context.client}}, kReplyTimeout);
    if (outcome.kind() != AutomationClient::Kind::answered) return reportFailedExchange(outcome, context);
    const Json& reply = outcome.reply();
    const Json* result = objectOf(reply, "result");
    if (!flagOf(reply, "ok") || !result) return failFromReply(reply, context);
    if (words.contains(QStringLiteral("--json"))) return printJSON(*result, context);
    for (const Json& tool : listOf(*result, "tools")) {
        const QString mark = flagOf(tool, "needs_attention") ? QStringLiteral("!")
                             : flagOf(tool, "on")            ? QStringLiteral("\u25CF")
                                                             : QStringLiteral("\u25CB");
        printLine(mark + ' ' + textOf(tool, "name") + QStringLiteral("  ") + textOf(tool, "status"), context);
        for (const Json& issue : listOf(tool, "issues"))
            if (issue.is_string()) printLine(QStringLiteral("    ") + QString::fromStdString(issue.get<std::string>()), context);
    }
    return 0;
}

int runActionsCommand(const QStringList& words, const Context& context) {
    QStringList query;
    for (const QString& word : words)
        if (!word.startsWith(QLatin1String("--"))) query << word;
    const auto outcome =
        context.send(Json{{"op", "catalog"}, {"query", query.join(' ')}, {"client", context.client}}, kReplyTimeout);
    if (outcome.kind() != AutomationClient::Kind::answered) return reportFailedExchange(outcome, context);
    const Json& reply = outcome.reply();
    const Json* result = objectOf(reply, "result");
    if (!flagOf(reply, "ok") || !result) return failFromReply(reply, context);
    if (words.contains(QStringLiteral("--json"))) return printJSON(*result, context);

    auto list = [&](const Json& entries) {
        for (const Json& entry : entries) {
            QString line = textOf(entry, "id");
            if (const Json* arguments = objectOf(entry, "arguments")) {
                bool allTexts = true;
                QStringList names;
                for (auto it = arguments->begin(); it != arguments->end(); ++it) {
                    if (!it->is_string()) allTexts = false;
                    names << QString::fromStdString(it.key());
                }
                if (allTexts) {
                    names.sort();
                    QStringList shown;
                    for (const QString& name : names) shown << name + QStringLiteral("=\u2026");
                    line += ' ' + shown.join(' ');
                }
            }
            line += '\t' + textOf(entry, "title");
            const QString kind = textOf(entry, "kind");
            if (kind != QLatin1String("action")) line += QStringLiteral("  [") + kind + ']';
            printLine(line, context);
        }
    };
    list(listOf(*result, "tools"));
    list(listOf(*result, "actions"));

    if (const Json* allowed = objectOf(*result, "allowed")) {
        bool allBooleans = true;
        for (const Json& value : *allowed) allBooleans = allBooleans && value.is_boolean();
        if (allBooleans && !flagOf(*allowed, "action"))
            printLine(QStringLiteral("\nActions need \u201CLet agents and scripts run actions\u201D in Vantrel \u203A AI "
                                     "Agents & Automation."),
                      context);
    }
    return 0;
}

void parseArguments(const QStringList& words, Json& arguments) {
    if (!arguments.is_object()) arguments = Json::object();
    for (const QString& word : words) {
        if (word.startsWith(QLatin1String("--"))) continue;
        const int eq = word.indexOf('=');
        if (eq <= 0) continue; // no "=", or an empty name
        const QString name = word.left(eq);
        const QString value = word.mid(eq + 1);
        if (value.isEmpty()) continue;
        qint64 number = 0;
        if (isWholeNumber(value, number)) arguments[name.toStdString()] = number;
        else arguments[name.toStdString()] = value;
    }
}

int runActionCommand(const QStringList& words, const Context& context) {
    if (words.isEmpty() || words.first().startsWith('-'))
        return failWith(QStringLiteral("Name an action: vantrel run <id> [name=value\u2026]. See vantrel actions."), context);
    Json arguments = Json::object();
    parseArguments(words.mid(1), arguments);
    const bool yes = words.contains(QStringLiteral("--yes"));
    const bool asJSON = words.contains(QStringLiteral("--json"));
    Json request{{"op", "run"}, {"action", words.first()}, {"arguments", arguments}, {"client", context.client}};

    for (int send = 1;; ++send) {
        const auto outcome = context.send(request, kReplyTimeout);
        if (outcome.kind() != AutomationClient::Kind::answered) return reportFailedExchange(outcome, context);
        const Json& reply = outcome.reply();
        if (flagOf(reply, "ok")) {
            const auto it = reply.find("result");
            const Json result = it != reply.end() ? *it : Json::object();
            return asJSON ? printJSON(result, context) : printRunResult(result, context);
        }
        const auto confirm = reply.find("confirm");
        if (flagOf(reply, "needsConfirmation") && confirm != reply.end() && confirm->is_string()) {
            printLine(textOf(reply, "preview"), context);
            if (yes && send == 1) {
                request["confirm"] = *confirm;
                continue;
            }
            printLine(QStringLiteral("Run it again with --yes to do it."), context);
            return 2;
        }
        return failFromReply(reply, context);
    }
}

} // namespace vantrel::AutomationCommands
