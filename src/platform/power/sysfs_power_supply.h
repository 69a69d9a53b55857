#pragma once

#include "platform/power/power_sources.h"
#include "platform/power/power_supply_reading.h"

#include <QString>
#include <optional>

namespace vantrel {

// The kernel's view of the power supplies and thermal zones, under a root
// that is "/sys" on a machine and a folder tree in tests.
class SysfsPowerSupply {
public:
    explicit SysfsPowerSupply(QString root = QStringLiteral("/sys"));

    // The batteries and chargers of class/power_supply; no batteries listed
    // when there is none (a desktop machine).
    PowerSupplyReading read() const;
    std::optional<BatteryState> battery() const { return read().toBatteryState(); }
    // The rating of one supply (a USB-C charger says it), in whole watts; none when unknown.
    std::optional<int> chargerWatts(const QString& supplyName) const;
    // What flows in from one supply now (its power_now, else voltage times
    // current), in watts; none when the supply doesn't say.
    std::optional<double> suppliedWatts(const QString& supplyName) const;
    // The worst of the thermal zones against their own trip points.
    ThermalState thermalState() const;

private:
    QString m_root;
};

} // namespace vantrel
