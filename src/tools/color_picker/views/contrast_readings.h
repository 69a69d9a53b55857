#pragma once

// What the contrast checker shows, worked out from its three colours: the effective pair, the WCAG 2
// ratio with its marks, the APCA reading and the two lightness repairs.

#include "tools/color_picker/model/color_value.h"
#include "tools/color_picker/picking/contrast_state.h"

#include <QString>
#include <array>
#include <optional>

namespace vantrel {

struct ColorPickerSettings;

struct PairReading {
    ColorValue text;       // composited over the effective background
    ColorValue background; // composited over the colour behind it (taken as opaque)
    double ratio = 1;      // unrounded
    double lc = 0;
};

PairReading measurePair(const ColorValue& text, const ColorValue& background, const ColorValue& underlying);
PairReading measure(const ContrastState& state);

// Truncated to two decimals, never rounded up: "16.82:1".
QString ratioText(double ratio);
QString lcText(double lc);
QString bandText(double lc);

struct ContrastCriterion {
    const char* name;
    const char* row;
    const char* column;
    double threshold;
};
const std::array<ContrastCriterion, 5>& contrastCriteria();
bool passes(const ContrastCriterion& criterion, double ratio);
// "AA normal text, 4.5:1: passes"
QString markAccessibilityLabel(const ContrastCriterion& criterion, double ratio);

struct FixRow {
    QString role; // "Text" or "Background"
    std::optional<ColorValue> repair;
    std::optional<PairReading> repaired;
    QString text;      // the row's line, with or without a repair
    QString useLabel;  // the Use button's accessible label; empty without a repair
};

// Both repairs for the state's pair and target; the text row first.
std::array<FixRow, 2> fixRows(const ContrastState& state, const ColorPickerSettings& settings);
QString reachedText(ContrastTarget target);

} // namespace vantrel
