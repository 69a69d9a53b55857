#pragma once

// The catalogue of every tool's commands: the fixed lists, the commands made
// from typed text, the match score and the search that ranks them.

#include "tools/command_bar/catalogue/command_sources.h"
#include "tools/command_bar/catalogue/vantrel_command.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {

namespace CommandCatalogue {

std::vector<VantrelCommand> search(const QString& query, const CommandSources& sources,
                                   const std::vector<VantrelCommand>& extra, int limit,
                                   const std::map<QString, qint64>& counts);
std::vector<VantrelCommand> toolCommands(const CommandSources& sources);
std::optional<int> matchScore(const QString& title, const QStringList& keywords, const QString& query, qint64 uses);
QStringList titleWords(const QString& text);

// Trims spaces and tabs (not newlines) at both ends.
QString trimmedQuery(const QString& text);

std::vector<VantrelCommand> typedCommands(const QString& trimmedQuery, const CommandSources& sources);
std::vector<VantrelCommand> focusCommands(const QString& query, const CommandSources& sources);
std::vector<VantrelCommand> noteCommands(const QString& query, const CommandSources& sources);
std::vector<VantrelCommand> notchPanelCommands(const CommandSources& sources);
std::vector<VantrelCommand> timerCommands(const CommandSources& sources);
std::vector<VantrelCommand> quickActionCommands(const CommandSources& sources);
std::vector<VantrelCommand> captureCommands(const CommandSources& sources);
std::vector<VantrelCommand> keepAwakeCommands(const CommandSources& sources);
std::vector<VantrelCommand> audioCommands(const CommandSources& sources);
std::vector<VantrelCommand> snippetCommands(const CommandSources& sources);
std::vector<VantrelCommand> clipboardCommands(const CommandSources& sources);
std::vector<VantrelCommand> batteryDisplayWindowCommands(const CommandSources& sources);
std::vector<VantrelCommand> toggleCommands(const CommandSources& sources);
std::vector<VantrelCommand> toolActionCommands(const CommandSources& sources);
std::vector<VantrelCommand> settingsCommands(const CommandSources& sources);

// Puts the finished snippet on the clipboard, or shows the picker when it
// still needs input.
void copySnippetToClipboard(const SnippetCommandPort::Snippet& snippet, const SnippetCommandPort& port);

} // namespace CommandCatalogue

} // namespace vantrel
