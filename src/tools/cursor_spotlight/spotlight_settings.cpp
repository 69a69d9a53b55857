#include "tools/cursor_spotlight/cursor_spotlight.h"

#include "kit/base/json.h"
#include "platform/core/user_defaults.h"
#include "platform/input/key_codes.h"

#include <algorithm>

namespace vantrel {

namespace {

using Json = nlohmann::json;

const Json* field(const Json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

void readNumber(const Json& j, const char* key, double& out) {
    if (const Json* v = field(j, key); v && v->is_number()) out = v->get<double>();
}

void readBool(const Json& j, const char* key, bool& out) {
    if (const Json* v = field(j, key); v && v->is_boolean()) out = v->get<bool>();
}

template <class T>
void readDecodable(const Json& j, const char* key, T& out) {
    if (const Json* v = field(j, key)) {
        try {
            out = v->get<T>();
        } catch (const Json::exception&) {
        }
    }
}

template <class Enum, std::size_t N>
void readEnum(const Json& j, const char* key, const std::array<Enum, N>& cases, Enum& out) {
    const Json* v = field(j, key);
    if (!v || !v->is_string()) return;
    const QString raw = QString::fromStdString(v->get<std::string>());
    for (Enum c : cases)
        if (rawValue(c) == raw) out = c;
}

double clampTo(double value, SpotlightStyle::Range range) { return std::clamp(value, range.lower, range.upper); }

ClickIndicator decodeIndicator(const Json& j, const ClickIndicator& fallback) {
    if (!j.is_object()) return fallback;
    ClickIndicator out{true, {1.0, 0.8, 0.0, 1.0}};
    readBool(j, "isOn", out.isOn);
    readDecodable(j, "color", out.color);
    return out;
}

} // namespace

void to_json(Json& j, const RGBA& c) { j = Json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }

void from_json(const Json& j, RGBA& c) {
    auto number = [&j](const char* key) {
        const Json* v = j.is_object() ? field(j, key) : nullptr;
        if (!v || !v->is_number()) throw Json::type_error::create(302, "a colour needs four numbers", &j);
        return v->get<double>();
    };
    c = RGBA{number("r"), number("g"), number("b"), number("a")};
}

QString rawValue(SpotlightMode mode) {
    switch (mode) {
    case SpotlightMode::halo: return QStringLiteral("halo");
    case SpotlightMode::spotlight: return QStringLiteral("spotlight");
    case SpotlightMode::clicksOnly: return QStringLiteral("clicksOnly");
    }
    return {};
}

QString rawValue(HaloStyle style) {
    return style == HaloStyle::ring ? QStringLiteral("ring") : QStringLiteral("softCircle");
}

QString title(SpotlightMode mode) {
    switch (mode) {
    case SpotlightMode::halo: return QStringLiteral("Halo");
    case SpotlightMode::spotlight: return QStringLiteral("Spotlight");
    case SpotlightMode::clicksOnly: return QStringLiteral("Clicks Only");
    }
    return {};
}

SpotlightMode nextMode(SpotlightMode mode) {
    switch (mode) {
    case SpotlightMode::halo: return SpotlightMode::spotlight;
    case SpotlightMode::spotlight: return SpotlightMode::clicksOnly;
    case SpotlightMode::clicksOnly: return SpotlightMode::halo;
    }
    return SpotlightMode::halo;
}

SpotlightStyle SpotlightStyle::clamped() const {
    SpotlightStyle out = *this;
    out.haloRadius = clampTo(haloRadius, kHaloRadius);
    out.haloOpacity = clampTo(haloOpacity, kHaloOpacity);
    out.spotlightRadius = clampTo(spotlightRadius, kSpotlightRadius);
    out.dimOpacity = clampTo(dimOpacity, kDimOpacity);
    out.clickRadius = clampTo(clickRadius, kClickRadius);
    out.idleSeconds = clampTo(idleSeconds, kIdleSeconds);
    return out;
}

const ClickIndicator& SpotlightStyle::indicator(ClickButton button) const {
    switch (button) {
    case ClickButton::secondary: return secondary;
    case ClickButton::middle: return middle;
    default: return primary;
    }
}

ClickIndicator& SpotlightStyle::indicator(ClickButton button) {
    return const_cast<ClickIndicator&>(std::as_const(*this).indicator(button));
}

KeyCombo CursorSpotlightSettings::defaultShortcut() {
    return KeyCombo{keycode::kH, modifier::kControl | modifier::kOption | modifier::kCommand, QStringLiteral("H")};
}

void to_json(Json& j, const ClickIndicator& indicator) { j = Json{{"isOn", indicator.isOn}, {"color", indicator.color}}; }

void to_json(Json& j, const SpotlightStyle& s) {
    j = Json{{"mode", rawValue(s.mode).toStdString()},
             {"haloStyle", rawValue(s.haloStyle).toStdString()},
             {"haloRadius", s.haloRadius},
             {"haloColor", s.haloColor},
             {"haloOpacity", s.haloOpacity},
             {"spotlightRadius", s.spotlightRadius},
             {"dimOpacity", s.dimOpacity},
             {"showsClicks", s.showsClicks},
             {"clickRadius", s.clickRadius},
             {"primary", s.primary},
             {"secondary", s.secondary},
             {"middle", s.middle},
             {"hidesWhenIdle", s.hidesWhenIdle},
             {"idleSeconds", s.idleSeconds}};
}

void from_json(const Json& j, SpotlightStyle& style) {
    if (!j.is_object()) throw Json::type_error::create(302, "a spotlight style is an object", &j);
    SpotlightStyle s;
    readEnum(j, "mode", kSpotlightModes, s.mode);
    readEnum(j, "haloStyle", std::array{HaloStyle::ring, HaloStyle::softCircle}, s.haloStyle);
    readNumber(j, "haloRadius", s.haloRadius);
    readDecodable(j, "haloColor", s.haloColor);
    readNumber(j, "haloOpacity", s.haloOpacity);
    readNumber(j, "spotlightRadius", s.spotlightRadius);
    readNumber(j, "dimOpacity", s.dimOpacity);
    readBool(j, "showsClicks", s.showsClicks);
    readNumber(j, "clickRadius", s.clickRadius);
    for (ClickButton button : kClickButtons) {
        const char* key = button == ClickButton::primary ? "primary" : button == ClickButton::secondary ? "secondary" : "middle";
        if (const Json* v = field(j, key)) s.indicator(button) = decodeIndicator(*v, s.indicator(button));
    }
    readBool(j, "hidesWhenIdle", s.hidesWhenIdle);
    readNumber(j, "idleSeconds", s.idleSeconds);
    style = s.clamped();
}

void to_json(Json& j, const CursorSpotlightSettings& s) {
    j = Json{{"style", s.style}, {"keystrokes", s.keystrokes}};
    // A cleared shortcut is written as null, so it is told apart from one never set.
    j["shortcut"] = s.shortcut ? Json(*s.shortcut) : Json(nullptr);
    j["modeShortcut"] = s.modeShortcut ? Json(*s.modeShortcut) : Json(nullptr);
}

void from_json(const Json& j, CursorSpotlightSettings& settings) {
    if (!j.is_object()) throw Json::type_error::create(302, "spotlight settings are an object", &j);
    CursorSpotlightSettings s;
    readDecodable(j, "style", s.style);
    if (const Json* v = field(j, "shortcut")) {
        // Present but null or damaged: no shortcut, not the default.
        if (v->is_null()) s.shortcut.reset();
        else {
            try {
                s.shortcut = v->get<KeyCombo>();
            } catch (const Json::exception&) {
                s.shortcut.reset();
            }
        }
    }
    if (const Json* v = field(j, "modeShortcut"); v && !v->is_null()) {
        try {
            s.modeShortcut = v->get<KeyCombo>();
        } catch (const Json::exception&) {
        }
    }
    readDecodable(j, "keystrokes", s.keystrokes);
    settings = s;
}

void to_json(Json& j, const SpotlightSnapshot& s) { j = Json{{"style", s.style}, {"reduceMotion", s.reduceMotion}}; }

void from_json(const Json& j, SpotlightSnapshot& snapshot) {
    if (!j.is_object()) throw Json::type_error::create(302, "a snapshot is an object", &j);
    SpotlightSnapshot s;
    readDecodable(j, "style", s.style);
    readBool(j, "reduceMotion", s.reduceMotion);
    snapshot = s;
}

CursorSpotlightSettings CursorSpotlightSettings::decode(const QByteArray& bytes) {
    auto parsed = json::parse(bytes);
    if (!parsed || !parsed->is_object()) return {};
    try {
        return parsed->get<CursorSpotlightSettings>();
    } catch (const Json::exception&) {
        return {};
    }
}

QByteArray CursorSpotlightSettings::encode() const { return json::dump(Json(*this)); }

CursorSpotlightSettings CursorSpotlightSettings::load(const UserDefaults& defaults) {
    return decode(defaults.data(QString::fromLatin1(kDefaultsKey)));
}

void CursorSpotlightSettings::save(UserDefaults& defaults) const {
    defaults.setValue(QString::fromLatin1(kDefaultsKey), encode());
}

} // namespace vantrel
