#pragma once

#include <QString>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

class PowerSources;

// One reading of the internal battery and the charger plugged into it.
// Its JSON form (field names as keys, absent optionals left out) is shared
// with the charge helper and the scenario's "power" section.
struct BatteryState {
    struct Charger {
        int watts = 0;
        std::optional<QString> name;
        bool isWireless = false;
        bool operator==(const Charger&) const = default;
    };

    std::int64_t percent = 0;
    double hardwarePercent = 0;
    bool isCharging = false;
    bool isPluggedIn = false;
    bool isFullyCharged = false;
    std::optional<int> minutesRemaining;
    int maxCapacity = 0;
    int designCapacity = 0;
    int cycleCount = 0;
    int designCycles = 1000;
    std::optional<double> temperature;
    double voltage = 0;
    int amperage = 0;
    std::optional<Charger> charger;
    std::optional<double> systemWatts;
    std::optional<double> chargerInWatts;

    bool operator==(const BatteryState&) const = default;

    // The battery now, or none on a Mac without one.
    static std::optional<BatteryState> read(const PowerSources& sources);

    // Whole percent of the design capacity, never above 100.
    int healthPercent() const;
    // What the whole Mac draws now, in watts; never negative.
    double macWatts() const;
    double drawWatts() const { return macWatts(); }

    nlohmann::json toJson() const;
    // Every non-optional key is required; none when one is missing or mistyped.
    static std::optional<BatteryState> fromJson(const nlohmann::json& object);
};

} // namespace vantrel
