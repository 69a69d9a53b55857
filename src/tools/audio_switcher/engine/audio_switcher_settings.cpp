#include "tools/audio_switcher/engine/audio_switcher_settings.h"

#include "platform/core/user_defaults.h"
#include "tools/audio_switcher/engine/json_fields.h"
#include "tools/audio_switcher/engine/route_types.h"

#include <algorithm>

namespace vantrel {

QString effectsModeName(EffectsMode m) {
    return m == EffectsMode::manual ? QStringLiteral("manual") : QStringLiteral("followOutput");
}

QString FavoriteDevice::id() const { return audioRouteName(route) + QLatin1Char(':') + device.uid; }

nlohmann::json toJson(const FavoriteDevice& f) {
    nlohmann::json j{{"device", toJson(f.device)}, {"route", jsonf::str(audioRouteName(f.route))}};
    if (f.shortcut) j["shortcut"] = *f.shortcut;
    return j;
}

std::optional<FavoriteDevice> favoriteDeviceFromJson(const nlohmann::json& o) {
    auto* d = jsonf::field(o, "device");
    if (!d) return std::nullopt;
    auto device = savedDeviceFromJson(*d);
    if (!device) return std::nullopt;
    FavoriteDevice f{*device, AudioRoute::output, jsonf::keyCombo(o, "shortcut")};
    if (auto r = jsonf::text(o, "route")) f.route = audioRouteFromName(r->toStdString()).value_or(AudioRoute::output);
    return f;
}

namespace {

template <class T>
nlohmann::json jsonArray(const std::vector<T>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& item : items) list.push_back(toJson(item));
    return list;
}

nlohmann::json appsJson(const std::map<QString, AppAudioSettings>& apps) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, a] : apps) object[jsonf::str(key)] = toJson(a);
    return object;
}

// `"key":` as the JSON writer escapes it.
QByteArray keyText(const std::string& key) { return json::dump(nlohmann::json(key)) + ':'; }

// One stored top-level field: its key, whether two settings agree on it, and
// its JSON (nothing when it is left out).
struct SettingsField {
    std::string key;
    QByteArray keyText; // `"key":`
    bool (*equal)(const AudioSwitcherSettings&, const AudioSwitcherSettings&);
    std::optional<nlohmann::json> (*value)(const AudioSwitcherSettings&);
};

#define VANTREL_SETTINGS_FIELD(name, expr)                                                                    \
    SettingsField {                                                                                           \
        #name, {}, [](const AudioSwitcherSettings& a, const AudioSwitcherSettings& b) { return a.name == b.name; }, \
            [](const AudioSwitcherSettings& s) -> std::optional<nlohmann::json> { expr }                      \
    }

// Sorted by key, the order the JSON object writes them in.
const std::vector<SettingsField>& settingsFields() {
    static const std::vector<SettingsField> fields = [] {
        std::vector<SettingsField> f{
            VANTREL_SETTINGS_FIELD(isOn, return s.isOn;),
            VANTREL_SETTINGS_FIELD(showsMenuBarItem, return s.showsMenuBarItem;),
            VANTREL_SETTINGS_FIELD(menuBarShowsName, return s.menuBarShowsName;),
            VANTREL_SETTINGS_FIELD(effectsMode, return jsonf::str(effectsModeName(s.effectsMode));),
            VANTREL_SETTINGS_FIELD(favorites, return jsonArray(s.favorites);),
            VANTREL_SETTINGS_FIELD(presets, return jsonArray(s.presets);),
            VANTREL_SETTINGS_FIELD(openShortcut, if (!s.openShortcut) return std::nullopt; return nlohmann::json(*s.openShortcut);),
            VANTREL_SETTINGS_FIELD(openShortcutCleared, return s.openShortcutCleared;),
            VANTREL_SETTINGS_FIELD(previousOutputShortcut, if (!s.previousOutputShortcut) return std::nullopt;
                                   return nlohmann::json(*s.previousOutputShortcut);),
            VANTREL_SETTINGS_FIELD(previousOutput, if (!s.previousOutput) return std::nullopt; return toJson(*s.previousOutput);),
            VANTREL_SETTINGS_FIELD(showsShortcutNotes, return s.showsShortcutNotes;),
            VANTREL_SETTINGS_FIELD(muteAllShortcut, if (!s.muteAllShortcut) return std::nullopt; return nlohmann::json(*s.muteAllShortcut);),
            VANTREL_SETTINGS_FIELD(muteAllShortcutCleared, return s.muteAllShortcutCleared;),
            VANTREL_SETTINGS_FIELD(mutesNewMicrophones, return s.mutesNewMicrophones;),
            VANTREL_SETTINGS_FIELD(micMute, if (!s.micMute) return std::nullopt; return toJson(*s.micMute);),
            VANTREL_SETTINGS_FIELD(micRestoresWaiting, return jsonArray(s.micRestoresWaiting);),
            VANTREL_SETTINGS_FIELD(apps, return appsJson(s.apps);),
            VANTREL_SETTINGS_FIELD(appOptions, return toJson(s.appOptions);),
            VANTREL_SETTINGS_FIELD(devices, return toJson(s.devices);),
        };
        std::sort(f.begin(), f.end(), [](const SettingsField& a, const SettingsField& b) { return a.key < b.key; });
        for (auto& field : f) field.keyText = keyText(field.key);
        return f;
    }();
    return fields;
}

#undef VANTREL_SETTINGS_FIELD


} // namespace

nlohmann::json toJson(const AudioSwitcherSettings& s) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& field : settingsFields())
        if (auto v = field.value(s)) j[field.key] = std::move(*v);
    return j;
}

struct AudioSwitcherSettingsEncoder::Cache {
    struct App {
        AppAudioSettings settings;
        QByteArray key; // `"id":`
        QByteArray text;
    };
    AudioSwitcherSettings last;
    std::vector<std::optional<QByteArray>> fields; // one per settingsFields() entry
    std::map<std::string, App> apps;
    qsizetype appsSize = 0;
    qsizetype size = 0;
};

AudioSwitcherSettingsEncoder::AudioSwitcherSettingsEncoder() = default;
AudioSwitcherSettingsEncoder::~AudioSwitcherSettingsEncoder() = default;

QByteArray AudioSwitcherSettingsEncoder::encode(const AudioSwitcherSettings& s) {
    const auto& fields = settingsFields();
    auto next = std::make_unique<Cache>();
    next->fields.resize(fields.size());
    try {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const SettingsField& field = fields[i];
            if (m_cache && field.equal(m_cache->last, s)) {
                next->fields[i] = m_cache->fields[i];
                continue;
            }
            if (field.key != "apps") {
                if (auto v = field.value(s)) next->fields[i] = json::dump(*v);
                continue;
            }
            // Keys as the JSON object holds them: UTF-8 order, a later id
            // wins when two ids write the same text.
            std::map<std::string, const AppAudioSettings*> ordered;
            for (const auto& [key, app] : s.apps) ordered[jsonf::str(key)] = &app;
            QByteArray text = "{";
            if (m_cache) text.reserve(m_cache->appsSize);
            for (const auto& [key, app] : ordered) {
                Cache::App entry{*app, {}, {}};
                if (m_cache)
                    if (auto it = m_cache->apps.find(key); it != m_cache->apps.end()) {
                        entry.key = it->second.key;
                        if (it->second.settings == *app) entry.text = it->second.text;
                    }
                if (entry.key.isEmpty()) entry.key = keyText(key);
                if (entry.text.isEmpty()) entry.text = json::dump(toJson(*app));
                if (text.size() > 1) text += ',';
                text += entry.key;
                text += entry.text;
                next->apps.emplace(key, std::move(entry));
            }
            text += '}';
            next->appsSize = text.size();
            next->fields[i] = std::move(text);
        }
    } catch (const nlohmann::json::exception&) {
        m_cache.reset();
        return {};
    }
    QByteArray out = "{";
    if (m_cache) out.reserve(m_cache->size);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!next->fields[i]) continue;
        if (out.size() > 1) out += ',';
        out += fields[i].keyText;
        out += *next->fields[i];
    }
    out += '}';
    next->size = out.size();
    next->last = s;
    m_cache = std::move(next);
    return out;
}

std::optional<AudioSwitcherSettings> audioSwitcherSettingsFromJson(const nlohmann::json& o, const QDateTime& now) {
    if (!o.is_object()) return std::nullopt;
    AudioSwitcherSettings s;
    s.isOn = jsonf::boolean(o, "isOn").value_or(true);
    s.showsMenuBarItem = jsonf::boolean(o, "showsMenuBarItem").value_or(true);
    s.menuBarShowsName = jsonf::boolean(o, "menuBarShowsName").value_or(false);
    s.effectsMode = jsonf::text(o, "effectsMode") == QStringLiteral("manual") ? EffectsMode::manual : EffectsMode::followOutput;
    if (auto* v = jsonf::field(o, "favorites"); v && v->is_array())
        for (const auto& e : *v)
            if (auto f = favoriteDeviceFromJson(e)) s.favorites.push_back(*f);
    if (auto* v = jsonf::field(o, "presets"); v && v->is_array())
        for (const auto& e : *v)
            if (auto p = audioPresetFromJson(e)) s.presets.push_back(*p);
    s.openShortcutCleared = jsonf::boolean(o, "openShortcutCleared").value_or(false);
    s.openShortcut = jsonf::keyCombo(o, "openShortcut");
    if (!s.openShortcut && !s.openShortcutCleared) s.openShortcut = AudioSwitcherSettings::defaultOpenShortcut();
    s.previousOutputShortcut = jsonf::keyCombo(o, "previousOutputShortcut");
    if (auto* v = jsonf::field(o, "previousOutput")) s.previousOutput = savedDeviceFromJson(*v);
    s.showsShortcutNotes = jsonf::boolean(o, "showsShortcutNotes").value_or(true);
    s.muteAllShortcutCleared = jsonf::boolean(o, "muteAllShortcutCleared").value_or(false);
    s.muteAllShortcut = jsonf::keyCombo(o, "muteAllShortcut");
    if (!s.muteAllShortcut && !s.muteAllShortcutCleared) s.muteAllShortcut = AudioSwitcherSettings::defaultMuteAllShortcut();
    s.mutesNewMicrophones = jsonf::boolean(o, "mutesNewMicrophones").value_or(true);
    if (auto* v = jsonf::field(o, "micMute")) s.micMute = micMuteRecordFromJson(*v, now);
    if (auto* v = jsonf::field(o, "micRestoresWaiting"); v && v->is_array()) {
        std::vector<MicMuteRecord::Change> waiting;
        bool ok = true;
        for (const auto& e : *v) {
            auto c = micMuteChangeFromJson(e);
            if (!c) {
                ok = false;
                break;
            }
            waiting.push_back(*c);
        }
        if (ok) s.micRestoresWaiting = std::move(waiting);
    }
    if (auto* v = jsonf::field(o, "apps"); v && v->is_object())
        for (auto it = v->begin(); it != v->end(); ++it)
            if (auto a = appAudioSettingsFromJson(it.value())) s.apps[QString::fromStdString(it.key())] = *a;
    if (auto* v = jsonf::field(o, "appOptions")) s.appOptions = appAudioOptionsFromJson(*v).value_or(AppAudioOptions{});
    if (auto* v = jsonf::field(o, "devices")) s.devices = deviceOptionsFromJson(*v).value_or(DeviceOptions{});
    return s;
}

std::optional<AudioSwitcherSettings> AudioSwitcherSettings::decode(const QByteArray& bytes, const QDateTime& now) {
    auto parsed = json::parse(bytes);
    if (!parsed) return std::nullopt;
    try {
        return audioSwitcherSettingsFromJson(*parsed, now);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

QByteArray AudioSwitcherSettings::encode() const {
    try {
        return json::dump(toJson(*this));
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

AudioSwitcherSettings AudioSwitcherSettings::load(const UserDefaults& defaults, const QDateTime& now) {
    const QVariant stored = defaults.value(defaultsKey);
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray) return {};
    return decode(stored.toByteArray(), now).value_or(AudioSwitcherSettings{});
}

std::vector<FavoriteDevice> AudioSwitcherSettings::favoritesFor(AudioRoute route) const {
    std::vector<FavoriteDevice> out;
    for (const auto& f : favorites)
        if (f.route == route) out.push_back(f);
    return out;
}

bool AudioSwitcherSettings::isFavorite(const QString& uid, AudioRoute route) const {
    return std::any_of(favorites.begin(), favorites.end(),
                       [&](const FavoriteDevice& f) { return f.route == route && f.device.uid == uid; });
}

} // namespace vantrel
