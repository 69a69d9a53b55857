#include "tools/audio_switcher/engine/audio_switcher_settings.h"

#include "platform/core/user_defaults.h"
#include "tools/audio_switcher/engine/json_fields.h"
#include "tools/audio_switcher/engine/route_types.h"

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

nlohmann::json toJson(const AudioSwitcherSettings& s) {
    nlohmann::json favorites = nlohmann::json::array();
    for (const auto& f : s.favorites) favorites.push_back(toJson(f));
    nlohmann::json presets = nlohmann::json::array();
    for (const auto& p : s.presets) presets.push_back(toJson(p));
    nlohmann::json waiting = nlohmann::json::array();
    for (const auto& c : s.micRestoresWaiting) waiting.push_back(toJson(c));
    nlohmann::json apps = nlohmann::json::object();
    for (const auto& [key, a] : s.apps) apps[jsonf::str(key)] = toJson(a);
    nlohmann::json j{{"isOn", s.isOn},
                     {"showsMenuBarItem", s.showsMenuBarItem},
                     {"menuBarShowsName", s.menuBarShowsName},
                     {"effectsMode", jsonf::str(effectsModeName(s.effectsMode))},
                     {"favorites", favorites},
                     {"presets", presets},
                     {"openShortcutCleared", s.openShortcutCleared},
                     {"showsShortcutNotes", s.showsShortcutNotes},
                     {"muteAllShortcutCleared", s.muteAllShortcutCleared},
                     {"mutesNewMicrophones", s.mutesNewMicrophones},
                     {"micRestoresWaiting", waiting},
                     {"apps", apps},
                     {"appOptions", toJson(s.appOptions)},
                     {"devices", toJson(s.devices)}};
    if (s.openShortcut) j["openShortcut"] = *s.openShortcut;
    if (s.previousOutputShortcut) j["previousOutputShortcut"] = *s.previousOutputShortcut;
    if (s.previousOutput) j["previousOutput"] = toJson(*s.previousOutput);
    if (s.muteAllShortcut) j["muteAllShortcut"] = *s.muteAllShortcut;
    if (s.micMute) j["micMute"] = toJson(*s.micMute);
    return j;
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
