#pragma once

// The charging configuration the app applies and the status the helper
// reports; the same JSON form on both sides of the helper's socket.

#include "shared/charge/charge_vocabulary.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct ChargeConfig {
    bool isOn = false;
    std::int64_t limit = 80;
    std::int64_t sailing = 0;
    bool heatProtection = true;
    double heatLimit = 35.0;
    bool pauseWhenBusyAndHot = true;
    bool topUp = false;
    bool discharge = false;
    bool autoDischarge = false;
    bool stopWhileAsleep = false;
    bool keepWhenAppClosed = true;
    bool magSafeLight = true;
    std::int64_t calibrationRequest = 0;

    bool operator==(const ChargeConfig&) const = default;

    // The thirteen field names, which are also the JSON keys.
    static const std::array<const char*, 13>& fieldNames();

    bool isValid() const;
    // This configuration (what the helper holds) with the user's edits from
    // `base` to `edited` on top; a new calibration request raises the
    // helper's counter by one, at most to 1,000,000.
    ChargeConfig applyingEdits(const ChargeConfig& base, const ChargeConfig& edited) const;
    // What this requested configuration amounts to against the one in force.
    ChargeActions actions(const ChargeConfig& inForce) const;

    nlohmann::json toJson() const;
    // Every key required with its type; extra keys are ignored here.
    static std::optional<ChargeConfig> fromJson(const nlohmann::json& value);
};

enum class ChargeReason : std::uint8_t {
    off, charging, atLimit, sailing, hot, busyAndHot, discharging, asleep, topUp, calibrating, onBattery, full
};
enum class CalibrationStep : std::uint8_t { toFull, toLow, backToFull };
// The connector light; the values are the bytes the hardware takes.
enum class MagSafeLight : std::uint8_t { system = 0, off = 1, green = 3, orange = 4 };

QString rawValue(ChargeReason reason);
// What the app shows for a reason.
QString title(ChargeReason reason);
QString rawValue(CalibrationStep step);
std::optional<ChargeReason> chargeReasonFromRaw(const QString& raw);
std::optional<CalibrationStep> calibrationStepFromRaw(const QString& raw);

struct HelperStatus {
    std::int64_t version = 1;
    bool canStopCharging = false;
    bool canRunOnBattery = false;
    bool canSetLight = false;
    bool canLowPowerMode = true;
    bool canHighPowerMode = false;
    ChargeReason reason = ChargeReason::off;
    std::optional<CalibrationStep> calibration;
    std::optional<double> lastCalibration; // seconds since 2001-01-01 UTC
    bool chargingStopped = false;
    bool runningOnBattery = false;
    std::optional<ChargeConfig> config;
    bool isConfigured = false;
    AutomationPolicy policy;
    std::vector<QString> supportedPowerModes;
    bool legacyStillRunning = false;
    bool rightsAvailable = true;
    std::map<QString, std::int64_t> currentPowerModes;

    bool operator==(const HelperStatus&) const = default;

    nlohmann::json toJson() const;
    static std::optional<HelperStatus> fromJson(const nlohmann::json& value);
};

} // namespace vantrel
