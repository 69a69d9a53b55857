#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

struct CommandContext;

// Percent-encodes everything outside the query characters, and "&", "=", "?"
// and "/" as well. Text that is not valid UTF-16 comes back unchanged.
QString escapeLinkComponent(const QString& text);

// Opens the link with `open -g`, so the app acts without coming to the front;
// the tool's exit status, 1 when it can't be started.
int openLinkInApp(const QString& link, const CommandContext& context);

// `vantrel windows <command> [argument…]`.
int runWindowsCommand(const QStringList& words, const CommandContext& context);
// `vantrel notify [text]`.
int runNotifyCommand(const QStringList& words, const CommandContext& context);

// Asks the running app over the automation socket to open the link, and
// prints `successText` when it accepts.
int sendLinkToApp(const QString& link, const QString& successText, const CommandContext& context);

} // namespace vantrel
