#include "kit/services/input/keystroke_style.h"

#include "kit/base/json.h"

#include <QHash>
#include <algorithm>

namespace vantrel {

namespace {

// A JSON number, and nothing for any other type (booleans included).
std::optional<double> numberField(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::optional<QString> stringField(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

double clamp(double value, double low, double high) { return std::min(high, std::max(low, value)); }

} // namespace

QString rawValue(KeystrokeStyle::Filter filter) {
    return filter == KeystrokeStyle::Filter::all ? QStringLiteral("all") : QStringLiteral("shortcuts");
}

QString rawValue(KeystrokeStyle::Position position) {
    switch (position) {
    case KeystrokeStyle::Position::bottomLeft: return QStringLiteral("bottomLeft");
    case KeystrokeStyle::Position::bottomRight: return QStringLiteral("bottomRight");
    case KeystrokeStyle::Position::topCenter: return QStringLiteral("topCenter");
    case KeystrokeStyle::Position::bottomCenter: break;
    }
    return QStringLiteral("bottomCenter");
}

std::optional<KeystrokeStyle::Filter> filterFromRawValue(const QString& raw) {
    for (auto filter : KeystrokeStyle::allFilters)
        if (rawValue(filter) == raw) return filter;
    return std::nullopt;
}

std::optional<KeystrokeStyle::Position> positionFromRawValue(const QString& raw) {
    for (auto position : KeystrokeStyle::allPositions)
        if (rawValue(position) == raw) return position;
    return std::nullopt;
}

std::vector<KeystrokeTrack::Recent> KeystrokeTrack::recentEvents(std::size_t limit, double time, double window) const {
    std::vector<Recent> visible;
    for (const auto& event : events) {
        if (event.t <= time && time - event.t < window) visible.push_back({event.t, event.label, time - event.t});
    }
    if (visible.size() > limit) visible.erase(visible.begin(), visible.end() - std::ptrdiff_t(limit));
    return visible;
}

std::size_t qHash(const KeystrokeStyle& style, std::size_t seed) {
    return qHashMulti(seed, style.isOn, int(style.filter), int(style.position), style.size, style.seconds);
}

void to_json(nlohmann::json& j, const KeystrokeStyle& style) {
    j = nlohmann::json::object();
    j["isOn"] = style.isOn;
    j["filter"] = rawValue(style.filter);
    j["position"] = rawValue(style.position);
    j["size"] = style.size;
    j["seconds"] = style.seconds;
}

void from_json(const nlohmann::json& j, KeystrokeStyle& style) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a keystroke style is an object", &j);
    KeystrokeStyle out;
    if (auto it = j.find("isOn"); it != j.end() && it->is_boolean()) out.isOn = it->get<bool>();
    if (auto raw = stringField(j, "filter")) out.filter = filterFromRawValue(*raw).value_or(out.filter);
    if (auto raw = stringField(j, "position")) out.position = positionFromRawValue(*raw).value_or(out.position);
    out.size = clamp(numberField(j, "size").value_or(out.size), KeystrokeStyle::kMinSize, KeystrokeStyle::kMaxSize);
    out.seconds = clamp(numberField(j, "seconds").value_or(out.seconds), KeystrokeStyle::kMinSeconds,
                        KeystrokeStyle::kMaxSeconds);
    style = out;
}

void to_json(nlohmann::json& j, const KeystrokeEvent& event) {
    j = nlohmann::json::object();
    j["t"] = event.t;
    j["label"] = event.label;
}

void from_json(const nlohmann::json& j, KeystrokeEvent& event) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a keystroke is an object", &j);
    const auto t = numberField(j, "t");
    const auto label = stringField(j, "label");
    if (!t || !label) throw nlohmann::json::type_error::create(302, "a keystroke needs \"t\" and \"label\"", &j);
    event = KeystrokeEvent{*t, *label};
}

void to_json(nlohmann::json& j, const KeystrokeTrack& track) {
    j = nlohmann::json::object();
    j["events"] = track.events;
}

void from_json(const nlohmann::json& j, KeystrokeTrack& track) {
    if (!j.is_object()) throw nlohmann::json::type_error::create(302, "a keystroke track is an object", &j);
    track.events = j.at("events").get<std::vector<KeystrokeEvent>>();
}

} // namespace vantrel
