#pragma once

#include "shared/charge/charge_model.h"

#include <QByteArray>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

class RootDirectory;

// The three power-mode settings, by their names.
enum class PmsetSetting : std::uint8_t { lowPowerOnBattery, lowPowerOnCharger, highPowerOnCharger };
inline constexpr std::array kPmsetSettings{PmsetSetting::lowPowerOnBattery, PmsetSetting::lowPowerOnCharger,
                                           PmsetSetting::highPowerOnCharger};
QString settingName(PmsetSetting s); // "b.lowpowermode", "c.lowpowermode", "c.powermode"
std::optional<PmsetSetting> settingFromName(const QString& name);
using PowerSettings = std::map<PmsetSetting, std::int64_t>;

namespace pmset {
// The power-settings report: section → key → integer.
std::map<QString, std::map<QString, std::int64_t>> parseCustom(const QString& text);
PowerSettings values(const std::map<QString, std::map<QString, std::int64_t>>& parsed);
// The "SleepDisabled" line of the power report; none without a usable one.
std::optional<bool> sleepDisabled(const QString& report);
} // namespace pmset

// The power modes the helper changed, with the user's own values.
struct PowerLedger {
    struct Entry {
        std::int64_t original = 0;
        std::int64_t applied = 0;
        bool suspended = false;
        bool operator==(const Entry&) const = default;
    };
    std::map<PmsetSetting, Entry> entries;
    bool operator==(const PowerLedger&) const = default;

    using Changes = std::vector<std::pair<PmsetSetting, std::int64_t>>;
    void noteOriginal(PmsetSetting s, std::int64_t current);
    void noteApplied(PmsetSetting s, std::int64_t value);
    Changes restorations(const PowerSettings& current) const;
    Changes suspend(const PowerSettings& current);
    Changes resume(const PowerSettings& current);

    nlohmann::json toJson() const;
    static std::optional<PowerLedger> fromJson(const nlohmann::json& value);
};

// What the helper remembers across restarts, in "state.json".
struct HelperState {
    std::int64_t schema = 2;
    ChargeConfig config;
    bool configured = false;
    std::optional<std::uint32_t> ownerUID;
    std::optional<CalibrationStep> calibration;
    std::optional<double> lastCalibration;
    std::int64_t lastCalibrationRequest = 0;
    bool lidAwake = false;
    PowerLedger power;
    AutomationPolicy policy;
    bool sailing = false;
    bool operator==(const HelperState&) const = default;

    enum class LoadKind { state, none, unusable };
    struct Loaded;

    QByteArray encode() const;
    static Loaded decode(const QByteArray& bytes); // state or unusable
    static Loaded load(const RootDirectory& folder);
};

struct HelperState::Loaded {
    LoadKind kind = LoadKind::none;
    HelperState state;
};

namespace versionfloor {
std::int64_t load(const RootDirectory& folder);
bool record(std::int64_t build, RootDirectory& folder);
} // namespace versionfloor

} // namespace vantrel
