#pragma once

#include "tools/color_picker/model/color_value.h"

#include <optional>

namespace vantrel {

double relativeLuminance(const ColorValue& color);
// WCAG 2 ratio of two luminances, never rounded.
double contrastRatio(double luminance1, double luminance2);
double apcaLuminance(const ColorValue& color);
// APCA-W3 0.0.98G-4g: positive for dark text on light, negative for light on dark.
double apcaContrast(double textY, double backgroundY);

// The nearest OKLCH lightness of `color` (same chroma and hue) whose pair reaches `target`;
// none when the pair already reaches it or no lightness does.
std::optional<ColorValue> reachingContrast(const ColorValue& color, bool adjustingText, const ColorValue& other,
                                           const ColorValue& underlying, double target);

// Ratio of text over background over an opaque underlying colour, as the checker measures it.
double measuredRatio(const ColorValue& text, const ColorValue& background, const ColorValue& underlying);

} // namespace vantrel
