#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace vantrel {

// Adds the handlers of "battery", "energy", "power", "notify" and "windows"
// to the command line's table, leaving any handler already there. Each builds
// its standard context when it runs.
void registerPowerAndLinkCommands(std::map<QString, std::function<int(const QStringList&)>>& handlers,
                                  std::function<int()> printUsage, std::function<QString()> callerName);

} // namespace vantrel
