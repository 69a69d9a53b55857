#include "tools/color_picker/model/shade_scale.h"

#include <QHashFunctions>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel::ShadeScale {

namespace {

constexpr std::array<double, 11> kPosition{0.0, 0.055, 0.128, 0.234, 0.382, 0.504, 0.616, 0.7, 0.794, 0.859, 1.0};
constexpr std::array<double, 11> kChromaFactor{0.07, 0.15, 0.28, 0.49, 0.77, 1.0, 1.0, 0.95, 0.85, 0.7, 0.45};

ColorValue opaque(ColorValue c) {
    c.alpha = 1;
    return c;
}

} // namespace

std::array<Shade, 11> shades(const ColorValue& seed, const Settings& settings) {
    const Triple lch = seed.oklch();
    std::array<double, 11> lightness{};
    for (std::size_t i = 0; i < lightness.size(); ++i)
        lightness[i] = settings.lightest + kPosition[i] * (settings.darkest - settings.lightest);

    std::optional<std::size_t> seedIndex;
    if (settings.pinsSeed) {
        seedIndex = 0;
        for (std::size_t i = 1; i < lightness.size(); ++i)
            if (std::abs(lightness[i] - lch[0]) < std::abs(lightness[*seedIndex] - lch[0]))
                seedIndex = i;
    }

    std::array<Shade, 11> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        Shade& shade = out[i];
        shade.step = kSteps[i];
        if (seedIndex == i) {
            // The seed's own components in the target space, mapped only when they lie well outside.
            const MappedColor inSpace = opaque(seed).rgb(settings.space);
            shade.color = opaque(inSpace.color).normalized();
            shade.wasMapped = inSpace.wasMapped;
            shade.isSeed = true;
            continue;
        }
        double chroma = kChromaFactor[i] * lch[1] * settings.chromaScale;
        if (!(chroma > 0))
            chroma = 0;
        const MappedColor built = ColorValue::fromOKLCH(lightness[i], chroma, lch[2], 1);
        const MappedColor fitted = built.color.rgb(settings.space);
        shade.color = fitted.color.normalized();
        shade.wasMapped = built.wasMapped || fitted.wasMapped;
    }
    return out;
}

nlohmann::ordered_json toJson(const Settings& s) {
    nlohmann::ordered_json j;
    j["lightest"] = s.lightest;
    j["darkest"] = s.darkest;
    j["chromaScale"] = s.chromaScale;
    j["pinsSeed"] = s.pinsSeed;
    j["space"] = rawValue(s.space).toStdString();
    return j;
}

std::optional<Settings> settingsFromJson(const nlohmann::json& j) {
    if (!j.is_object())
        return std::nullopt;
    for (const char* key : {"lightest", "darkest", "chromaScale"})
        if (!j.contains(key) || !j[key].is_number())
            return std::nullopt;
    if (!j.contains("pinsSeed") || !j["pinsSeed"].is_boolean() || !j.contains("space") || !j["space"].is_string())
        return std::nullopt;
    const auto space = rgbSpaceFromRaw(QString::fromStdString(j["space"].get<std::string>()));
    if (!space)
        return std::nullopt;
    return Settings{j["lightest"].get<double>(), j["darkest"].get<double>(), j["chromaScale"].get<double>(),
                    j["pinsSeed"].get<bool>(), *space};
}

} // namespace vantrel::ShadeScale

namespace vantrel {
std::size_t qHash(const ShadeScale::Shade& shade, std::size_t seed) {
    return qHashMulti(seed, shade.step, qHash(shade.color), shade.wasMapped, shade.isSeed);
}
} // namespace vantrel
