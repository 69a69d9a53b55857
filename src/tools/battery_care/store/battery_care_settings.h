#pragma once

// The user's Battery Care choices: one record saved as compact JSON under
// "batteryCareSettings", and the scheduled actions it carries.

#include "shared/charge/charge_model.h"
#include "tools/battery_care/battery_care.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class QTimeZone;

namespace vantrel {

class UserDefaults;

struct BatterySchedule {
    enum class Action : std::uint8_t { topUp, calibrate, setLimit, lowPowerOn, lowPowerOff };

    QUuid id = QUuid::createUuid();
    Action action = Action::topUp;
    std::set<int> days{2, 3, 4, 5, 6}; // 1 Sunday … 7 Saturday
    std::int64_t time = 420;           // minutes after local midnight
    std::int64_t limit = 80;
    std::optional<QDateTime> lastRun;

    bool operator==(const BatterySchedule& other) const;

    static QString rawValue(Action action);
    static std::optional<Action> actionFromRaw(const QString& raw);
    static QString label(Action action);
    static ChargeAction chargeAction(Action action);
    static const std::vector<Action>& allActions();

    // Due in the minute of `time` on a listed weekday, unless it ran that day.
    bool isDue(const QDateTime& now, const QTimeZone& zone) const;
};

struct BatteryCareSettings {
    enum class LowBatteryGuard : std::uint8_t { off, tell, pause };

    ChargeConfig charge;
    bool stayAwakeUntilLimit = false;
    bool lowPowerOnBattery = false;
    bool lowPowerOnCharger = false;
    bool highPowerOnCharger = false;
    std::vector<BatterySchedule> schedules;
    bool smartTopUp = false;
    std::int64_t smartTopUpHours = 2;
    QString tripWords = QStringLiteral("flight, trip, travel, airport, train");
    bool alertLow = true;
    std::int64_t alertLowPercent = 20;
    bool alertMinutes = false;
    std::int64_t alertMinutesLeft = 15;
    bool alertHot = true;
    double alertHotTemperature = 40.0;
    bool alertWeakCharger = true;
    bool alertHealth = true;
    bool alertCalibration = true;
    std::int64_t calibrationDays = 30;
    bool agentKeepsAwake = true;
    bool agentFinishedAlert = true;
    LowBatteryGuard lowBatteryGuard = LowBatteryGuard::tell;
    std::int64_t guardPercent = 15;
    std::set<QString> agentPermissions;
    QStringList favourites;
    MenuBarShows menuBarShows = MenuBarShows::nothing;

    // Field by field; NaN never equals.
    bool operator==(const BatteryCareSettings& other) const;

    static constexpr const char* kDefaultsKey = "batteryCareSettings";

    // Compact JSON; none when a number isn't finite (nothing is written then).
    std::optional<QByteArray> encode() const;
    // Field by field over the defaults; none when the text isn't a JSON object.
    static std::optional<BatteryCareSettings> decode(const QByteArray& data);

    // The stored record, or the defaults.
    static BatteryCareSettings load(const UserDefaults& defaults);
    void save(UserDefaults& defaults) const;
};

QString rawValue(BatteryCareSettings::LowBatteryGuard guard);
QString rawValue(MenuBarShows shows);

} // namespace vantrel
