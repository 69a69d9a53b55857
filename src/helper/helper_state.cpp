#include "helper/helper_state.h"

#include "helper/root_directory.h"

#include <QRegularExpression>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace vantrel {

using Json = nlohmann::json;

QString settingName(PmsetSetting s) {
    switch (s) {
    case PmsetSetting::lowPowerOnBattery: return QStringLiteral("b.lowpowermode");
    case PmsetSetting::lowPowerOnCharger: return QStringLiteral("c.lowpowermode");
    case PmsetSetting::highPowerOnCharger: return QStringLiteral("c.powermode");
    }
    return {};
}

std::optional<PmsetSetting> settingFromName(const QString& name) {
    for (PmsetSetting s : kPmsetSettings)
        if (settingName(s) == name) return s;
    return std::nullopt;
}

namespace pmset {
namespace {
std::optional<std::int64_t> integer(const QString& word) {
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (!digits.match(word).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong v = word.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}
QStringList words(const QString& line) {
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    return line.split(blanks, Qt::SkipEmptyParts);
}
} // namespace

std::map<QString, std::map<QString, std::int64_t>> parseCustom(const QString& text) {
    std::map<QString, std::map<QString, std::int64_t>> out;
    std::optional<QString> section;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(' ') && !line.startsWith('\t') && line.endsWith(':')) {
            section = line.chopped(1).trimmed();
            continue;
        }
        if (!section) continue;
        QStringList w = words(line);
        if (w.size() < 2) continue;
        const auto value = integer(w.takeLast());
        if (!value) continue;
        out[*section][w.join(' ')] = *value;
    }
    return out;
}

PowerSettings values(const std::map<QString, std::map<QString, std::int64_t>>& parsed) {
    PowerSettings out;
    for (PmsetSetting s : kPmsetSettings) {
        const QString name = settingName(s);
        const auto section = parsed.find(name.startsWith("b.") ? QStringLiteral("Battery Power") : QStringLiteral("AC Power"));
        if (section == parsed.end()) continue;
        const auto key = section->second.find(name.mid(2));
        if (key != section->second.end()) out[s] = key->second;
    }
    return out;
}

std::optional<bool> sleepDisabled(const QString& report) {
    for (const QString& line : report.split('\n', Qt::SkipEmptyParts)) {
        const QStringList w = words(line);
        if (w.size() < 2 || w[0] != QLatin1String("SleepDisabled")) continue;
        if (const auto v = integer(w[1])) return *v != 0;
    }
    return std::nullopt;
}
} // namespace pmset

void PowerLedger::noteOriginal(PmsetSetting s, std::int64_t current) {
    if (!entries.contains(s)) entries[s] = Entry{current, current, false};
}
void PowerLedger::noteApplied(PmsetSetting s, std::int64_t value) {
    const auto it = entries.find(s);
    if (it == entries.end()) return;
    it->second.applied = value;
    it->second.suspended = false;
}
PowerLedger::Changes PowerLedger::restorations(const PowerSettings& current) const {
    Changes out;
    for (const auto& [s, e] : entries) {
        const auto now = current.find(s);
        if (!e.suspended && now != current.end() && now->second == e.applied && e.original != e.applied)
            out.emplace_back(s, e.original);
    }
    return out; // std::map order is the names' order
}
PowerLedger::Changes PowerLedger::suspend(const PowerSettings& current) {
    const Changes out = restorations(current);
    for (const auto& [s, v] : out) entries[s].suspended = true;
    return out;
}
PowerLedger::Changes PowerLedger::resume(const PowerSettings& current) {
    Changes out;
    for (auto& [s, e] : entries) {
        if (!e.suspended) continue;
        const auto now = current.find(s);
        if (now != current.end() && now->second == e.original) out.emplace_back(s, e.applied);
        e.suspended = false;
    }
    return out;
}

Json PowerLedger::toJson() const {
    Json map = Json::object();
    for (const auto& [s, e] : entries)
        map[settingName(s).toStdString()] = Json{{"original", e.original}, {"applied", e.applied}, {"suspended", e.suspended}};
    return Json{{"entries", std::move(map)}};
}

std::optional<PowerLedger> PowerLedger::fromJson(const Json& value) {
    if (!value.is_object() || !value.contains("entries") || !value["entries"].is_object()) return std::nullopt;
    PowerLedger ledger;
    for (const auto& [name, e] : value["entries"].items()) {
        const auto s = settingFromName(QString::fromStdString(name));
        if (!s || !e.is_object()) return std::nullopt;
        const auto o = e.find("original"), a = e.find("applied");
        if (o == e.end() || a == e.end() || !o->is_number_integer() || !a->is_number_integer()) return std::nullopt;
        const auto sus = e.find("suspended");
        ledger.entries[*s] = Entry{o->get<std::int64_t>(), a->get<std::int64_t>(), sus != e.end() && sus->is_boolean() && sus->get<bool>()};
    }
    return ledger;
}

QByteArray HelperState::encode() const {
    Json j{{"schema", schema},           {"config", config.toJson()}, {"configured", configured},
           {"lastCalibrationRequest", lastCalibrationRequest},       {"lidAwake", lidAwake},
           {"power", power.toJson()},    {"policy", policy.toJson()}, {"sailing", sailing}};
    if (ownerUID) j["ownerUID"] = *ownerUID;
    if (calibration) j["calibration"] = rawValue(*calibration).toStdString();
    if (lastCalibration) j["lastCalibration"] = *lastCalibration;
    return QByteArray::fromStdString(j.dump());
}

HelperState::Loaded HelperState::decode(const QByteArray& bytes) {
    const Json j = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return {LoadKind::unusable, {}};
    HelperState s;
    auto get = [&j](const char* key) -> const Json* {
        const auto it = j.find(key);
        return it == j.end() || it->is_null() ? nullptr : &*it;
    };
    auto boolOr = [&](const char* key, bool fallback) {
        const Json* v = get(key);
        return v && v->is_boolean() ? v->get<bool>() : fallback;
    };
    const Json* schema = get("schema");
    s.schema = schema && schema->is_number_integer() ? schema->get<std::int64_t>() : 1;
    const Json* config = get("config");
    if (const auto c = config ? ChargeConfig::fromJson(*config) : std::nullopt) {
        s.config = *c;
        s.configured = boolOr("configured", true);
    }
    if (const Json* v = get("ownerUID"); v && v->is_number_integer()) {
        const bool fits = v->is_number_unsigned() ? v->get<std::uint64_t>() <= UINT32_MAX : false;
        if (fits) s.ownerUID = std::uint32_t(v->get<std::uint64_t>());
    }
    if (const Json* v = get("calibration"); v && v->is_string())
        s.calibration = calibrationStepFromRaw(QString::fromStdString(v->get<std::string>()));
    if (const Json* v = get("lastCalibration"); v && v->is_number()) s.lastCalibration = v->get<double>();
    if (const Json* v = get("lastCalibrationRequest"); v && v->is_number_integer() && !(v->is_number_unsigned() && v->get<std::uint64_t>() > INT64_MAX))
        s.lastCalibrationRequest = v->get<std::int64_t>();
    s.lidAwake = boolOr("lidAwake", false);
    if (const Json* v = get("power"))
        if (auto p = PowerLedger::fromJson(*v)) s.power = *p;
    if (const Json* v = get("policy"))
        if (auto p = AutomationPolicy::fromJson(*v)) s.policy = *p;
    s.sailing = boolOr("sailing", false);
    if (!s.config.isValid()) {
        s.config = ChargeConfig{};
        s.configured = false;
        s.calibration.reset();
    }
    if (s.lastCalibrationRequest < 0 || s.lastCalibrationRequest > 1000000) s.lastCalibrationRequest = 0;
    if (!s.policy.isWithinCeilings()) s.policy = AutomationPolicy{};
    return {LoadKind::state, s};
}

HelperState::Loaded HelperState::load(const RootDirectory& folder) {
    if (!folder.contains("state.json")) return {LoadKind::none, {}};
    const auto bytes = folder.read("state.json", 65536);
    if (!bytes) return {LoadKind::unusable, {}};
    return decode(*bytes);
}

namespace versionfloor {
std::int64_t load(const RootDirectory& folder) {
    const auto bytes = folder.read("version-floor.json", 1024);
    if (!bytes) return 0;
    const Json j = Json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
    if (!j.is_object() || !j.contains("highestBuild") || !j["highestBuild"].is_number_integer()) return 0;
    if (j["highestBuild"].is_number_unsigned() && j["highestBuild"].get<std::uint64_t>() > INT64_MAX) return 0;
    return std::max<std::int64_t>(0, j["highestBuild"].get<std::int64_t>());
}
bool record(std::int64_t build, RootDirectory& folder) {
    return folder.write("version-floor.json", QByteArray::fromStdString(Json{{"highestBuild", build}}.dump()), 0600);
}
} // namespace versionfloor

} // namespace vantrel
