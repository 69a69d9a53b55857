#pragma once

#include "kit/catalog/tool_id.h"
#include "automation/catalog/automation_sources.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

class ToolDirectory;

// The catalogue's reads: live store state as plain JSON for agents. They
// only look; "ai_usage" may start a background refresh of its figures.
namespace BuiltinReads {

// {"tools": [...]}: every tool offered, parts right after their page.
nlohmann::json statusReport(const ToolDirectory& tools);
nlohmann::json toolStatus(ToolID tool, const ToolDirectory& tools);

// The "days" argument: 7, 30 or 90; anything else gives 7.
int usageDays(const nlohmann::json& arguments);
nlohmann::json aiUsage(const AIUsageSource& usage, const nlohmann::json& arguments, const QDateTime& now);
nlohmann::json limitJSON(const AILimit& limit, const QString& agent, const QDateTime& now);

nlohmann::json aiSessions(const AISessionSource& sessions);
nlohmann::json sessionJSON(const AISession& session);

nlohmann::json audio(const AudioSource& audio);
nlohmann::json cleanupBasket(const CleanupBasketSource& basket);

// Amount × 100 rounded half away from zero, divided by 100.
double roundToCents(double amount);

} // namespace BuiltinReads
} // namespace vantrel
