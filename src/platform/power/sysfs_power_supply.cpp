#include "platform/power/sysfs_power_supply.h"

#include <QDir>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

using State = PowerSupplyReading::State;

// Attribute files are tiny; a fixture tree could hold anything, so only
// regular files are read, without blocking and up to a small size.
std::optional<QString> attribute(const QString& folder, const char* name) {
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(name));
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    char buffer[256];
    ssize_t length = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) length = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (length < 0) return std::nullopt;
    return QString::fromUtf8(buffer, length).trimmed();
}

std::optional<double> number(const QString& folder, const char* name) {
    const std::optional<QString> text = attribute(folder, name);
    if (!text) return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

State stateOf(const std::optional<QString>& status) {
    if (!status) return State::unknown;
    if (*status == u"Charging") return State::charging;
    if (*status == u"Discharging") return State::discharging;
    if (*status == u"Full") return State::full;
    if (*status == u"Not charging") return State::notCharging;
    return State::unknown;
}

PowerSupplyReading::Battery readBattery(const QString& folder) {
    PowerSupplyReading::Battery b;
    b.state = stateOf(attribute(folder, "status"));
    const double volts = number(folder, "voltage_now").value_or(0) / 1e6;
    // The design voltage converts charge to energy when the present one is unknown.
    const double designVolts = number(folder, "voltage_min_design").value_or(0) / 1e6;
    const double toWattHours = volts > 0 ? volts : designVolts;
    b.voltage = volts;
    if (const auto full = number(folder, "energy_full")) {
        b.energyFullWh = *full / 1e6;
        b.energyWh = number(folder, "energy_now").value_or(0) / 1e6;
        b.energyFullDesignWh = number(folder, "energy_full_design").value_or(0) / 1e6;
    } else if (const auto chargeFull = number(folder, "charge_full")) {
        b.chargeFullMah = *chargeFull / 1000.0;
        if (const auto design = number(folder, "charge_full_design")) b.chargeFullDesignMah = *design / 1000.0;
        b.energyFullWh = *chargeFull / 1e6 * toWattHours;
        b.energyWh = number(folder, "charge_now").value_or(0) / 1e6 * toWattHours;
        b.energyFullDesignWh = b.chargeFullDesignMah.value_or(0) / 1000.0 * toWattHours;
    }
    if (const auto power = number(folder, "power_now")) b.rateWatts = std::fabs(*power) / 1e6;
    else if (const auto current = number(folder, "current_now")) b.rateWatts = std::fabs(*current) / 1e6 * volts;
    b.percent = number(folder, "capacity").value_or(b.energyFullWh > 0 ? b.energyWh / b.energyFullWh * 100.0 : 0);
    b.cycleCount = int(std::max(0.0, number(folder, "cycle_count").value_or(0)));
    if (const auto temp = number(folder, "temp")) b.temperature = *temp / 10.0; // tenths of a degree
    return b;
}

} // namespace

SysfsPowerSupply::SysfsPowerSupply(QString root) : m_root(std::move(root)) {}

PowerSupplyReading SysfsPowerSupply::read() const {
    PowerSupplyReading reading;
    const QDir supplies(m_root + QStringLiteral("/class/power_supply"));
    for (const QString& name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = supplies.filePath(name);
        const QString type = attribute(folder, "type").value_or(QString());
        if (type == u"Battery") {
            // A mouse's or a headset's battery says it powers a device, not this machine.
            if (attribute(folder, "scope") == QStringLiteral("Device")) continue;
            if (attribute(folder, "present") == QStringLiteral("0")) continue;
            reading.batteries.push_back(readBattery(folder));
        } else if (type == u"Mains" || type.startsWith(u"USB")) {
            const bool online = attribute(folder, "online") == QStringLiteral("1");
            reading.externalPower = reading.externalPower.value_or(false) || online;
            if (online && !reading.chargerInWatts) reading.chargerInWatts = suppliedWatts(name);
            if (online && !reading.charger) {
                if (const std::optional<int> watts = chargerWatts(name)) {
                    BatteryState::Charger charger;
                    charger.watts = *watts;
                    if (auto model = attribute(folder, "model_name"); model && !model->isEmpty()) charger.name = model;
                    reading.charger = charger;
                }
            }
        }
    }
    // The time estimates follow from the energy and the rate, as the kernel keeps no estimate.
    double energy = 0, full = 0, rate = 0;
    for (const auto& b : reading.batteries) {
        energy += b.energyWh;
        full += b.energyFullWh;
        rate += b.rateWatts;
    }
    if (rate > 0) {
        reading.secondsToEmpty = std::llround(energy / rate * 3600.0);
        reading.secondsToFull = std::llround(std::max(0.0, full - energy) / rate * 3600.0);
    }
    return reading;
}

std::optional<int> SysfsPowerSupply::chargerWatts(const QString& supplyName) const {
    if (supplyName.isEmpty() || supplyName.contains(QLatin1Char('/')) || supplyName.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString folder = m_root + QStringLiteral("/class/power_supply/") + supplyName;
    const auto volts = number(folder, "voltage_max");
    const auto amps = number(folder, "current_max");
    if (!volts || !amps) return std::nullopt;
    const int watts = int(std::lround(*volts / 1e6 * *amps / 1e6));
    return watts >= 1 ? std::optional<int>(watts) : std::nullopt;
}

std::optional<double> SysfsPowerSupply::suppliedWatts(const QString& supplyName) const {
    if (supplyName.isEmpty() || supplyName.contains(QLatin1Char('/')) || supplyName.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString folder = m_root + QStringLiteral("/class/power_supply/") + supplyName;
    std::optional<double> watts;
    if (const auto power = number(folder, "power_now")) watts = std::fabs(*power) / 1e6;
    else if (const auto volts = number(folder, "voltage_now"), amps = number(folder, "current_now"); volts && amps)
        watts = std::fabs(*volts / 1e6 * *amps / 1e6);
    return watts && std::isfinite(*watts) && *watts > 0 ? watts : std::nullopt;
}

ThermalState SysfsPowerSupply::thermalState() const {
    ThermalState worst = ThermalState::nominal;
    const QDir thermal(m_root + QStringLiteral("/class/thermal"));
    for (const QString& zone : thermal.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs, QDir::Name)) {
        const QString folder = thermal.filePath(zone);
        const std::optional<double> temp = number(folder, "temp");
        if (!temp) continue;
        for (int trip = 0; trip < 32; ++trip) {
            const QByteArray prefix = "trip_point_" + QByteArray::number(trip);
            const std::optional<QString> type = attribute(folder, QByteArray(prefix + "_type").constData());
            if (!type) break;
            const std::optional<double> at = number(folder, QByteArray(prefix + "_temp").constData());
            // Zero and negative trips are placeholders some firmware leaves.
            if (!at || *at <= 0 || *temp < *at) continue;
            ThermalState reached = ThermalState::nominal;
            if (*type == u"critical") reached = ThermalState::critical;
            else if (*type == u"hot") reached = ThermalState::serious;
            else if (*type == u"passive") reached = ThermalState::fair;
            if (int(reached) > int(worst)) worst = reached;
        }
    }
    return worst;
}

} // namespace vantrel
