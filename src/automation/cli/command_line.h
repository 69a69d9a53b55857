#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace vantrel {

// The `vantrel` command: recognition and dispatch. Runs before any
// application object exists, so it reads no settings and starts no store.
namespace CommandLine {

// True when this process is the command-line tool: started as "vantrel",
// or with a known subcommand as its first argument. `arguments` starts with
// the executable path.
bool isCommandLineInvocation(const QStringList& arguments);

// Runs one command; `arguments` excludes the executable path. Returns the exit status.
int runCommandLine(const QStringList& arguments);

// The usage text as printed (without the trailing newline).
QString usageText();
int printUsage();

// The caller's name sent with every request to the app.
QString callerName();

using Handler = std::function<int(const QStringList& rest)>;
// Subcommand handlers, keyed by first word. Subcommands whose handler is not
// registered say so on standard error.
std::map<QString, Handler>& handlers();

// Adds the automation subcommands (status, actions, run, mcp) where the
// table has none yet; the dispatcher calls it before looking a word up.
void registerAutomationCommands();

} // namespace CommandLine
} // namespace vantrel
