#pragma once

#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/ordered_json.h"

#include <QString>
#include <array>
#include <optional>

namespace vantrel {

struct Palette;

enum class ExportFormat { cssVariables, tailwind4, tailwind3, swiftUI, designTokens, designTokensHex, plainText };

inline constexpr std::array<ExportFormat, 7> kExportFormats{
    ExportFormat::cssVariables, ExportFormat::tailwind4, ExportFormat::tailwind3, ExportFormat::swiftUI,
    ExportFormat::designTokens, ExportFormat::designTokensHex, ExportFormat::plainText};

QString rawValue(ExportFormat f);
std::optional<ExportFormat> exportFormatFromRaw(const QString& raw);
QString summary(ExportFormat f);
QString fileExtension(ExportFormat f);
bool usesValueFormat(ExportFormat f);
// "<kebab palette name>.<extension>"
QString exportFileName(ExportFormat f, const QString& paletteName);

// The whole text of one palette in one format; lines end with a line feed.
QString writeExport(const Palette& palette, ExportFormat f, ColorFormat valueFormat, const FormatOptions& options,
                    bool prefixes);
// A design token's "$value": a HEX string, or the colour-space object with an sRGB fallback.
OrderedJSON tokenValue(const ColorValue& color, bool hexOnly);

} // namespace vantrel
