#pragma once

#include "platform/power/power_sources.h"

#include <QString>
#include <memory>

namespace vantrel {

struct DbusAddresses;

// The Linux desktop's power: batteries from UPower on the system bus, from
// /sys when UPower isn't there; thermal state from the thermal zones; low
// power mode from the power profile "power-saver"; assertions as logind and
// ScreenSaver inhibitions. What the machine lacks reads as absent (no
// battery), never as made-up values. No per-process energy on Linux: none.
// Buses are connected on first use, so building this costs nothing.
std::unique_ptr<PowerSources> makeDesktopPowerSources(const DbusAddresses& buses,
                                                      const QString& sysfsRoot = QStringLiteral("/sys"));

} // namespace vantrel
