#include "tools/color_picker/picking/color_picker_settings.h"

#include "platform/core/user_defaults.h"

#include <QByteArray>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using json = nlohmann::json;

template <class E, std::size_t N>
std::optional<E> fromRaw(const json& j, const std::array<E, N>& cases) {
    if (!j.is_string())
        return std::nullopt;
    const QString raw = QString::fromStdString(j.get<std::string>());
    for (E e : cases)
        if (rawValue(e) == raw)
            return e;
    return std::nullopt;
}

constexpr std::array<PickerEngine, 2> kEngines{PickerEngine::automatic, PickerEngine::system};
constexpr std::array<SamplingSpace, 2> kSpaces{SamplingSpace::display, SamplingSpace::sRGB};
constexpr std::array<LoupeSize, 3> kLoupeSizes{LoupeSize::small, LoupeSize::medium, LoupeSize::large};
constexpr std::array<ColorPickerSection, 4> kSections{ColorPickerSection::history, ColorPickerSection::palettes,
                                                      ColorPickerSection::contrast, ColorPickerSection::shades};

std::optional<KeyCombo> comboFrom(const json& j) {
    try {
        return j.get<KeyCombo>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<bool> boolFrom(const json& j) { return j.is_boolean() ? std::optional<bool>(j.get<bool>()) : std::nullopt; }

std::optional<int> intFrom(const json& j) {
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    }
    if (j.is_number_float()) { // a whole number written with a fraction part still decodes
        const double d = j.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2e9)
            return static_cast<int>(d);
    }
    return std::nullopt;
}

std::optional<FormatChoice> choiceFrom(const json& j) {
    auto r = FormatChoice::decode(j);
    return r ? std::optional<FormatChoice>(r.value()) : std::nullopt;
}

std::optional<AppFormatRule> ruleFrom(const json& j) {
    if (!j.is_object() || !j.contains("bundleID") || !j["bundleID"].is_string() || !j.contains("format"))
        return std::nullopt;
    auto format = choiceFrom(j["format"]);
    if (!format)
        return std::nullopt;
    return AppFormatRule{QString::fromStdString(j["bundleID"].get<std::string>()), *format};
}

// A list decodes whole or not at all.
template <class T, class F>
std::optional<std::vector<T>> listFrom(const json& j, F entry) {
    if (!j.is_array())
        return std::nullopt;
    std::vector<T> out;
    for (const json& e : j) {
        auto v = entry(e);
        if (!v)
            return std::nullopt;
        out.push_back(std::move(*v));
    }
    return out;
}

template <class T, class F>
void take(const json& j, const char* key, T& field, F decode) {
    if (!j.contains(key))
        return;
    if (auto v = decode(j[key]))
        field = std::move(*v);
}

} // namespace

QString rawValue(PickerEngine e) { return e == PickerEngine::automatic ? QStringLiteral("automatic") : QStringLiteral("system"); }
QString rawValue(SamplingSpace s) { return s == SamplingSpace::display ? QStringLiteral("display") : QStringLiteral("sRGB"); }
QString rawValue(LoupeSize s) {
    switch (s) {
    case LoupeSize::small: return QStringLiteral("small");
    case LoupeSize::medium: return QStringLiteral("medium");
    case LoupeSize::large: return QStringLiteral("large");
    }
    return {};
}
QString rawValue(ColorPickerSection s) {
    switch (s) {
    case ColorPickerSection::history: return QStringLiteral("history");
    case ColorPickerSection::palettes: return QStringLiteral("palettes");
    case ColorPickerSection::contrast: return QStringLiteral("contrast");
    case ColorPickerSection::shades: return QStringLiteral("shades");
    }
    return {};
}
std::optional<ColorPickerSection> colorPickerSectionFromRaw(const QString& raw) {
    for (auto s : kSections)
        if (rawValue(s) == raw)
            return s;
    return std::nullopt;
}
int zoomSize(LoupeSize size) {
    switch (size) {
    case LoupeSize::small: return 120;
    case LoupeSize::medium: return 150;
    case LoupeSize::large: return 190;
    }
    return 150;
}

std::vector<FormatChoice> ColorPickerSettings::defaultFavourites() {
    return {FormatChoice::builtIn(ColorFormat::hex), FormatChoice::builtIn(ColorFormat::rgb),
            FormatChoice::builtIn(ColorFormat::swiftUI)};
}

ColorPickerSettings ColorPickerSettings::decode(const json& j) {
    ColorPickerSettings s;
    if (!j.is_object())
        return s;
    take(j, "isOn", s.isOn, boolFrom);
    if (j.contains("shortcut"))
        s.shortcut = comboFrom(j["shortcut"]);
    else if (j.contains("isOn"))
        s.shortcut.reset(); // a saved record leaves a cleared shortcut out
    for (auto [key, field] : {std::pair{"paletteShortcut", &s.paletteShortcut}, std::pair{"multiShortcut", &s.multiShortcut},
                              std::pair{"floatingShortcut", &s.floatingShortcut}})
        if (j.contains(key))
            *field = comboFrom(j[key]);
    take(j, "format", s.format, choiceFrom);
    take(j, "favourites", s.favourites, [](const json& v) { return listFrom<FormatChoice>(v, choiceFrom); });
    take(j, "precision", s.precision, [](const json& v) -> std::optional<int> {
        if (auto i = intFrom(v))
            return std::clamp(*i, 0, 6);
        return std::nullopt;
    });
    take(j, "uppercaseHex", s.uppercaseHex, boolFrom);
    take(j, "alpha", s.alpha, [](const json& v) -> std::optional<AlphaMode> {
        return v.is_string() ? alphaModeFromRaw(QString::fromStdString(v.get<std::string>())) : std::nullopt;
    });
    take(j, "cssSyntax", s.cssSyntax, [](const json& v) -> std::optional<CSSSyntax> {
        return v.is_string() ? cssSyntaxFromRaw(QString::fromStdString(v.get<std::string>())) : std::nullopt;
    });
    take(j, "codeSpace", s.codeSpace, [](const json& v) -> std::optional<CodeSpace> {
        return v.is_string() ? codeSpaceFromRaw(QString::fromStdString(v.get<std::string>())) : std::nullopt;
    });
    take(j, "wholeHSL", s.wholeHSL, boolFrom);
    take(j, "templates", s.templates, [](const json& v) { return listFrom<CopyTemplate>(v, copyTemplateFromJson); });
    take(j, "appRules", s.appRules, [](const json& v) { return listFrom<AppFormatRule>(v, ruleFrom); });
    take(j, "keepsHistory", s.keepsHistory, boolFrom);
    take(j, "historyLimit", s.historyLimit, [](const json& v) -> std::optional<int> {
        auto i = intFrom(v);
        if (!i)
            return std::nullopt;
        const auto& c = historyLimitChoices;
        return std::find(c.begin(), c.end(), *i) != c.end() ? *i : 50;
    });
    take(j, "showsConfirmation", s.showsConfirmation, boolFrom);
    take(j, "engine", s.engine, [](const json& v) { return fromRaw(v, kEngines); });
    take(j, "samplingSpace", s.samplingSpace, [](const json& v) { return fromRaw(v, kSpaces); });
    take(j, "loupeSize", s.loupeSize, [](const json& v) { return fromRaw(v, kLoupeSizes); });
    take(j, "loupeCells", s.loupeCells, [](const json& v) -> std::optional<int> {
        auto i = intFrom(v);
        if (!i)
            return std::nullopt;
        const auto& c = loupeCellChoices;
        return std::find(c.begin(), c.end(), *i) != c.end() ? *i : 15;
    });
    take(j, "floatingPinned", s.floatingPinned, boolFrom);
    take(j, "shades", s.shades, [](const json& v) { return ShadeScale::settingsFromJson(v); });
    return s;
}

json ColorPickerSettings::encode() const {
    json j = json::object();
    auto str = [](const QString& s) { return s.toStdString(); };
    j["isOn"] = isOn;
    if (shortcut)
        j["shortcut"] = *shortcut;
    if (paletteShortcut)
        j["paletteShortcut"] = *paletteShortcut;
    if (multiShortcut)
        j["multiShortcut"] = *multiShortcut;
    if (floatingShortcut)
        j["floatingShortcut"] = *floatingShortcut;
    j["format"] = str(format.code());
    j["favourites"] = json::array();
    for (const auto& f : favourites)
        j["favourites"].push_back(str(f.code()));
    j["precision"] = precision;
    j["uppercaseHex"] = uppercaseHex;
    j["alpha"] = str(rawValue(alpha));
    j["cssSyntax"] = str(rawValue(cssSyntax));
    j["codeSpace"] = str(rawValue(codeSpace));
    j["wholeHSL"] = wholeHSL;
    j["templates"] = json::array();
    for (const auto& t : templates)
        j["templates"].push_back(json(toJson(t)));
    j["appRules"] = json::array();
    for (const auto& r : appRules)
        j["appRules"].push_back({{"bundleID", str(r.bundleID)}, {"format", str(r.format.code())}});
    j["keepsHistory"] = keepsHistory;
    j["historyLimit"] = historyLimit;
    j["showsConfirmation"] = showsConfirmation;
    j["engine"] = str(rawValue(engine));
    j["samplingSpace"] = str(rawValue(samplingSpace));
    j["loupeSize"] = str(rawValue(loupeSize));
    j["loupeCells"] = loupeCells;
    j["floatingPinned"] = floatingPinned;
    j["shades"] = json(ShadeScale::toJson(shades));
    return j;
}

ColorPickerSettings ColorPickerSettings::load(const UserDefaults& defaults) {
    const QVariant stored = defaults.value(QString::fromLatin1(kDefaultsKey));
    const QByteArray data = stored.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QString
                                ? stored.toByteArray()
                                : QByteArray();
    if (data.isEmpty())
        return {};
    const json j = json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return {};
    return decode(j);
}

void ColorPickerSettings::save(UserDefaults& defaults) const {
    std::string text;
    try {
        text = encode().dump();
    } catch (const std::exception&) {
        return; // text that cannot be encoded is not stored
    }
    defaults.setValue(QString::fromLatin1(kDefaultsKey), QByteArray::fromStdString(text));
}

std::optional<CopyTemplate> ColorPickerSettings::templateWithID(const QUuid& id) const {
    for (const auto& t : templates)
        if (t.id == id)
            return t;
    return std::nullopt;
}

FormatChoice ColorPickerSettings::resolved(const FormatChoice& choice) const {
    if (choice.kind == FormatChoice::Kind::templateID && !templateWithID(choice.templateID))
        return FormatChoice::builtIn(ColorFormat::hex);
    return choice;
}

FormatChoice ColorPickerSettings::formatForApp(const std::optional<QString>& bundleID) const {
    if (bundleID)
        for (const auto& rule : appRules)
            if (rule.bundleID == *bundleID)
                return resolved(rule.format);
    return resolved(format);
}

FormatOptions ColorPickerSettings::options() const {
    return {precision, uppercaseHex, alpha, cssSyntax, codeSpace, wholeHSL};
}

QString ColorPickerSettings::render(const ColorValue& color, const FormatChoice& choice, const std::optional<QString>& name) const {
    const FormatChoice c = resolved(choice);
    if (c.kind == FormatChoice::Kind::builtIn)
        return vantrel::format(c.format, color, options()).text;
    return renderTemplate(templateWithID(c.templateID)->body, color, name, options());
}

bool ColorPickerSettings::isMapped(const ColorValue& color, const FormatChoice& choice) const {
    const FormatChoice c = resolved(choice);
    if (c.kind == FormatChoice::Kind::builtIn)
        return vantrel::format(c.format, color, options()).mapped;
    return !fitsSpace(color.converted(RGBSpace::sRGB));
}

QString ColorPickerSettings::displayName(const FormatChoice& choice) const {
    if (choice.kind == FormatChoice::Kind::builtIn)
        return vantrel::displayName(choice.format);
    if (auto t = templateWithID(choice.templateID))
        return t->name;
    return QStringLiteral("Deleted Format");
}

std::vector<FormatChoice> ColorPickerSettings::formatChoices() const {
    std::vector<FormatChoice> out;
    for (ColorFormat f : allColorFormats())
        out.push_back(FormatChoice::builtIn(f));
    for (const auto& t : templates)
        out.push_back(FormatChoice::fromTemplate(t.id));
    return out;
}

} // namespace vantrel
