#pragma once

#include "automation/mcp/mcp_server.h"

#include <QString>

namespace vantrel {

class PowerSources;
struct BatteryState;
enum class ThermalState;

// What the MCP server reads of the Mac in its own process: the battery and
// thermal state from the power sources, and Battery Care's stored agent
// permissions from the app's defaults file. `power` must outlive the result.
MCPServer::Machine mcpMachine(const PowerSources& power, const QString& defaultsPath);

MCPBatteryReading mcpBatteryReading(const BatteryState& state);
MCPThermalState mcpThermalState(ThermalState state);

} // namespace vantrel
