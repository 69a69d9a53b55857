#include "tools/audio_switcher/engine/audio_preset.h"

#include "tools/audio_switcher/engine/json_fields.h"

#include <set>

namespace vantrel {

namespace {
const QString kInvalidKeys = QStringLiteral("Invalid number of keys found, expected one.");

QString lowerRouteName(AudioRoute r) {
    switch (r) {
    case AudioRoute::output: return QStringLiteral("output");
    case AudioRoute::input: return QStringLiteral("microphone");
    case AudioRoute::effects: return QStringLiteral("sound effects");
    }
    return {};
}

QString unusableReason(AudioRoute r) {
    switch (r) {
    case AudioRoute::output: return QStringLiteral("can't be used as the output");
    case AudioRoute::input: return QStringLiteral("can't be used as a microphone");
    case AudioRoute::effects: return QStringLiteral("can't be used as the sound effects device");
    }
    return {};
}
const QString kNotConnected = QStringLiteral("isn't connected");

// Finds the single case key among `cases`; other keys are ignored.
std::optional<std::string> caseKey(const nlohmann::json& o, std::initializer_list<const char*> cases, ChoiceError* error) {
    std::optional<std::string> found;
    int count = 0;
    if (o.is_object())
        for (const char* c : cases)
            if (o.contains(c)) found = c, ++count;
    if (count != 1) {
        if (error) error->description = kInvalidKeys;
        return std::nullopt;
    }
    return found;
}

std::optional<SavedDevice> deviceCase(const nlohmann::json& value, ChoiceError* error) {
    std::optional<SavedDevice> d;
    if (auto* inner = jsonf::field(value, "_0")) d = savedDeviceFromJson(*inner);
    if (!d && error) error->description = QStringLiteral("No value associated with key \"_0\".");
    return d;
}
} // namespace

QString conjunctionList(const QStringList& items) {
    switch (items.size()) {
    case 0: return {};
    case 1: return items.front();
    case 2: return items[0] + QStringLiteral(" and ") + items[1];
    default: return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ") + items.back();
    }
}

QString routeTitle(AudioRoute r) {
    switch (r) {
    case AudioRoute::output: return QStringLiteral("Output");
    case AudioRoute::input: return QStringLiteral("Microphone");
    case AudioRoute::effects: return QStringLiteral("Sound Effects");
    }
    return {};
}

std::vector<AudioRoute> AudioPreset::routes() const {
    std::vector<AudioRoute> out;
    if (output) out.push_back(AudioRoute::output);
    if (input) out.push_back(AudioRoute::input);
    if (effects.kind == EffectsChoice::Kind::device || (effects.kind == EffectsChoice::Kind::followOutput && output))
        out.push_back(AudioRoute::effects);
    return out;
}

std::optional<SavedDevice> AudioPreset::deviceFor(AudioRoute route) const {
    switch (route) {
    case AudioRoute::output: return output;
    case AudioRoute::input: return input;
    case AudioRoute::effects: return effects.kind == EffectsChoice::Kind::followOutput ? output : effects.device;
    }
    return std::nullopt;
}

QString AudioPreset::summary(const std::function<QString(const SavedDevice&)>& displayName) const {
    QStringList parts;
    if (output) parts << QStringLiteral("Output: ") + displayName(*output);
    if (input) parts << QStringLiteral("Microphone: ") + displayName(*input);
    if (effects.kind == EffectsChoice::Kind::followOutput && output) parts << QStringLiteral("Sound effects follow the output");
    else if (effects.kind == EffectsChoice::Kind::device && effects.device)
        parts << QStringLiteral("Sound Effects: ") + displayName(*effects.device);
    if (apps) {
        if (apps->empty()) parts << QStringLiteral("Every app at 100%");
        else if (apps->size() == 1) parts << QStringLiteral("1 app's sound");
        else parts << QString::number(apps->size()) + QStringLiteral(" apps' sound");
    }
    if (parts.isEmpty()) return QStringLiteral("Changes nothing yet");
    return parts.join(QStringLiteral(" \u00B7 "));
}

PresetPlan AudioPreset::plan(const AudioSnapshot& snapshot) const {
    PresetPlan plan;
    for (AudioRoute route : routes()) {
        auto saved = deviceFor(route);
        if (!saved) continue;
        const auto resolution = resolve(*saved, snapshot, route);
        switch (resolution.kind) {
        case DeviceResolution::Kind::available: plan.steps.push_back({route, *saved}); break;
        case DeviceResolution::Kind::unusable:
            if (route == AudioRoute::effects && effects.kind == EffectsChoice::Kind::followOutput) break;
            plan.problems.push_back({route, *saved, unusableReason(route)});
            break;
        case DeviceResolution::Kind::missing: plan.problems.push_back({route, *saved, kNotConnected}); break;
        }
    }
    return plan;
}

std::optional<AudioPreset> AudioPreset::bestMatch(const std::vector<AudioPreset>& presets, const AudioSnapshot& snapshot) {
    const AudioPreset* best = nullptr;
    std::size_t bestCount = 0;
    for (const auto& p : presets) {
        const auto rs = p.routes();
        if (rs.empty()) continue;
        bool matches = true;
        for (AudioRoute route : rs) {
            const auto expected = p.deviceFor(route);
            if (!expected) {
                matches = false;
                break;
            }
            if (route == AudioRoute::effects && p.effects.kind == EffectsChoice::Kind::followOutput) {
                auto it = std::find_if(snapshot.devices.begin(), snapshot.devices.end(),
                                       [&](const AudioDeviceInfo& d) { return d.uid == expected->uid; });
                if (it != snapshot.devices.end() && !it->canBeDefault(AudioRoute::effects)) continue;
            }
            auto d = snapshot.defaults.find(route);
            if (d == snapshot.defaults.end() || d->second != expected->uid) {
                matches = false;
                break;
            }
        }
        if (matches && rs.size() > bestCount) best = &p, bestCount = rs.size();
    }
    return best ? std::optional<AudioPreset>(*best) : std::nullopt;
}

QString PresetPlan::problemText() const {
    QStringList missing;
    std::set<QString> seen;
    for (const auto& p : problems)
        if (p.reason == kNotConnected && seen.insert(p.device.name).second) missing << p.device.name;
    QStringList sentences;
    if (missing.size() == 1) sentences << missing.front() + QStringLiteral(" isn't connected");
    else if (missing.size() > 1) sentences << conjunctionList(missing) + QStringLiteral(" aren't connected");
    for (const auto& p : problems)
        if (p.reason != kNotConnected) sentences << p.device.name + QLatin1Char(' ') + p.reason;
    return sentences.isEmpty() ? QString() : sentences.join(QStringLiteral(". ")) + QLatin1Char('.');
}

QString PresetPlan::routesText() const {
    if (steps.empty()) return {};
    QStringList names;
    for (const auto& s : steps) names << lowerRouteName(s.route);
    names[0][0] = names[0][0].toUpper();
    QString text = conjunctionList(names);
    if (steps.size() == 1) text += QStringLiteral(" Only");
    return text;
}

bool PresetReport::isComplete() const {
    if (!skipped.empty()) return false;
    return std::all_of(entries.begin(), entries.end(), [](const Entry& e) { return e.result.isSuccess(); });
}

QString PresetReport::message() const {
    if (isComplete()) return presetName + QStringLiteral(" is set.");
    QStringList lines;
    for (const auto& e : entries) {
        const QString r = routeTitle(e.route);
        if (e.result.isSuccess()) lines << r + QStringLiteral(" switched to ") + e.deviceName;
        else if (e.result.kind == RouteResult::Kind::superseded) lines << r + QStringLiteral(" kept the device you chose meanwhile");
        else {
            QString words = e.result.message(e.deviceName);
            if (!words.isEmpty()) words.chop(1);
            lines << r + QStringLiteral(" not changed (") + words + QLatin1Char(')');
        }
    }
    for (const auto& p : skipped)
        lines << routeTitle(p.route) + QStringLiteral(" not changed (") + p.device.name + QLatin1Char(' ') + p.reason + QLatin1Char(')');
    return presetName + QStringLiteral(" was only partly applied. ") + lines.join(QStringLiteral(". ")) + QLatin1Char('.');
}

nlohmann::json toJson(const RouteChoice& choice) {
    if (!choice) return {{"unchanged", nlohmann::json::object()}};
    return {{"device", {{"_0", toJson(*choice)}}}};
}

nlohmann::json toJson(const EffectsChoice& choice) {
    switch (choice.kind) {
    case EffectsChoice::Kind::unchanged: return {{"unchanged", nlohmann::json::object()}};
    case EffectsChoice::Kind::followOutput: return {{"followOutput", nlohmann::json::object()}};
    case EffectsChoice::Kind::device:
        return {{"device", {{"_0", choice.device ? toJson(*choice.device) : nlohmann::json::object()}}}};
    }
    return {};
}

std::optional<RouteChoice> routeChoiceFromJson(const nlohmann::json& o, ChoiceError* error) {
    auto key = caseKey(o, {"unchanged", "device"}, error);
    if (!key) return std::nullopt;
    const auto& value = o.at(*key);
    if (*key == "unchanged") {
        if (!value.is_object()) return std::nullopt;
        return RouteChoice{};
    }
    auto d = deviceCase(value, error);
    if (!d) return std::nullopt;
    return RouteChoice{*d};
}

std::optional<EffectsChoice> effectsChoiceFromJson(const nlohmann::json& o, ChoiceError* error) {
    auto key = caseKey(o, {"unchanged", "followOutput", "device"}, error);
    if (!key) return std::nullopt;
    const auto& value = o.at(*key);
    if (*key != "device") {
        if (!value.is_object()) return std::nullopt;
        return *key == "unchanged" ? EffectsChoice{} : EffectsChoice::following();
    }
    auto d = deviceCase(value, error);
    if (!d) return std::nullopt;
    return EffectsChoice::on(*d);
}

nlohmann::json toJson(const AudioPreset& p) {
    nlohmann::json j{{"id", jsonf::str(p.id.toString(QUuid::WithoutBraces).toUpper())},
                     {"name", jsonf::str(p.name)},
                     {"output", toJson(p.output)},
                     {"input", toJson(p.input)},
                     {"effects", toJson(p.effects)}};
    if (p.shortcut) j["shortcut"] = *p.shortcut;
    if (p.apps) {
        nlohmann::json apps = nlohmann::json::object();
        for (const auto& [key, s] : *p.apps) apps[jsonf::str(key)] = toJson(s);
        j["apps"] = apps;
    }
    if (p.appliesWhenConnected) j["appliesWhenConnected"] = toJson(*p.appliesWhenConnected);
    if (p.appliesWhenAppOpens) j["appliesWhenAppOpens"] = jsonf::str(*p.appliesWhenAppOpens);
    if (p.appliesWhenAppOpensName) j["appliesWhenAppOpensName"] = jsonf::str(*p.appliesWhenAppOpensName);
    return j;
}

std::optional<AudioPreset> audioPresetFromJson(const nlohmann::json& o) {
    if (!o.is_object()) return std::nullopt;
    AudioPreset p;
    if (auto id = jsonf::text(o, "id")) {
        const QUuid parsed = QUuid::fromString(*id);
        if (!parsed.isNull() && id->size() == 36) p.id = parsed;
    }
    if (auto name = jsonf::text(o, "name")) p.name = *name;
    if (auto* v = jsonf::field(o, "output")) p.output = routeChoiceFromJson(*v).value_or(RouteChoice{});
    if (auto* v = jsonf::field(o, "input")) p.input = routeChoiceFromJson(*v).value_or(RouteChoice{});
    if (auto* v = jsonf::field(o, "effects")) p.effects = effectsChoiceFromJson(*v).value_or(EffectsChoice{});
    p.shortcut = jsonf::keyCombo(o, "shortcut");
    if (auto* v = jsonf::field(o, "apps"); v && v->is_object()) {
        // As one map: a member that doesn't read makes the whole map unreadable.
        std::map<QString, AppAudioSettings> apps;
        bool ok = true;
        for (auto it = v->begin(); it != v->end() && ok; ++it) {
            if (auto s = appAudioSettingsFromJson(it.value())) apps[QString::fromStdString(it.key())] = *s;
            else ok = false;
        }
        if (ok) p.apps = std::move(apps);
    }
    if (auto* v = jsonf::field(o, "appliesWhenConnected")) p.appliesWhenConnected = savedDeviceFromJson(*v);
    p.appliesWhenAppOpens = jsonf::text(o, "appliesWhenAppOpens");
    p.appliesWhenAppOpensName = jsonf::text(o, "appliesWhenAppOpensName");
    return p;
}

} // namespace vantrel
