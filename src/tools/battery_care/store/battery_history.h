#pragma once

// One summary of the battery per local day, kept for up to 1,500 days in
// "battery-history.json", with a lifetime summary and the forecast of when
// health reaches 80 %.

#include "platform/power/battery_state.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <vector>

namespace vantrel {

struct BatteryDay {
    QDateTime date; // start of the local day
    double health = 1; // fraction of the design capacity
    int maxCapacity = 0;
    int cycles = 0;
    std::optional<double> minTemperature;
    std::optional<double> maxTemperature;
    double temperatureTotal = 0;
    int temperatureSamples = 0;
    std::optional<double> minVoltage;
    std::optional<double> maxVoltage;
    double maxChargeWatts = 0;
    double maxDrainWatts = 0;
    int minutesOnBattery = 0;
    bool operator==(const BatteryDay&) const = default;
};

class BatteryHistory {
public:
    static constexpr int kMaxDays = 1500;
    static constexpr const char* kFileName = "battery-history.json";

    struct Lifetime {
        QDateTime since;
        std::optional<double> minTemperature;
        std::optional<double> maxTemperature;
        std::optional<double> averageTemperature;
        std::optional<double> minVoltage;
        std::optional<double> maxVoltage;
        double maxChargeWatts = 0;
        double maxDrainWatts = 0;
        double hoursOnBattery = 0;
        bool operator==(const Lifetime&) const = default;
    };

    std::vector<BatteryDay> days; // oldest first; the last is the day being filled

    // Folds one reading into the day of `now` in `zone`.
    void record(const BatteryState& reading, const QDateTime& now, const QTimeZone& zone);
    std::optional<Lifetime> lifetime() const;
    // When health is expected to reach 80 %; none without a falling trend over more than 21 days.
    std::optional<QDateTime> healthForecast(const QDateTime& now) const;

    QByteArray encode() const;
    // None when the text isn't a history (missing "days" or a required key of a day).
    static std::optional<BatteryHistory> decode(const QByteArray& text);

    // The file in the app's data folder (created when missing).
    static QString fileURL(const QString& supportFolder);
    // Reads the file. A file that is there but can't be read or decoded is
    // moved aside first (its new path in `setAside`), so the next save
    // can't erase it; the history then starts empty.
    static BatteryHistory load(const QString& supportFolder, const QDateTime& now, QString* setAside = nullptr);
    // Written atomically; a failure leaves the previous file as it was.
    bool save(const QString& supportFolder) const;

    bool operator==(const BatteryHistory&) const = default;
};

} // namespace vantrel
