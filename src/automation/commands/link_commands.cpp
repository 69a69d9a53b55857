#include "automation/commands/link_commands.h"

#include "automation/commands/command_context.h"
#include "kit/base/json.h"

namespace vantrel {

namespace {

constexpr double kReplyTimeout = 60.0;

bool isQueryCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The query characters less "&", "=", "?" and "/", which would split the link.
    static const QByteArray marks("!$'()*+,-.:;@_~");
    return marks.contains(c);
}

bool isValidUtf16(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace

QString escapeLinkComponent(const QString& text) {
    if (!isValidUtf16(text)) return text;
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char byte : text.toUtf8()) {
        if (isQueryCharacter(byte)) {
            out += QLatin1Char(byte);
        } else {
            const auto b = static_cast<unsigned char>(byte);
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

int openLinkInApp(const QString& link, const CommandContext& context) {
    if (!context.runOpen) return 1;
    return context.runOpen({QStringLiteral("-g"), link});
}

int runWindowsCommand(const QStringList& words, const CommandContext& context) {
    if (words.isEmpty()) return context.printUsage();
    QStringList parts{words.first()}; // the command itself goes as typed
    for (qsizetype i = 1; i < words.size(); ++i) parts << escapeLinkComponent(words.at(i));
    return openLinkInApp(QStringLiteral("vantrel://windows/") + parts.join('/'), context);
}

int runNotifyCommand(const QStringList& words, const CommandContext& context) {
    const QString text = words.isEmpty() ? QStringLiteral("Done") : words.first();
    return openLinkInApp(QStringLiteral("vantrel://notify?text=") + escapeLinkComponent(text), context);
}

int sendLinkToApp(const QString& link, const QString& successText, const CommandContext& context) {
    const json::Json request = {{"op", "run"},
                                {"action", "open_link"},
                                {"arguments", {{"url", link}}},
                                {"client", context.callerName ? context.callerName() : QString()}};
    const AutomationClient::Outcome outcome =
        context.send ? context.send(request, kReplyTimeout) : AutomationClient::Outcome(AutomationClient::Kind::unreachable);
    switch (outcome.kind()) {
    case AutomationClient::Kind::unreachable:
        return context.fail(QStringLiteral("Vantrel isn't running, and couldn't be opened."));
    case AutomationClient::Kind::noAnswer: return context.fail(QStringLiteral("Vantrel didn't answer."));
    case AutomationClient::Kind::answered: break;
    }
    const json::Json& reply = outcome.reply();
    if (reply.is_object()) {
        const auto ok = reply.find("ok");
        if (ok != reply.end() && ok->is_boolean() && ok->get<bool>()) {
            context.printLine(successText);
            return 0;
        }
    }
    QString error;
    json::read(reply, "error", error);
    return context.fail(error.isEmpty() ? QStringLiteral("Vantrel said no.") : error);
}

} // namespace vantrel
