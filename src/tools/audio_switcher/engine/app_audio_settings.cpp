#include "tools/audio_switcher/engine/app_audio_settings.h"

#include "tools/audio_switcher/engine/json_fields.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
struct PresetRow {
    const char* name;
    const char* title;
    std::array<float, 10> gains;
};
const PresetRow kPresets[] = {
    {"flat", "Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"bassBoost", "Bass Boost", {6, 5, 4, 2, 0, 0, 0, 0, 0, 0}},
    {"bassCut", "Bass Cut", {-6, -5, -4, -2, 0, 0, 0, 0, 0, 0}},
    {"trebleBoost", "Treble Boost", {0, 0, 0, 0, 0, 1, 2, 4, 5, 6}},
    {"vocal", "Vocal", {-3, -2, -1, 1, 3, 4, 3, 1, 0, -1}},
    {"loudness", "Loudness", {5, 4, 2, 0, -1, 0, 0, 1, 3, 4}},
    {"acoustic", "Acoustic", {3, 3, 2, 1, 1, 1, 2, 2, 2, 1}},
    {"electronic", "Electronic", {5, 4, 1, 0, -2, 1, 0, 1, 4, 5}},
    {"podcast", "Podcast", {-4, -3, -1, 1, 3, 3, 2, 1, -1, -2}},
    {"lateNight", "Late Night", {-4, -3, -2, 0, 1, 2, 2, 1, -1, -3}},
    {"custom", "Custom", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

template <class E, std::size_t N>
std::optional<E> byName(const QString& name, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i])) return E(i);
    return std::nullopt;
}
const char* const kChannelNames[] = {"stereo", "mono", "swapped"};
const char* const kCornerNames[] = {"topLeft", "topRight", "bottomLeft", "bottomRight"};
} // namespace

QString eqPresetName(EQPreset p) { return QString::fromLatin1(kPresets[int(p)].name); }
QString eqPresetTitle(EQPreset p) { return QString::fromLatin1(kPresets[int(p)].title); }
std::vector<float> eqPresetGains(EQPreset p) {
    const auto& g = kPresets[int(p)].gains;
    return {g.begin(), g.end()};
}
std::optional<EQPreset> eqPresetFromName(const QString& name) {
    for (EQPreset p : kAllEQPresets)
        if (name == QLatin1String(kPresets[int(p)].name)) return p;
    return std::nullopt;
}

const std::array<float, EQSettings::bandCount>& EQSettings::bandFrequencies() {
    static const std::array<float, bandCount> f{32, 64, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    return f;
}

QString EQSettings::bandLabel(int index) {
    Q_ASSERT(index >= 0 && index < bandCount);
    const int f = int(bandFrequencies().at(std::size_t(index)));
    return f < 1000 ? QString::number(f) : QString::number(f / 1000) + QLatin1Char('k');
}

QString channelModeName(ChannelMode m) { return QString::fromLatin1(kChannelNames[int(m)]); }
std::optional<ChannelMode> channelModeFromName(const QString& n) { return byName<ChannelMode>(n, kChannelNames); }
QString dialCornerName(DialCorner c) { return QString::fromLatin1(kCornerNames[int(c)]); }
std::optional<DialCorner> dialCornerFromName(const QString& n) { return byName<DialCorner>(n, kCornerNames); }

QString MIDIBinding::description() const {
    return QStringLiteral("CC %1, channel %2").arg(int(controller)).arg(int(channel) + 1);
}

bool AppAudioSettings::isUnchanged() const {
    const bool eqFlat = !eq.isOn || std::all_of(eq.gains.begin(), eq.gains.end(), [](float g) { return std::fabs(g) <= 0.05f; });
    return std::fabs(volume - 1.0f) < 0.005f && !isMuted && !outputUID && eqFlat && std::fabs(balance) < 0.01f &&
           channels == ChannelMode::stereo;
}

nlohmann::json toJson(const EQSettings& eq) {
    nlohmann::json gains = nlohmann::json::array();
    for (float g : eq.gains) gains.push_back(g);
    return {{"isOn", eq.isOn}, {"preset", jsonf::str(eqPresetName(eq.preset))}, {"gains", gains}};
}

std::optional<EQSettings> eqSettingsFromJson(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    EQSettings eq;
    eq.isOn = jsonf::boolean(object, "isOn").value_or(false);
    if (auto name = jsonf::text(object, "preset")) eq.preset = eqPresetFromName(*name).value_or(EQPreset::flat);
    std::vector<float> read;
    if (auto* g = jsonf::field(object, "gains"); g && g->is_array()) {
        for (const auto& v : *g) {
            if (!v.is_number() || !std::isfinite(v.get<double>())) {
                read.clear(); // one bad element makes the list unreadable
                break;
            }
            read.push_back(float(v.get<double>()));
        }
    }
    for (int i = 0; i < EQSettings::bandCount; ++i)
        eq.gains[std::size_t(i)] = std::size_t(i) < read.size() ? std::clamp(read[std::size_t(i)], -12.0f, 12.0f) : 0.0f;
    return eq;
}

nlohmann::json toJson(const AppAudioSettings& s) {
    nlohmann::json j{{"name", jsonf::str(s.name)},
                     {"volume", s.volume},
                     {"isMuted", s.isMuted},
                     {"eq", toJson(s.eq)},
                     {"balance", s.balance},
                     {"channels", jsonf::str(channelModeName(s.channels))},
                     {"isPinned", s.isPinned},
                     {"adjustments", s.adjustments}};
    if (s.outputUID) j["outputUID"] = jsonf::str(*s.outputUID);
    if (s.outputName) j["outputName"] = jsonf::str(*s.outputName);
    return j;
}

std::optional<AppAudioSettings> appAudioSettingsFromJson(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    AppAudioSettings s;
    s.name = jsonf::text(object, "name").value_or(QString());
    s.volume = std::clamp(jsonf::number(object, "volume").value_or(1.0f), 0.0f, 2.0f);
    s.isMuted = jsonf::boolean(object, "isMuted").value_or(false);
    s.outputUID = jsonf::text(object, "outputUID");
    s.outputName = jsonf::text(object, "outputName");
    if (auto* e = jsonf::field(object, "eq")) s.eq = eqSettingsFromJson(*e).value_or(EQSettings{});
    s.balance = std::clamp(jsonf::number(object, "balance").value_or(0.0f), -1.0f, 1.0f);
    if (auto c = jsonf::text(object, "channels")) s.channels = channelModeFromName(*c).value_or(ChannelMode::stereo);
    s.isPinned = jsonf::boolean(object, "isPinned").value_or(false);
    s.adjustments = jsonf::integer(object, "adjustments").value_or(0);
    return s;
}

nlohmann::json toJson(const MIDIBinding& b) { return {{"channel", b.channel}, {"controller", b.controller}}; }

std::optional<MIDIBinding> midiBindingFromJson(const nlohmann::json& object) {
    auto channel = jsonf::integer(object, "channel");
    auto controller = jsonf::integer(object, "controller");
    if (!channel || !controller || *channel < 0 || *channel > 255 || *controller < 0 || *controller > 255) return std::nullopt;
    return MIDIBinding{std::uint8_t(*channel), std::uint8_t(*controller)};
}

nlohmann::json toJson(const AppAudioOptions& o) {
    nlohmann::json bindings = nlohmann::json::object();
    for (const auto& [app, b] : o.midiBindings) bindings[jsonf::str(app)] = toJson(b);
    nlohmann::json j{{"ducksDuringCalls", o.ducksDuringCalls},
                     {"duckLevel", o.duckLevel},
                     {"nightMode", o.nightMode},
                     {"loudnessMatch", o.loudnessMatch},
                     {"showsMeters", o.showsMeters},
                     {"allMuted", o.allMuted},
                     {"volumeKeysChangeFrontApp", o.volumeKeysChangeFrontApp},
                     {"midiBindings", bindings}};
    if (o.muteAllAppsShortcut) j["muteAllAppsShortcut"] = *o.muteAllAppsShortcut;
    if (o.nightModeShortcut) j["nightModeShortcut"] = *o.nightModeShortcut;
    if (o.dialCorner) j["dialCorner"] = jsonf::str(dialCornerName(*o.dialCorner));
    return j;
}

std::optional<AppAudioOptions> appAudioOptionsFromJson(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    AppAudioOptions o;
    o.ducksDuringCalls = jsonf::boolean(object, "ducksDuringCalls").value_or(false);
    const float duck = jsonf::number(object, "duckLevel").value_or(0.3f);
    o.duckLevel = duck <= 0.0f ? 0.0f : std::min(duck, 0.9f);
    o.nightMode = jsonf::boolean(object, "nightMode").value_or(false);
    o.loudnessMatch = jsonf::boolean(object, "loudnessMatch").value_or(false);
    o.showsMeters = jsonf::boolean(object, "showsMeters").value_or(true);
    o.allMuted = jsonf::boolean(object, "allMuted").value_or(false);
    o.volumeKeysChangeFrontApp = jsonf::boolean(object, "volumeKeysChangeFrontApp").value_or(false);
    o.muteAllAppsShortcut = jsonf::keyCombo(object, "muteAllAppsShortcut");
    o.nightModeShortcut = jsonf::keyCombo(object, "nightModeShortcut");
    if (auto c = jsonf::text(object, "dialCorner")) o.dialCorner = dialCornerFromName(*c);
    if (auto* m = jsonf::field(object, "midiBindings"); m && m->is_object()) {
        std::map<QString, MIDIBinding> bindings;
        bool ok = true;
        for (auto it = m->begin(); it != m->end() && ok; ++it) {
            auto b = midiBindingFromJson(it.value());
            if (b) bindings[QString::fromStdString(it.key())] = *b;
            else ok = false;
        }
        if (ok) o.midiBindings = std::move(bindings);
    }
    return o;
}

} // namespace vantrel
