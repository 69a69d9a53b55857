#include "tools/auto_quit/core/auto_quit_settings.h"

#include "kit/base/clock.h"
#include "platform/core/user_defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QVariant>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel {

using Json = nlohmann::json;

QString newIdentifier() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

namespace {

std::optional<QString> text(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<bool> boolean(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::optional<QDateTime> date(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double seconds = value.get<double>();
    if (!std::isfinite(seconds)) return std::nullopt;
    return fromReferenceSeconds(std::min(seconds, kDistantFutureSeconds));
}

Json dateJson(const QDateTime& d) { return toReferenceSeconds(d); }

std::optional<QString> uuid(const Json& object, const char* key) {
    const auto value = text(object, key);
    if (!value) return std::nullopt;
    const QUuid parsed = QUuid::fromString(*value);
    if (parsed.isNull() || value->size() != 36) return std::nullopt;
    return parsed.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<AppIdentity> decodeApp(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto bundleID = text(object, "bundleID");
    const auto name = text(object, "name");
    if (!bundleID || !name) return std::nullopt;
    return AppIdentity{*bundleID, *name, text(object, "path")};
}

std::optional<AutoQuitRule> decodeRule(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto app = object.find("app");
    if (app == object.end()) return std::nullopt;
    const auto identity = decodeApp(*app);
    if (!identity) return std::nullopt;
    AutoQuitRule rule = AutoQuitRule::forApp(*identity);
    if (auto id = uuid(object, "id")) rule.id = *id;
    const QString action = text(object, "action").value_or(QString());
    rule.action = action == QLatin1String("keepOpen") ? RuleAction::keepOpen
                  : action == QLatin1String("quit")   ? RuleAction::quit
                                                      : RuleAction::hide;
    if (auto it = object.find("idleMinutes"); it != object.end() && it->is_number_integer()) {
        rule.idleMinutes = it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                               ? INT64_MAX
                               : it->get<std::int64_t>();
    }
    rule.idleMinutes = std::max<std::int64_t>(rule.idleMinutes, 1);
    rule.isEnabled = boolean(object, "isEnabled").value_or(true);
    rule.unknownFallback = text(object, "unknownFallback") == QStringLiteral("hide") ? UnknownFallback::hide : UnknownFallback::skip;
    return rule;
}

std::optional<AutoQuitProfile> decodeProfile(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto id = uuid(object, "id");
    const auto name = text(object, "name");
    const auto rules = object.find("rules");
    if (!id || !name || rules == object.end() || !rules->is_array()) return std::nullopt;
    AutoQuitProfile profile{*id, *name, {}};
    // A bad rule is dropped; its neighbours stay.
    for (const Json& entry : *rules)
        if (auto rule = decodeRule(entry)) profile.rules.push_back(*rule);
    return profile;
}

AutoQuitProfile freshProfile() { return {newIdentifier(), QStringLiteral("Default"), {}}; }

Json encodeApp(const AppIdentity& app) {
    Json j{{"bundleID", app.bundleID.toStdString()}, {"name", app.name.toStdString()}};
    if (app.path) j["path"] = app.path->toStdString();
    return j;
}

} // namespace

QString rawValue(RuleAction action) {
    switch (action) {
    case RuleAction::keepOpen: return QStringLiteral("keepOpen");
    case RuleAction::hide: return QStringLiteral("hide");
    case RuleAction::quit: return QStringLiteral("quit");
    }
    return {};
}

QString rawValue(UnknownFallback fallback) {
    return fallback == UnknownFallback::hide ? QStringLiteral("hide") : QStringLiteral("skip");
}

QString rawValue(AfterBreak afterBreak) {
    return afterBreak == AfterBreak::carryOn ? QStringLiteral("carryOn") : QStringLiteral("restart");
}

std::optional<QString> AppIdentity::folderName() const {
    if (!path) return std::nullopt;
    const QString folder = QFileInfo(*path).dir().path();
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

std::optional<AppIdentity> AppIdentity::fromBundle(const QString& bundlePath) {
    // The identifier lives in the bundle's property list; read through the
    // simulated Mac's tree or a real folder alike.
    QFile plist(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (!plist.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString content = QString::fromUtf8(plist.read(1 << 20));
    const int key = content.indexOf(QStringLiteral("<key>CFBundleIdentifier</key>"));
    if (key < 0) return std::nullopt;
    const int open = content.indexOf(QStringLiteral("<string>"), key);
    const int close = content.indexOf(QStringLiteral("</string>"), open);
    if (open < 0 || close < 0) return std::nullopt;
    const QString bundleID = content.mid(open + 8, close - open - 8).trimmed();
    if (bundleID.isEmpty()) return std::nullopt;
    QString name = QFileInfo(bundlePath).fileName();
    if (name.endsWith(QStringLiteral(".app"))) name.chop(4);
    return AppIdentity{bundleID, name, bundlePath};
}

AutoQuitRule AutoQuitRule::forApp(const AppIdentity& app) {
    return {newIdentifier(), app, RuleAction::hide, 15, true, UnknownFallback::skip};
}

AutoQuitSettings AutoQuitSettings::defaults() {
    AutoQuitSettings s;
    s.profiles.push_back(freshProfile());
    s.activeProfileID = s.profiles.front().id;
    return s;
}

AutoQuitSettings AutoQuitSettings::decode(const QByteArray& bytes) {
    const Json root = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return defaults();
    AutoQuitSettings s;
    s.isOn = boolean(root, "isOn").value_or(false);
    if (auto it = root.find("profiles"); it != root.end() && it->is_array()) {
        for (const Json& entry : *it)
            if (auto profile = decodeProfile(entry)) s.profiles.push_back(*profile);
    }
    if (s.profiles.empty()) s.profiles.push_back(freshProfile());
    const auto active = uuid(root, "activeProfileID");
    s.activeProfileID = s.profiles.front().id;
    if (active) {
        for (const auto& p : s.profiles)
            if (p.id == *active) s.activeProfileID = *active;
    }
    if (auto it = root.find("alwaysKeepOpen"); it != root.end() && it->is_array()) {
        for (const Json& entry : *it)
            if (entry.is_string()) s.alwaysKeepOpen.push_back(QString::fromStdString(entry.get<std::string>()));
    }
    if (auto it = root.find("protections"); it != root.end() && it->is_object()) {
        s.protections.playingAudio = boolean(*it, "playingAudio").value_or(true);
        s.protections.usingMicrophone = boolean(*it, "usingMicrophone").value_or(true);
        s.protections.keepingAwake = boolean(*it, "keepingAwake").value_or(true);
        s.protections.unsavedChanges = boolean(*it, "unsavedChanges").value_or(false);
    }
    s.afterBreak = text(root, "afterBreak") == QStringLiteral("carryOn") ? AfterBreak::carryOn : AfterBreak::restart;
    if (auto it = root.find("pausedUntil"); it != root.end()) s.pausedUntil = date(*it);
    if (auto it = root.find("snoozes"); it != root.end() && it->is_object()) {
        for (const auto& [key, value] : it->items())
            if (auto d = date(value)) s.snoozes[QString::fromStdString(key)] = *d;
    }
    return s;
}

QByteArray AutoQuitSettings::encode() const {
    Json profilesJson = Json::array();
    for (const auto& p : profiles) {
        Json rulesJson = Json::array();
        for (const auto& r : p.rules) {
            rulesJson.push_back({{"id", r.id.toStdString()},
                                 {"app", encodeApp(r.app)},
                                 {"action", rawValue(r.action).toStdString()},
                                 {"idleMinutes", r.idleMinutes},
                                 {"isEnabled", r.isEnabled},
                                 {"unknownFallback", rawValue(r.unknownFallback).toStdString()}});
        }
        profilesJson.push_back({{"id", p.id.toStdString()}, {"name", p.name.toStdString()}, {"rules", rulesJson}});
    }
    Json keep = Json::array();
    for (const auto& id : alwaysKeepOpen) keep.push_back(id.toStdString());
    Json snoozesJson = Json::object();
    for (const auto& [id, until] : snoozes) snoozesJson[id.toStdString()] = dateJson(until);
    Json root{{"isOn", isOn},
              {"profiles", profilesJson},
              {"activeProfileID", activeProfileID.toStdString()},
              {"alwaysKeepOpen", keep},
              {"protections",
               {{"playingAudio", protections.playingAudio},
                {"usingMicrophone", protections.usingMicrophone},
                {"keepingAwake", protections.keepingAwake},
                {"unsavedChanges", protections.unsavedChanges}}},
              {"afterBreak", rawValue(afterBreak).toStdString()},
              {"snoozes", snoozesJson}};
    if (pausedUntil) root["pausedUntil"] = dateJson(*pausedUntil);
    try {
        return QByteArray::fromStdString(root.dump());
    } catch (const Json::exception&) {
        return {};
    }
}

AutoQuitSettings AutoQuitSettings::load(const UserDefaults& defaults, std::optional<QByteArray>* unreadable) {
    const QVariant stored = defaults.value(QString::fromLatin1(kKey));
    if (!stored.isValid()) return AutoQuitSettings::defaults();
    const QByteArray bytes = stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
    const Json root = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        if (unreadable) *unreadable = bytes;
        return AutoQuitSettings::defaults();
    }
    return decode(bytes);
}

void AutoQuitSettings::save(UserDefaults& defaults) const {
    const QByteArray bytes = encode();
    if (bytes.isEmpty()) return;
    defaults.setValue(QString::fromLatin1(kKey), bytes);
}

const AutoQuitProfile& AutoQuitSettings::activeProfile() const {
    for (const auto& p : profiles)
        if (p.id == activeProfileID) return p;
    return profiles.front();
}

AutoQuitProfile& AutoQuitSettings::activeProfile() {
    for (auto& p : profiles)
        if (p.id == activeProfileID) return p;
    return profiles.front();
}

std::optional<AutoQuitRule> AutoQuitSettings::rule(const QString& bundleID) const {
    for (const auto& r : activeProfile().rules)
        if (r.app.bundleID == bundleID) return r;
    return std::nullopt;
}

bool AutoQuitSettings::isKeptOpen(const QString& bundleID) const {
    return std::find(alwaysKeepOpen.begin(), alwaysKeepOpen.end(), bundleID) != alwaysKeepOpen.end();
}

double minutesDuration(std::int64_t minutes) {
    // Floating point cannot wrap: a huge limit is a deadline that never comes.
    return std::trunc(double(minutes) * 60.0 * 1000.0) / 1000.0;
}

QDateTime addMinutesSaturating(const QDateTime& date, std::int64_t minutes) {
    const double end = toReferenceSeconds(date) + double(minutes) * 60.0;
    if (!std::isfinite(end) || end >= kDistantFutureSeconds) return distantFuture();
    return fromReferenceSeconds(end);
}

QString durationText(std::int64_t minutes) {
    if (minutes <= 0) return QStringLiteral("0m");
    const std::int64_t hours = minutes / 60;
    const std::int64_t rest = minutes % 60;
    if (hours == 0) return QStringLiteral("%1m").arg(rest);
    if (rest == 0) return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

} // namespace vantrel
