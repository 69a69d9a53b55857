#pragma once

#include "tools/color_picker/model/color_value.h"

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel::ShadeScale {

struct Settings {
    double lightest = 0.97;
    double darkest = 0.27;
    double chromaScale = 1.0;
    bool pinsSeed = true;
    RGBSpace space = RGBSpace::sRGB;
    bool operator==(const Settings&) const = default;
};

struct Shade {
    std::int64_t step = 0;
    ColorValue color;
    bool wasMapped = false;
    bool isSeed = false;
    bool operator==(const Shade&) const = default;
};

inline constexpr std::array<std::int64_t, 11> kSteps{50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 950};

// Eleven shades in step order, 50 (lightest by default) first.
std::array<Shade, 11> shades(const ColorValue& seed, const Settings& settings);

nlohmann::ordered_json toJson(const Settings& settings);
// Every key is required; none when one is missing or of the wrong type.
std::optional<Settings> settingsFromJson(const nlohmann::json& j);

} // namespace vantrel::ShadeScale

namespace vantrel {
std::size_t qHash(const ShadeScale::Shade& shade, std::size_t seed = 0);
}
