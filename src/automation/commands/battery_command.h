#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

struct BatteryState;
struct CommandContext;

// `vantrel battery`: the report, the prompt line or JSON, and the charge requests.
int runBatteryCommand(const QStringList& words, const CommandContext& context);
// Several lines joined with newlines, no final newline.
QString batteryReport(const BatteryState& state);
QString batteryPromptLine(const BatteryState& state);

} // namespace vantrel
