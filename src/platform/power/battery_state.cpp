#include "platform/power/battery_state.h"

#include "kit/base/json.h"
#include "platform/power/power_sources.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

using json::Json;

namespace {

const Json* field(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

template <class Int>
bool readInt(const Json& object, const char* key, Int& out) {
    const Json* value = field(object, key);
    if (!value || !value->is_number()) return false;
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) return false;
        out = Int(d);
        return true;
    }
    out = value->get<Int>();
    return true;
}

bool readDouble(const Json& object, const char* key, double& out) {
    const Json* value = field(object, key);
    if (!value || !value->is_number()) return false;
    out = value->get<double>();
    return std::isfinite(out);
}

bool readBool(const Json& object, const char* key, bool& out) {
    const Json* value = field(object, key);
    if (!value || !value->is_boolean()) return false;
    out = value->get<bool>();
    return true;
}

// Optional fields: absent is fine, present but mistyped fails the reading.
template <class T, class Reader>
bool readOptional(const Json& object, const char* key, std::optional<T>& out, Reader reader) {
    if (!field(object, key)) return true;
    T value{};
    if (!reader(object, key, value)) return false;
    out = value;
    return true;
}

} // namespace

std::optional<BatteryState> BatteryState::read(const PowerSources& sources) { return sources.battery(); }

int BatteryState::healthPercent() const {
    const double ratio = designCapacity > 0 ? std::min(double(maxCapacity) / double(designCapacity), 1.0) : 1.0;
    return int(std::round(ratio * 100.0));
}

double BatteryState::macWatts() const {
    double watts;
    if (systemWatts && *systemWatts > 0) {
        watts = *systemWatts;
    } else if (isPluggedIn && chargerInWatts) {
        const double battery = double(amperage) * voltage / 1000.0;
        watts = battery > 0 ? *chargerInWatts - battery : *chargerInWatts;
    } else {
        watts = double(amperage) * voltage / -1000.0;
    }
    return std::isfinite(watts) && watts > 0 ? watts : 0.0;
}

nlohmann::json BatteryState::toJson() const {
    Json out = Json::object();
    out["percent"] = percent;
    out["hardwarePercent"] = hardwarePercent;
    out["isCharging"] = isCharging;
    out["isPluggedIn"] = isPluggedIn;
    out["isFullyCharged"] = isFullyCharged;
    json::writeOptional(out, "minutesRemaining", minutesRemaining);
    out["maxCapacity"] = maxCapacity;
    out["designCapacity"] = designCapacity;
    out["cycleCount"] = cycleCount;
    out["designCycles"] = designCycles;
    json::writeOptional(out, "temperature", temperature);
    out["voltage"] = voltage;
    out["amperage"] = amperage;
    if (charger) {
        Json c = Json::object();
        c["watts"] = charger->watts;
        json::writeOptional(c, "name", charger->name);
        c["isWireless"] = charger->isWireless;
        out["charger"] = std::move(c);
    }
    json::writeOptional(out, "systemWatts", systemWatts);
    json::writeOptional(out, "chargerInWatts", chargerInWatts);
    return out;
}

std::optional<BatteryState> BatteryState::fromJson(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    BatteryState s;
    const bool required = readInt(object, "percent", s.percent) && readDouble(object, "hardwarePercent", s.hardwarePercent) &&
                          readBool(object, "isCharging", s.isCharging) && readBool(object, "isPluggedIn", s.isPluggedIn) &&
                          readBool(object, "isFullyCharged", s.isFullyCharged) &&
                          readInt(object, "maxCapacity", s.maxCapacity) &&
                          readInt(object, "designCapacity", s.designCapacity) &&
                          readInt(object, "cycleCount", s.cycleCount) && readInt(object, "designCycles", s.designCycles) &&
                          readDouble(object, "voltage", s.voltage) && readInt(object, "amperage", s.amperage);
    if (!required) return std::nullopt;
    const bool optionals = readOptional(object, "minutesRemaining", s.minutesRemaining, readInt<int>) &&
                           readOptional(object, "temperature", s.temperature, readDouble) &&
                           readOptional(object, "systemWatts", s.systemWatts, readDouble) &&
                           readOptional(object, "chargerInWatts", s.chargerInWatts, readDouble);
    if (!optionals) return std::nullopt;
    if (const Json* c = field(object, "charger")) {
        if (!c->is_object()) return std::nullopt;
        Charger charger;
        if (!readInt(*c, "watts", charger.watts) || !readBool(*c, "isWireless", charger.isWireless)) return std::nullopt;
        if (const Json* name = field(*c, "name")) {
            if (!name->is_string()) return std::nullopt;
            charger.name = QString::fromStdString(name->get<std::string>());
        }
        s.charger = std::move(charger);
    }
    return s;
}

QString thermalStateName(ThermalState state) {
    switch (state) {
    case ThermalState::nominal: return QStringLiteral("nominal");
    case ThermalState::fair: return QStringLiteral("fair");
    case ThermalState::serious: return QStringLiteral("serious");
    case ThermalState::critical: return QStringLiteral("critical");
    }
    return QStringLiteral("nominal");
}

std::optional<ThermalState> thermalStateFromName(const QString& name) {
    for (ThermalState s : {ThermalState::nominal, ThermalState::fair, ThermalState::serious, ThermalState::critical})
        if (thermalStateName(s) == name) return s;
    return std::nullopt;
}

} // namespace vantrel
