#pragma once

#include "platform/power/power_supply_reading.h"

#include <optional>

namespace vantrel {

class DbusBus;
class SysfsPowerSupply;

// The batteries and chargers as UPower reports them on the system bus: the
// display device (UPower's summary) and each battery and line-power device.
// None when UPower can't be asked (not on the bus, or no answer in time);
// a reading without batteries when it answers that there are none.
// `sysfs` supplies the charger's rating, which UPower does not carry.
std::optional<PowerSupplyReading> readUpower(const DbusBus& systemBus, const SysfsPowerSupply* sysfs);

} // namespace vantrel
