#include "automation/mcp/mcp_machine.h"

#include "platform/power/battery_state.h"
#include "platform/power/power_sources.h"

namespace vantrel {

MCPBatteryReading mcpBatteryReading(const BatteryState& state) {
    MCPBatteryReading reading;
    reading.percent = int(state.percent);
    reading.isCharging = state.isCharging;
    reading.isPluggedIn = state.isPluggedIn;
    reading.minutesRemaining = state.minutesRemaining;
    reading.temperature = state.temperature;
    reading.drawWatts = state.drawWatts();
    reading.healthPercent = state.healthPercent();
    reading.cycleCount = state.cycleCount;
    reading.designCycles = state.designCycles;
    reading.maxCapacity = state.maxCapacity;
    reading.designCapacity = state.designCapacity;
    reading.voltage = state.voltage;
    reading.amperage = state.amperage;
    if (state.charger) reading.charger = MCPBatteryReading::Charger{state.charger->watts, state.charger->name};
    return reading;
}

MCPThermalState mcpThermalState(ThermalState state) {
    switch (state) {
    case ThermalState::nominal: return MCPThermalState::nominal;
    case ThermalState::fair: return MCPThermalState::fair;
    case ThermalState::serious: return MCPThermalState::serious;
    case ThermalState::critical: return MCPThermalState::critical;
    }
    return MCPThermalState::unknown;
}

MCPServer::Machine mcpMachine(const PowerSources& power, const QString& defaultsPath) {
    MCPServer::Machine machine;
    const PowerSources* sources = &power;
    machine.battery = [sources]() -> std::optional<MCPBatteryReading> {
        const std::optional<BatteryState> state = BatteryState::read(*sources);
        if (!state) return std::nullopt;
        return mcpBatteryReading(*state);
    };
    machine.thermalState = [sources] { return mcpThermalState(sources->thermalState()); };
    machine.keepAwakeAllowed = [defaultsPath] { return MCPServer::keepAwakeAllowedInDefaults(defaultsPath); };
    return machine;
}

} // namespace vantrel
