#include "platform/power/battery_registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantrel {

namespace {

using Json = nlohmann::json;

const Json* find(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A number is taken by its signed 64-bit value (fractions cut off); anything else is missing.
std::optional<std::int64_t> integer(const Json& object, const char* key) {
    const Json* v = find(object, key);
    if (!v || !v->is_number()) return std::nullopt;
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
        return std::int64_t(d);
    }
    if (v->is_number_unsigned()) {
        const std::uint64_t u = v->get<std::uint64_t>();
        return u > std::uint64_t(INT64_MAX) ? std::nullopt : std::optional<std::int64_t>(std::int64_t(u));
    }
    return v->get<std::int64_t>();
}

std::optional<bool> boolean(const Json& object, const char* key) {
    const Json* v = find(object, key);
    return v && v->is_boolean() ? std::optional<bool>(v->get<bool>()) : std::nullopt;
}

std::optional<QString> text(const Json& object, const char* key) {
    const Json* v = find(object, key);
    return v && v->is_string() ? std::optional<QString>(QString::fromStdString(v->get<std::string>())) : std::nullopt;
}

int clampInt(std::int64_t value) { return int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)); }

struct Summary {
    std::optional<std::int64_t> percent;
    bool onBattery = false;
    std::optional<int> minutes;
};

std::optional<Summary> summaryOf(const Json* sources) {
    if (!sources || !sources->is_array()) return std::nullopt;
    for (const Json& source : *sources) {
        if (text(source, "Type") != QStringLiteral("InternalBattery")) continue;
        Summary s;
        if (const auto current = integer(source, "Current Capacity")) {
            const std::int64_t maximum = integer(source, "Max Capacity").value_or(100);
            s.percent = maximum > 0 ? *current * 100 / maximum : *current;
        }
        s.onBattery = text(source, "Power Source State") == QStringLiteral("Battery Power");
        const auto minutes = integer(source, s.onBattery ? "Time to Empty" : "Time to Full Charge");
        if (minutes && *minutes >= 1) s.minutes = clampInt(*minutes);
        return s;
    }
    return std::nullopt;
}

double roundedHalfAway(double value) { return std::round(value); }

} // namespace

std::optional<BatteryState> batteryStateFromRegistry(const nlohmann::json* properties, const nlohmann::json* powerSources) {
    if (!properties || !properties->is_object()) return std::nullopt;
    const Json& p = *properties;
    if (boolean(p, "BatteryInstalled") != true) return std::nullopt;
    const std::optional<std::int64_t> design = integer(p, "DesignCapacity");
    if (!design || *design <= 0) return std::nullopt;

    BatteryState s;
    s.designCapacity = clampInt(*design);
    std::optional<std::int64_t> maximum;
    for (const char* key : {"AppleRawMaxCapacity", "NominalChargeCapacity", "MaxCapacity"})
        if (!maximum) maximum = integer(p, key);
    s.maxCapacity = clampInt(maximum.value_or(*design));
    std::optional<std::int64_t> current = integer(p, "AppleRawCurrentCapacity");
    if (!current) current = integer(p, "CurrentCapacity");
    s.hardwarePercent =
        s.maxCapacity < 1 ? 0.0 : std::min(double(current.value_or(0)) / double(s.maxCapacity) * 100.0, 100.0);

    const Json* telemetry = find(p, "PowerTelemetryData");
    if (telemetry && !telemetry->is_object()) telemetry = nullptr;
    const Json* adapter = find(p, "AdapterDetails");
    if (adapter && !adapter->is_object()) adapter = nullptr;
    const std::optional<std::int64_t> rawTemperature = integer(p, "Temperature");
    const std::optional<Summary> summary = summaryOf(powerSources);

    std::optional<BatteryState::Charger> candidate;
    if (adapter) {
        if (const auto watts = integer(*adapter, "Watts"); watts && *watts >= 1) {
            BatteryState::Charger c;
            c.watts = clampInt(*watts);
            c.name = text(*adapter, "Name");
            c.isWireless = boolean(*adapter, "IsWireless").value_or(false);
            candidate = c;
        }
    }

    if (const auto external = boolean(p, "ExternalConnected")) s.isPluggedIn = *external;
    else s.isPluggedIn = summary && !summary->onBattery;
    s.isCharging = boolean(p, "IsCharging").value_or(false);
    s.isFullyCharged = boolean(p, "FullyCharged").value_or(false);
    s.percent = summary && summary->percent ? *summary->percent : std::int64_t(roundedHalfAway(s.hardwarePercent));
    if (summary) s.minutesRemaining = summary->minutes;
    s.cycleCount = clampInt(integer(p, "CycleCount").value_or(0));
    s.designCycles = clampInt(integer(p, "DesignCycleCount9C").value_or(1000));
    if (rawTemperature) {
        const double t = double(*rawTemperature) / 100.0;
        if (t >= 0 && t <= 90) s.temperature = t;
    }
    if (const auto millivolts = integer(p, "Voltage")) s.voltage = double(*millivolts) / 1000.0;
    std::optional<std::int64_t> amperage = integer(p, "InstantAmperage");
    if (!amperage) amperage = integer(p, "Amperage");
    s.amperage = clampInt(amperage.value_or(0));

    auto watts = [telemetry](const char* key) -> std::optional<double> {
        if (!telemetry) return std::nullopt;
        const auto milliwatts = integer(*telemetry, key);
        return milliwatts ? std::optional<double>(double(*milliwatts) / 1000.0) : std::nullopt;
    };
    s.systemWatts = watts("SystemLoad");
    if (s.isPluggedIn) {
        s.charger = candidate;
        s.chargerInWatts = watts("SystemPowerIn");
    }
    return s;
}

} // namespace vantrel
