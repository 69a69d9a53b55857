#include "tools/app_hotkeys/core/app_binding.h"

#include "kit/base/json.h"
#include "platform/apps/app_bundles.h"
#include "platform/core/user_defaults.h"
#include "tools/app_hotkeys/core/app_bookmark.h"

#include <QFileInfo>

namespace vantrel {

using json::Json;

QString rawValue(HotkeyBehavior behavior) {
    switch (behavior) {
    case HotkeyBehavior::openOrFocus: return QStringLiteral("openOrFocus");
    case HotkeyBehavior::toggleHide: return QStringLiteral("toggleHide");
    case HotkeyBehavior::returnToPrevious: return QStringLiteral("returnToPrevious");
    }
    return {};
}

std::optional<HotkeyBehavior> hotkeyBehaviorFromRaw(const QString& raw) {
    for (HotkeyBehavior b : allHotkeyBehaviors())
        if (rawValue(b) == raw) return b;
    return std::nullopt;
}

std::vector<HotkeyBehavior> allHotkeyBehaviors() {
    return {HotkeyBehavior::openOrFocus, HotkeyBehavior::toggleHide, HotkeyBehavior::returnToPrevious};
}

bool HotkeyScope::admits(const std::optional<QString>& front) const {
    switch (kind) {
    case Kind::everywhere: return true;
    case Kind::onlyIn: return front && bundleIDs.contains(*front);
    case Kind::exceptIn: return !(front && bundleIDs.contains(*front));
    }
    return true;
}

bool HotkeyScope::overlaps(const HotkeyScope& other) const {
    if (kind == Kind::everywhere || other.kind == Kind::everywhere) return true;
    if (kind == Kind::exceptIn && other.kind == Kind::exceptIn) return true;
    if (kind == Kind::onlyIn && other.kind == Kind::onlyIn) {
        for (const QString& id : bundleIDs)
            if (other.bundleIDs.contains(id)) return true;
        return false;
    }
    const HotkeyScope& only = kind == Kind::onlyIn ? *this : other;
    const HotkeyScope& except = kind == Kind::onlyIn ? other : *this;
    for (const QString& id : only.bundleIDs)
        if (!except.bundleIDs.contains(id)) return true;
    return false;
}

QString appDisplayName(const QString& path) {
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".app"))) name.chop(4);
    return name;
}

std::optional<AppTarget> AppTarget::fromAppPath(const QString& path) {
    const QString standard = standardizedPath(path);
    const auto info = readAppBundle(standard);
    if (!info) return std::nullopt;
    AppTarget t;
    t.bundleID = info->bundleIdentifier;
    t.path = standard;
    t.name = appDisplayName(standard);
    t.bookmark = AppBookmark::create(standard);
    return t;
}

// ---- JSON

namespace {

Json encodeScope(const HotkeyScope& scope) {
    Json list = Json::array();
    for (const QString& id : scope.bundleIDs) list.push_back(id.toStdString());
    switch (scope.kind) {
    case HotkeyScope::Kind::everywhere: return Json{{"everywhere", Json::object()}};
    case HotkeyScope::Kind::onlyIn: return Json{{"onlyIn", Json{{"_0", list}}}};
    case HotkeyScope::Kind::exceptIn: return Json{{"exceptIn", Json{{"_0", list}}}};
    }
    return Json::object();
}

// None when the scope object is unreadable (no or several case keys, a bad list).
std::optional<HotkeyScope> decodeScope(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    int keys = 0;
    for (const char* key : {"everywhere", "onlyIn", "exceptIn"}) keys += j.contains(key) ? 1 : 0;
    if (keys != 1) return std::nullopt;
    if (j.contains("everywhere")) return j["everywhere"].is_object() ? std::optional(HotkeyScope::everywhere()) : std::nullopt;
    const bool only = j.contains("onlyIn");
    const Json& payload = j[only ? "onlyIn" : "exceptIn"];
    if (!payload.is_object()) return std::nullopt;
    const auto list = payload.find("_0");
    if (list == payload.end() || !list->is_array()) return std::nullopt;
    QStringList ids;
    for (const Json& id : *list) {
        if (!id.is_string()) return std::nullopt;
        ids << QString::fromStdString(id.get<std::string>());
    }
    return only ? HotkeyScope::onlyIn(ids) : HotkeyScope::exceptIn(ids);
}

std::optional<AppTarget> decodeTarget(const Json& j) {
    AppTarget t;
    if (!j.is_object() || !json::read(j, "bundleID", t.bundleID) || !json::read(j, "path", t.path) ||
        !json::read(j, "name", t.name))
        return std::nullopt;
    // A bookmark that is not Base64 is dropped alone: path and identifier
    // still find the app, and the binding survives the next save.
    QString text;
    if (json::read(j, "bookmark", text)) {
        auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) t.bookmark = *decoded;
    }
    return t;
}

std::optional<AppBinding> decodeBinding(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    AppBinding b;
    if (!json::read(j, "id", b.id)) return std::nullopt;
    const auto target = j.find("target");
    if (target == j.end()) return std::nullopt;
    auto t = decodeTarget(*target);
    if (!t) return std::nullopt;
    b.target = *t;
    if (!json::read(j, "shortcut", b.shortcut)) return std::nullopt;
    QString behavior;
    if (json::read(j, "behavior", behavior)) b.behavior = hotkeyBehaviorFromRaw(behavior).value_or(HotkeyBehavior::openOrFocus);
    json::read(j, "opensWindowIfNeeded", b.opensWindowIfNeeded);
    if (const auto scope = j.find("scope"); scope != j.end()) b.scope = decodeScope(*scope).value_or(HotkeyScope::everywhere());
    json::read(j, "isEnabled", b.isEnabled);
    return b;
}

Json encodeBinding(const AppBinding& b) {
    Json target{{"bundleID", b.target.bundleID.toStdString()},
                {"path", b.target.path.toStdString()},
                {"name", b.target.name.toStdString()}};
    if (b.target.bookmark) target["bookmark"] = b.target.bookmark->toBase64().toStdString();
    Json j;
    j["id"] = b.id;
    j["target"] = target;
    j["shortcut"] = b.shortcut;
    j["behavior"] = rawValue(b.behavior).toStdString();
    j["opensWindowIfNeeded"] = b.opensWindowIfNeeded;
    j["scope"] = encodeScope(b.scope);
    j["isEnabled"] = b.isEnabled;
    return j;
}

} // namespace

QByteArray AppHotkeysSettings::encode() const {
    Json bindingsJson = Json::array();
    for (const AppBinding& b : bindings) bindingsJson.push_back(encodeBinding(b));
    const Json root{{"isPaused", isPaused}, {"bindings", bindingsJson}};
    try {
        return QByteArray::fromStdString(root.dump());
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

std::optional<AppHotkeysSettings> AppHotkeysSettings::decode(const QByteArray& bytes) {
    const Json root = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    AppHotkeysSettings s;
    json::read(root, "isPaused", s.isPaused);
    if (const auto list = root.find("bindings"); list != root.end() && list->is_array())
        for (const Json& element : *list)
            if (auto b = decodeBinding(element)) s.bindings.push_back(std::move(*b));
    return s;
}

AppHotkeysSettings AppHotkeysSettings::load(const UserDefaults& defaults, std::optional<QByteArray>* unreadable) {
    const QVariant stored = defaults.value(QString::fromLatin1(kKey));
    if (!stored.isValid()) return {};
    const QByteArray bytes = stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
    auto decoded = decode(bytes);
    if (!decoded) {
        if (unreadable) *unreadable = bytes;
        return {};
    }
    return *decoded;
}

void AppHotkeysSettings::save(UserDefaults& defaults) const {
    const QByteArray bytes = encode();
    if (bytes.isEmpty()) return;
    defaults.setValue(QString::fromLatin1(kKey), bytes);
}

} // namespace vantrel
