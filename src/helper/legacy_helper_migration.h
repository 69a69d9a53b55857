#pragma once

#include "shared/charge/charge_model.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>

namespace vantrel {

class PowerSettingsTool;

// Takes over from the older charging helper: stops its job, removes its job
// file once it's gone, turns sleep back on if it had turned it off, and
// carries its charging settings over.
class LegacyHelperMigration {
public:
    struct Carried {
        ChargeConfig config;
        std::optional<CalibrationStep> calibration;
        std::optional<double> lastCalibration;
        std::int64_t lastCalibrationRequest = 0;
        bool operator==(const Carried&) const = default;
    };
    struct Outcome {
        bool legacyStillRunning = false;
        std::optional<Carried> carried;
    };
    using Launchctl = std::function<int(const QStringList& arguments)>;
    using Logger = std::function<void(const QString& line)>;

    LegacyHelperMigration(QString base, Launchctl launchctl, PowerSettingsTool& pmset, Logger log, std::set<std::uint32_t> owners);

    static QString label();
    bool isLegacyJob(const std::optional<QByteArray>& plistBytes) const;
    static std::optional<Carried> carried(const QByteArray& bytes);
    Outcome run();

private:
    QString m_base;
    Launchctl m_launchctl;
    PowerSettingsTool& m_pmset;
    Logger m_log;
    std::set<std::uint32_t> m_owners;
};

} // namespace vantrel
