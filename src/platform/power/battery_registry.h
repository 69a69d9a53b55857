#pragma once

#include "platform/power/battery_state.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

// A reading taken from what the Mac itself offers: the property table of the
// battery's registry entry ("AppleSmartBattery") and the power-source list
// (one description per source). `properties` none: no battery entry;
// `powerSources` none: the list couldn't be had. Missing or mistyped single
// properties take their defaults; none when there is no usable battery.
std::optional<BatteryState> batteryStateFromRegistry(const nlohmann::json* properties, const nlohmann::json* powerSources);

} // namespace vantrel
