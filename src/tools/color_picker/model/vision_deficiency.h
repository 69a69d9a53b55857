#pragma once

#include "tools/color_picker/model/color_value.h"

#include <QString>
#include <array>
#include <optional>

namespace vantrel {

enum class VisionDeficiency { protanopia, deuteranopia, tritanopia, achromatopsia };

inline constexpr std::array<VisionDeficiency, 4> kVisionDeficiencies{
    VisionDeficiency::protanopia, VisionDeficiency::deuteranopia, VisionDeficiency::tritanopia,
    VisionDeficiency::achromatopsia};

QString rawValue(VisionDeficiency d);
std::optional<VisionDeficiency> visionDeficiencyFromRaw(const QString& raw);

// How the colour may look with the deficiency; always sRGB, alpha kept. Allocates nothing.
ColorValue simulate(VisionDeficiency d, const ColorValue& color);

} // namespace vantrel
