#pragma once

#include "tools/color_picker/model/color_value.h"

#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

enum class ColorFormat { hex, rgb, hsl, hsb, lab, oklch, displayP3, swiftUI, appKit, uiKit, openGL };
enum class CodeSpace { automatic, sRGB, displayP3 };
enum class CSSSyntax { legacy, modern };
enum class AlphaMode { automatic, always, never }; // raw values "auto", "always", "never"

const std::vector<ColorFormat>& allColorFormats();
QString rawValue(ColorFormat format);
std::optional<ColorFormat> colorFormatFromRaw(const QString& raw);
QString displayName(ColorFormat format);
QString summary(ColorFormat format);

QString rawValue(CodeSpace space);
std::optional<CodeSpace> codeSpaceFromRaw(const QString& raw);
QString rawValue(CSSSyntax syntax);
std::optional<CSSSyntax> cssSyntaxFromRaw(const QString& raw);
QString rawValue(AlphaMode mode);
std::optional<AlphaMode> alphaModeFromRaw(const QString& raw);

RGBSpace resolved(CodeSpace space, const ColorValue& color);

struct FormatOptions {
    int precision = 3;
    bool uppercaseHex = true;
    AlphaMode alpha = AlphaMode::automatic;
    CSSSyntax cssSyntax = CSSSyntax::legacy;
    CodeSpace codeSpace = CodeSpace::automatic;
    bool wholeHSL = true;
};

struct FormattedColor {
    QString text;
    bool mapped = false; // the sRGB or P3 components were gamut-mapped on the way
};

FormattedColor format(ColorFormat format, const ColorValue& color, const FormatOptions& options = {});
QString formatText(ColorFormat format, const ColorValue& color, const FormatOptions& options = {});

QString formatDecimal(int decimals, bool trimZeros, double value);
QString hexDigits(bool includeAlpha, bool uppercase, double red, double green, double blue, double alpha);
QString cssColorText(const ColorValue& color);
QString descriptiveName(const ColorValue& color);

} // namespace vantrel
