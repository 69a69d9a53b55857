#include "tools/keep_awake/engine/keep_awake_settings.h"

#include "kit/base/json.h"
#include "platform/core/user_defaults.h"
#include "tools/keep_awake/keep_awake.h"

#include <algorithm>

namespace vantrel {

using json::Json;

const std::array<std::optional<int>, 6> KeepAwakeSettings::durationChoices = {15, 30, 60, 120, 300, std::nullopt};

QString rawValue(AIFinishAction action) {
    return action == AIFinishAction::sleep ? QStringLiteral("sleep") : QStringLiteral("sleepAsUsual");
}

namespace {

template <class Range>
bool among(const Range& range, int value) {
    return std::find(range.begin(), range.end(), value) != range.end();
}

} // namespace

std::optional<KeepAwakeSettings> KeepAwakeSettings::decode(const QByteArray& bytes) {
    const std::optional<Json> parsed = json::parse(bytes);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const Json& o = *parsed;
    KeepAwakeSettings s;
    json::read(o, "keepsScreenOn", s.keepsScreenOn);
    json::read(o, "stopsOnLowBattery", s.stopsOnLowBattery);
    int minutes = 0;
    if (json::read(o, "defaultMinutes", minutes) && o["defaultMinutes"].is_number_integer() &&
        among(std::array{15, 30, 60, 120, 300}, minutes))
        s.defaultMinutes = minutes;
    int percent = 0;
    if (json::read(o, "lowBatteryPercent", percent) && o["lowBatteryPercent"].is_number_integer() &&
        among(lowBatteryChoices, percent))
        s.lowBatteryPercent = percent;
    json::read(o, "stopsWhenUnplugged", s.stopsWhenUnplugged);
    json::read(o, "keepsRunningWithLidClosed", s.keepsRunningWithLidClosed);
    json::read(o, "stopsWhenLidOpens", s.stopsWhenLidOpens);
    json::read(o, "tellsWhenAgentsNeedYou", s.tellsWhenAgentsNeedYou);
    // Text entries are kept and anything else dropped, so one bad entry
    // doesn't cost the user every app rule at the next save.
    if (auto apps = o.find("whileAppsOpen"); apps != o.end() && apps->is_array())
        for (const Json& entry : *apps)
            if (entry.is_string()) s.whileAppsOpen << QString::fromStdString(entry.get<std::string>());
    KeyCombo combo;
    if (json::read(o, "shortcut", combo)) s.shortcut = combo;
    QString action;
    if (json::read(o, "aiFinishAction", action) && action == QLatin1String("sleepAsUsual"))
        s.aiFinishAction = AIFinishAction::sleepAsUsual;
    int quiet = 0;
    if (json::read(o, "aiQuietMinutes", quiet) && o["aiQuietMinutes"].is_number_integer() && among(quietChoices, quiet))
        s.aiQuietMinutes = quiet;
    return s;
}

QByteArray KeepAwakeSettings::encode() const {
    Json o = Json::object();
    o["keepsScreenOn"] = keepsScreenOn;
    if (defaultMinutes) o["defaultMinutes"] = *defaultMinutes;
    o["stopsOnLowBattery"] = stopsOnLowBattery;
    o["lowBatteryPercent"] = lowBatteryPercent;
    o["stopsWhenUnplugged"] = stopsWhenUnplugged;
    Json apps = Json::array();
    for (const QString& app : whileAppsOpen) apps.push_back(app.toStdString());
    o["whileAppsOpen"] = std::move(apps);
    if (shortcut) o["shortcut"] = *shortcut;
    o["aiFinishAction"] = rawValue(aiFinishAction).toStdString();
    o["aiQuietMinutes"] = aiQuietMinutes;
    o["keepsRunningWithLidClosed"] = keepsRunningWithLidClosed;
    o["stopsWhenLidOpens"] = stopsWhenLidOpens;
    o["tellsWhenAgentsNeedYou"] = tellsWhenAgentsNeedYou;
    return json::dump(o);
}

KeepAwakeSettings KeepAwakeSettings::load(const UserDefaults* defaults) {
    if (!defaults) return {};
    const QVariant stored = defaults->value(QString::fromLatin1(kKey));
    QByteArray bytes = stored.toByteArray();
    if (stored.typeId() == QMetaType::QString) bytes = stored.toString().toUtf8();
    return decode(bytes).value_or(KeepAwakeSettings{});
}

void KeepAwakeSettings::save(UserDefaults* defaults) const {
    const QByteArray bytes = encode();
    if (defaults && !bytes.isEmpty()) defaults->setValue(QString::fromLatin1(kKey), bytes);
}

QString KeepAwakeSettings::durationTitle(std::optional<int> minutes) { return keepAwakeDurationTitle(minutes); }

QString KeepAwakeSettings::durationPhrase(std::optional<int> minutes) {
    if (!minutes) return QStringLiteral("Until you turn it off");
    const int m = *minutes;
    if (m == 1) return QStringLiteral("1 minute");
    if (m >= 60 && m < 120) return QStringLiteral("1 hour");
    if (m >= 120) return QString::number(m / 60) + QStringLiteral(" hours");
    return QString::number(m) + QStringLiteral(" minutes");
}

} // namespace vantrel
