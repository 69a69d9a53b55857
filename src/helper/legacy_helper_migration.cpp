#include "helper/legacy_helper_migration.h"

#include "helper/root_directory.h"
#include "platform/charge/charge_system.h"
#include "platform/core/property_list.h"

#include <QVariantMap>
#include <nlohmann/json.hpp>

namespace vantrel {

using Json = nlohmann::json;

LegacyHelperMigration::LegacyHelperMigration(QString base, Launchctl launchctl, PowerSettingsTool& pmset, Logger log,
                                             std::set<std::uint32_t> owners)
    : m_base(std::move(base)), m_launchctl(std::move(launchctl)), m_pmset(pmset), m_log(std::move(log)), m_owners(std::move(owners)) {}

QString LegacyHelperMigration::label() { return chargeBundleIdentifier() + QStringLiteral(".batteryhelper"); }

bool LegacyHelperMigration::isLegacyJob(const std::optional<QByteArray>& bytes) const {
    if (!bytes) return false;
    const auto parsed = plist::parse(*bytes);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap job = parsed->toMap();
    if (job.value("Label").typeId() != QMetaType::QString || job.value("Label").toString() != label()) return false;
    const QVariant args = job.value("ProgramArguments");
    if (args.typeId() != QMetaType::QVariantList) return false;
    const QVariantList list = args.toList();
    if (list.size() != 2) return false;
    for (const QVariant& a : list)
        if (a.typeId() != QMetaType::QString) return false;
    if (list[1].toString() != QLatin1String("--battery-helper") || !list[0].toString().endsWith(QLatin1String("/Contents/MacOS/Vantrel")))
        return false;
    const QVariant mach = job.value("MachServices");
    return mach.typeId() == QMetaType::QVariantMap && mach.toMap().keys() == QStringList{label()};
}

std::optional<LegacyHelperMigration::Carried> LegacyHelperMigration::carried(const QByteArray& bytes) {
    const Json j = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("config")) return std::nullopt;
    Carried c;
    const auto config = ChargeConfig::fromJson(j["config"]);
    if (!config || !config->isValid()) return std::nullopt;
    c.config = *config;
    if (const auto it = j.find("calibration"); it != j.end() && !it->is_null()) {
        if (!it->is_string()) return std::nullopt;
        c.calibration = calibrationStepFromRaw(QString::fromStdString(it->get<std::string>()));
        if (!c.calibration) return std::nullopt;
    }
    if (const auto it = j.find("lastCalibration"); it != j.end() && !it->is_null()) {
        if (!it->is_number()) return std::nullopt;
        c.lastCalibration = it->get<double>();
    }
    const auto request = j.find("lastCalibrationRequest");
    if (request == j.end() || !request->is_number_integer()) return std::nullopt;
    if (request->is_number_unsigned() && request->get<std::uint64_t>() > 1000000) return std::nullopt;
    c.lastCalibrationRequest = request->get<std::int64_t>();
    if (c.lastCalibrationRequest < 0 || c.lastCalibrationRequest > 1000000) return std::nullopt;
    return c;
}

LegacyHelperMigration::Outcome LegacyHelperMigration::run() {
    const QString target = QStringLiteral("system/") + label();
    if (m_launchctl({"print", target}) == 0) {
        const int status = m_launchctl({"bootout", target});
        if (status != 0) m_log(QStringLiteral("launchctl bootout of the old helper returned %1.").arg(status));
    }
    const bool loaded = m_launchctl({"print", target}) == 0;
    if (loaded) m_log(QStringLiteral("The old charging helper is still loaded; the new one waits before controlling charging."));
    const RootDirectory::Trust trust{m_owners, false};
    const QString plistName = label() + QStringLiteral(".plist");
    auto daemons = RootDirectory::open(m_base, {"Library", "LaunchDaemons"}, {}, trust);
    if (auto* dir = std::get_if<std::unique_ptr<RootDirectory>>(&daemons); dir && (*dir)->contains(plistName)) {
        if (isLegacyJob((*dir)->read(plistName, 16384))) {
            if (loaded) return {true, std::nullopt};
            (*dir)->remove(plistName);
        } else {
            m_log(QStringLiteral("Left an unexpected %1 alone.").arg(plistName));
        }
    }
    if (loaded) return {true, std::nullopt};
    auto data = RootDirectory::open(m_base, {"Library", "Application Support", "Vantrel"}, {}, trust);
    auto* dir = std::get_if<std::unique_ptr<RootDirectory>>(&data);
    if (!dir) return {false, std::nullopt};
    RootDirectory& folder = **dir;
    if (folder.contains("lid-awake") && m_pmset.run({"-a", "disablesleep", "0"})) folder.remove("lid-awake");
    Outcome out;
    if (folder.contains("battery-helper.json")) {
        if (const auto bytes = folder.read("battery-helper.json", 65536)) out.carried = carried(*bytes);
        folder.remove("battery-helper.json");
    }
    return out;
}

} // namespace vantrel
