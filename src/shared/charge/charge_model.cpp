#include "shared/charge/charge_model.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

const char* const kReasonNames[] = {"off",         "charging", "atLimit", "sailing",     "hot",       "busyAndHot",
                                    "discharging", "asleep",   "topUp",   "calibrating", "onBattery", "full"};
const char* const kStepNames[] = {"toFull", "toLow", "backToFull"};

template <class T>
bool take(const nlohmann::json& object, const char* key, T& out);

template <>
bool take(const nlohmann::json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}
template <>
bool take(const nlohmann::json& object, const char* key, std::int64_t& out) {
    const auto it = object.find(key);
    if (it == object.end() || !(it->is_number_integer())) return false;
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return false;
    out = it->get<std::int64_t>();
    return true;
}
template <>
bool take(const nlohmann::json& object, const char* key, double& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return false;
    out = it->get<double>();
    return true;
}

bool turnsOn(bool requested, bool inForce) { return requested && !inForce; }

} // namespace

const std::array<const char*, 13>& ChargeConfig::fieldNames() {
    static const std::array<const char*, 13> names = {
        "isOn",    "limit",     "sailing",       "heatProtection",  "heatLimit",         "pauseWhenBusyAndHot", "topUp",
        "discharge", "autoDischarge", "stopWhileAsleep", "keepWhenAppClosed", "magSafeLight", "calibrationRequest"};
    return names;
}

bool ChargeConfig::isValid() const {
    return limit >= 50 && limit <= 100 && sailing >= 0 && sailing <= 20 && std::isfinite(heatLimit) && heatLimit >= 25.0 &&
           heatLimit <= 45.0 && calibrationRequest >= 0 && calibrationRequest <= 1000000;
}

ChargeActions ChargeConfig::actions(const ChargeConfig& inForce) const {
    ChargeActions out;
    if (turnsOn(topUp, inForce.topUp)) out.insert(ChargeAction::topUp);
    if (turnsOn(discharge, inForce.discharge) || turnsOn(autoDischarge, inForce.autoDischarge))
        out.insert(ChargeAction::discharge);
    if (calibrationRequest != inForce.calibrationRequest) out.insert(ChargeAction::calibrate);
    if (limit != inForce.limit) out.insert(ChargeAction::setLimit);
    if (turnsOn(isOn, inForce.isOn) && out.empty()) out.insert(ChargeAction::setLimit);
    ChargeConfig neutral = *this;
    neutral.limit = inForce.limit;
    neutral.calibrationRequest = inForce.calibrationRequest;
    if (turnsOn(isOn, inForce.isOn)) neutral.isOn = false;
    if (turnsOn(topUp, inForce.topUp)) neutral.topUp = false;
    if (turnsOn(discharge, inForce.discharge)) neutral.discharge = false;
    if (turnsOn(autoDischarge, inForce.autoDischarge)) neutral.autoDischarge = false;
    if (!(neutral == inForce)) out.insert(ChargeAction::chargeSettings);
    return out;
}

ChargeConfig ChargeConfig::applyingEdits(const ChargeConfig& base, const ChargeConfig& edited) const {
    ChargeConfig out = *this;
    auto take = [](auto& result, const auto& b, const auto& e) {
        if (!(e == b)) result = e; // a heat limit that is not a number always counts as an edit
    };
    take(out.isOn, base.isOn, edited.isOn);
    take(out.limit, base.limit, edited.limit);
    take(out.sailing, base.sailing, edited.sailing);
    take(out.heatProtection, base.heatProtection, edited.heatProtection);
    take(out.heatLimit, base.heatLimit, edited.heatLimit);
    take(out.pauseWhenBusyAndHot, base.pauseWhenBusyAndHot, edited.pauseWhenBusyAndHot);
    take(out.topUp, base.topUp, edited.topUp);
    take(out.discharge, base.discharge, edited.discharge);
    take(out.autoDischarge, base.autoDischarge, edited.autoDischarge);
    take(out.stopWhileAsleep, base.stopWhileAsleep, edited.stopWhileAsleep);
    take(out.keepWhenAppClosed, base.keepWhenAppClosed, edited.keepWhenAppClosed);
    take(out.magSafeLight, base.magSafeLight, edited.magSafeLight);
    if (edited.calibrationRequest != base.calibrationRequest)
        out.calibrationRequest = calibrationRequest >= 1000000 ? 1000000 : calibrationRequest + 1;
    return out;
}

nlohmann::json ChargeConfig::toJson() const {
    return nlohmann::json{{"isOn", isOn},
                          {"limit", limit},
                          {"sailing", sailing},
                          {"heatProtection", heatProtection},
                          {"heatLimit", heatLimit},
                          {"pauseWhenBusyAndHot", pauseWhenBusyAndHot},
                          {"topUp", topUp},
                          {"discharge", discharge},
                          {"autoDischarge", autoDischarge},
                          {"stopWhileAsleep", stopWhileAsleep},
                          {"keepWhenAppClosed", keepWhenAppClosed},
                          {"magSafeLight", magSafeLight},
                          {"calibrationRequest", calibrationRequest}};
}

std::optional<ChargeConfig> ChargeConfig::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    ChargeConfig c;
    const bool ok = take(value, "isOn", c.isOn) && take(value, "limit", c.limit) && take(value, "sailing", c.sailing) &&
                    take(value, "heatProtection", c.heatProtection) && take(value, "heatLimit", c.heatLimit) &&
                    take(value, "pauseWhenBusyAndHot", c.pauseWhenBusyAndHot) && take(value, "topUp", c.topUp) &&
                    take(value, "discharge", c.discharge) && take(value, "autoDischarge", c.autoDischarge) &&
                    take(value, "stopWhileAsleep", c.stopWhileAsleep) &&
                    take(value, "keepWhenAppClosed", c.keepWhenAppClosed) && take(value, "magSafeLight", c.magSafeLight) &&
                    take(value, "calibrationRequest", c.calibrationRequest);
    if (!ok) return std::nullopt;
    return c;
}

QString rawValue(ChargeReason reason) { return QLatin1String(kReasonNames[static_cast<int>(reason)]); }
QString title(ChargeReason reason) {
    switch (reason) {
    case ChargeReason::off: return QStringLiteral("macOS is in charge");
    case ChargeReason::charging: return QStringLiteral("Charging");
    case ChargeReason::atLimit: return QStringLiteral("Holding at the limit");
    case ChargeReason::sailing: return QStringLiteral("Drifting down before charging again");
    case ChargeReason::hot: return QStringLiteral("Paused while the battery cools down");
    case ChargeReason::busyAndHot: return QStringLiteral("Paused while your Mac works hard");
    case ChargeReason::discharging: return QStringLiteral("Running on battery to reach the limit");
    case ChargeReason::asleep: return QStringLiteral("Paused while asleep");
    case ChargeReason::topUp: return QStringLiteral("Topping up to 100%");
    case ChargeReason::calibrating: return QStringLiteral("Calibrating");
    case ChargeReason::onBattery: return QStringLiteral("On battery");
    case ChargeReason::full: return QStringLiteral("Full");
    }
    return {};
}

QString rawValue(CalibrationStep step) { return QLatin1String(kStepNames[static_cast<int>(step)]); }
std::optional<ChargeReason> chargeReasonFromRaw(const QString& raw) {
    for (int i = 0; i < 12; ++i)
        if (raw == QLatin1String(kReasonNames[i])) return static_cast<ChargeReason>(i);
    return std::nullopt;
}
std::optional<CalibrationStep> calibrationStepFromRaw(const QString& raw) {
    for (int i = 0; i < 3; ++i)
        if (raw == QLatin1String(kStepNames[i])) return static_cast<CalibrationStep>(i);
    return std::nullopt;
}

nlohmann::json HelperStatus::toJson() const {
    nlohmann::json modes = nlohmann::json::array();
    for (const auto& m : supportedPowerModes) modes.push_back(m.toStdString());
    nlohmann::json current = nlohmann::json::object();
    for (const auto& [k, v] : currentPowerModes) current[k.toStdString()] = v;
    nlohmann::json out{{"version", version},
                       {"canStopCharging", canStopCharging},
                       {"canRunOnBattery", canRunOnBattery},
                       {"canSetLight", canSetLight},
                       {"canLowPowerMode", canLowPowerMode},
                       {"canHighPowerMode", canHighPowerMode},
                       {"reason", rawValue(reason).toStdString()},
                       {"chargingStopped", chargingStopped},
                       {"runningOnBattery", runningOnBattery},
                       {"isConfigured", isConfigured},
                       {"policy", policy.toJson()},
                       {"supportedPowerModes", std::move(modes)},
                       {"legacyStillRunning", legacyStillRunning},
                       {"rightsAvailable", rightsAvailable},
                       {"currentPowerModes", std::move(current)}};
    if (calibration) out["calibration"] = rawValue(*calibration).toStdString();
    if (lastCalibration) out["lastCalibration"] = *lastCalibration;
    if (config) out["config"] = config->toJson();
    return out;
}

std::optional<HelperStatus> HelperStatus::fromJson(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    HelperStatus s;
    if (!(take(value, "version", s.version) && take(value, "canStopCharging", s.canStopCharging) &&
          take(value, "canRunOnBattery", s.canRunOnBattery) && take(value, "canSetLight", s.canSetLight) &&
          take(value, "canLowPowerMode", s.canLowPowerMode) && take(value, "canHighPowerMode", s.canHighPowerMode) &&
          take(value, "chargingStopped", s.chargingStopped) && take(value, "runningOnBattery", s.runningOnBattery) &&
          take(value, "isConfigured", s.isConfigured) && take(value, "legacyStillRunning", s.legacyStillRunning) &&
          take(value, "rightsAvailable", s.rightsAvailable)))
        return std::nullopt;
    const auto reason = value.find("reason");
    if (reason == value.end() || !reason->is_string()) return std::nullopt;
    const auto r = chargeReasonFromRaw(QString::fromStdString(reason->get<std::string>()));
    if (!r) return std::nullopt;
    s.reason = *r;
    if (const auto it = value.find("calibration"); it != value.end() && !it->is_null()) {
        if (!it->is_string()) return std::nullopt;
        s.calibration = calibrationStepFromRaw(QString::fromStdString(it->get<std::string>()));
        if (!s.calibration) return std::nullopt;
    }
    if (const auto it = value.find("lastCalibration"); it != value.end() && !it->is_null()) {
        if (!it->is_number()) return std::nullopt;
        s.lastCalibration = it->get<double>();
    }
    if (const auto it = value.find("config"); it != value.end() && !it->is_null()) {
        s.config = ChargeConfig::fromJson(*it);
        if (!s.config) return std::nullopt;
    }
    const auto policy = value.find("policy");
    if (policy == value.end()) return std::nullopt;
    const auto p = AutomationPolicy::fromJson(*policy);
    if (!p) return std::nullopt;
    s.policy = *p;
    const auto modes = value.find("supportedPowerModes");
    if (modes == value.end() || !modes->is_array()) return std::nullopt;
    for (const auto& m : *modes) {
        if (!m.is_string()) return std::nullopt;
        s.supportedPowerModes.push_back(QString::fromStdString(m.get<std::string>()));
    }
    const auto current = value.find("currentPowerModes");
    if (current == value.end() || !current->is_object()) return std::nullopt;
    for (const auto& [k, v] : current->items()) {
        if (!v.is_number_integer()) return std::nullopt;
        s.currentPowerModes[QString::fromStdString(k)] = v.get<std::int64_t>();
    }
    return s;
}

} // namespace vantrel
