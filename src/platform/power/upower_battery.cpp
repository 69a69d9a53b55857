#include "platform/power/upower_battery.h"

#include "platform/dbus/dbus_bus.h"
#include "platform/power/sysfs_power_supply.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>

namespace vantrel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDevice = QStringLiteral("org.freedesktop.UPower.Device");

// UPower's device kinds and states.
constexpr uint kLinePower = 1;
constexpr uint kBattery = 2;

using State = PowerSupplyReading::State;

State stateOf(uint state) {
    switch (state) {
    case 1: return State::charging;
    case 2: return State::discharging;
    case 3: return State::empty;
    case 4: return State::full;
    case 5: return State::notCharging; // pending charge: plugged in, holding
    case 6: return State::discharging; // pending discharge
    default: return State::unknown;
    }
}

std::optional<QStringList> devicePaths(const DbusBus& bus) {
    const std::optional<QVariantList> reply = bus.call({kService, kPath, kService, QStringLiteral("EnumerateDevices"), {}});
    if (!reply || reply->isEmpty()) return std::nullopt;
    QStringList paths;
    const QVariant& list = reply->first();
    if (list.canConvert<QDBusArgument>()) {
        for (const QDBusObjectPath& path : qdbus_cast<QList<QDBusObjectPath>>(list.value<QDBusArgument>())) paths << path.path();
    } else {
        for (const QDBusObjectPath& path : list.value<QList<QDBusObjectPath>>()) paths << path.path();
    }
    return paths;
}

PowerSupplyReading::Battery batteryOf(const QVariantMap& p) {
    PowerSupplyReading::Battery b;
    b.percent = p.value(QStringLiteral("Percentage")).toDouble();
    b.energyWh = p.value(QStringLiteral("Energy")).toDouble();
    b.energyFullWh = p.value(QStringLiteral("EnergyFull")).toDouble();
    b.energyFullDesignWh = p.value(QStringLiteral("EnergyFullDesign")).toDouble();
    b.rateWatts = std::abs(p.value(QStringLiteral("EnergyRate")).toDouble());
    b.voltage = p.value(QStringLiteral("Voltage")).toDouble();
    b.cycleCount = std::max(0, p.value(QStringLiteral("ChargeCycles")).toInt()); // -1: not reported
    if (const double t = p.value(QStringLiteral("Temperature")).toDouble(); t != 0) b.temperature = t;
    b.state = stateOf(p.value(QStringLiteral("State")).toUInt());
    return b;
}

} // namespace

std::optional<PowerSupplyReading> readUpower(const DbusBus& bus, const SysfsPowerSupply* sysfs) {
    const std::optional<QStringList> paths = devicePaths(bus);
    if (!paths) return std::nullopt;
    PowerSupplyReading reading;
    std::optional<long long> toEmpty, toFull;
    for (const QString& path : *paths) {
        const std::optional<QVariantMap> p = bus.properties(kService, path, kDevice);
        if (!p) continue;
        const uint type = p->value(QStringLiteral("Type")).toUInt();
        if (type == kBattery) {
            // Batteries of a mouse or a phone don't power this machine.
            if (!p->value(QStringLiteral("PowerSupply"), true).toBool()) continue;
            if (!p->value(QStringLiteral("IsPresent"), true).toBool()) continue;
            reading.batteries.push_back(batteryOf(*p));
            if (const qlonglong s = p->value(QStringLiteral("TimeToEmpty")).toLongLong(); s > 0) toEmpty = toEmpty.value_or(0) + s;
            if (const qlonglong s = p->value(QStringLiteral("TimeToFull")).toLongLong(); s > 0) toFull = std::max(toFull.value_or(0), s);
        } else if (type == kLinePower) {
            const bool online = p->value(QStringLiteral("Online")).toBool();
            reading.externalPower = reading.externalPower.value_or(false) || online;
            if (online && sysfs && !reading.chargerInWatts)
                reading.chargerInWatts = sysfs->suppliedWatts(p->value(QStringLiteral("NativePath")).toString());
            if (online && sysfs && !reading.charger) {
                if (const std::optional<int> watts = sysfs->chargerWatts(p->value(QStringLiteral("NativePath")).toString())) {
                    BatteryState::Charger charger;
                    charger.watts = *watts;
                    if (const QString model = p->value(QStringLiteral("Model")).toString(); !model.isEmpty()) charger.name = model;
                    reading.charger = charger;
                }
            }
        }
    }
    if (reading.batteries.empty()) return reading;
    reading.secondsToEmpty = toEmpty;
    reading.secondsToFull = toFull;
    // The display device is UPower's own summary of all batteries.
    const std::optional<QVariantMap> display =
        bus.properties(kService, kPath + QStringLiteral("/devices/DisplayDevice"), kDevice);
    if (display && display->value(QStringLiteral("IsPresent")).toBool() &&
        display->value(QStringLiteral("Type")).toUInt() == kBattery) {
        reading.summaryPercent = display->value(QStringLiteral("Percentage")).toDouble();
        reading.summaryState = stateOf(display->value(QStringLiteral("State")).toUInt());
        if (const qlonglong s = display->value(QStringLiteral("TimeToEmpty")).toLongLong(); s > 0) reading.secondsToEmpty = s;
        if (const qlonglong s = display->value(QStringLiteral("TimeToFull")).toLongLong(); s > 0) reading.secondsToFull = s;
    }
    return reading;
}

} // namespace vantrel
