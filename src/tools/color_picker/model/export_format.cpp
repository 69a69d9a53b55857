#include "tools/color_picker/model/export_format.h"

#include "tools/color_picker/model/export_naming.h"
#include "tools/color_picker/model/palette_library.h"

#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

struct Row {
    ExportFormat format;
    const char* raw;
    bool usesValue;
    const char* extension;
    const char* summary;
};

const Row kRows[] = {
    {ExportFormat::cssVariables, "cssVariables", true, "css",
     "Custom properties on :root. Wide colours get a Display P3 version for screens that show it."},
    {ExportFormat::tailwind4, "tailwind4", true, "css",
     "Paste into your CSS: each colour becomes bg-\u2026, text-\u2026 and so on. Checked with Tailwind CSS 4."},
    {ExportFormat::tailwind3, "tailwind3", true, "js",
     "Paste into tailwind.config.js under theme.extend.colors. Checked with Tailwind CSS 3."},
    {ExportFormat::swiftUI, "swiftUI", false, "swift", "An extension on Color, one constant per swatch."},
    {ExportFormat::designTokens, "designTokens", false, "tokens.json",
     "The stable W3C Design Tokens format: colour space, components, alpha and a HEX fallback. Checked with Style "
     "Dictionary 5, whose built-in transforms use the HEX fallback for Display P3 colours."},
    {ExportFormat::designTokensHex, "designTokensHex", false, "tokens.json",
     "HEX strings, as in earlier Design Tokens drafts. For token tools and plug-ins that don't read the 2025.10 "
     "format yet. Checked with Style Dictionary 5."},
    {ExportFormat::plainText, "plainText", true, "txt", "One line per swatch: name, then value."},
};

const Row& row(ExportFormat f) { return kRows[static_cast<int>(f)]; }

// Any line break would end a one-line comment early.
QString oneLine(QString s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Safe inside a CSS block comment: neither a line break nor an early "*/".
QString commentSafe(const QString& s) { return oneLine(s).replace(QStringLiteral("*/"), QStringLiteral("* /")); }

QString headerComment(const Palette& p) {
    QString notes;
    if (!p.notes.isEmpty())
        notes = QStringLiteral(" \u2014 ") + commentSafe(p.notes);
    return QStringLiteral("/* ") + commentSafe(p.name) + notes + QStringLiteral(" */");
}

qsizetype characterCount(const QString& s) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype n = 0;
    while (finder.toNextBoundary() != -1 && finder.position() > 0)
        ++n;
    return n;
}

int byteOf(double c) { return c <= 0 ? 0 : int(std::round(std::min(c, 1.0) * 255)); }
QString twoHex(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')); }

QString lowerHex(const ColorValue& c, bool withAlpha) {
    const Triple s = c.rgb(RGBSpace::sRGB).color.components();
    QString out = QStringLiteral("#") + twoHex(byteOf(s[0])) + twoHex(byteOf(s[1])) + twoHex(byteOf(s[2]));
    if (withAlpha)
        out += twoHex(byteOf(c.alpha));
    return out;
}

} // namespace

QString rawValue(ExportFormat f) { return QString::fromLatin1(row(f).raw); }

std::optional<ExportFormat> exportFormatFromRaw(const QString& raw) {
    for (const auto& r : kRows)
        if (raw == QLatin1String(r.raw))
            return r.format;
    return std::nullopt;
}

QString summary(ExportFormat f) { return QString::fromUtf8(row(f).summary); }
QString fileExtension(ExportFormat f) { return QString::fromLatin1(row(f).extension); }
bool usesValueFormat(ExportFormat f) { return row(f).usesValue; }

QString exportFileName(ExportFormat f, const QString& paletteName) {
    return ExportNaming::kebab(paletteName, QStringLiteral("palette")) + QLatin1Char('.') + fileExtension(f);
}

OrderedJSON tokenValue(const ColorValue& color, bool hexOnly) {
    if (hexOnly)
        return OrderedJSON::string(lowerHex(color, color.alpha < 1));
    const RGBSpace space = fitsSpace(color.converted(RGBSpace::sRGB)) ? RGBSpace::sRGB : RGBSpace::displayP3;
    const Triple c = color.rgb(space).color.components();
    std::vector<OrderedJSON> components;
    for (double v : c)
        components.push_back(OrderedJSON::number(formatDecimal(6, true, v)));
    return OrderedJSON::object({
        {"colorSpace", OrderedJSON::string(space == RGBSpace::sRGB ? "srgb" : "display-p3")},
        {"components", OrderedJSON::array(std::move(components))},
        {"alpha", OrderedJSON::number(formatDecimal(4, true, color.alpha))},
        {"hex", OrderedJSON::string(lowerHex(color, false))},
    });
}

QString writeExport(const Palette& palette, ExportFormat f, ColorFormat valueFormat, const FormatOptions& options,
                    bool prefixes) {
    QStringList names;
    for (const auto& s : palette.swatches)
        names << s.name;
    const QStringList keys = ExportNaming::slugs(names);
    const QString paletteKebab = ExportNaming::kebab(palette.name, QStringLiteral("palette"));
    const QString prefix = prefixes ? paletteKebab + QLatin1Char('-') : QString();
    auto value = [&](const Swatch& s, ColorFormat fmt) { return format(fmt, s.color, options); };
    QStringList lines;

    switch (f) {
    case ExportFormat::cssVariables: {
        lines << headerComment(palette) << QStringLiteral(":root {");
        std::vector<std::size_t> mapped;
        for (std::size_t i = 0; i < palette.swatches.size(); ++i) {
            const auto v = value(palette.swatches[i], valueFormat);
            lines << QStringLiteral("  --") + prefix + keys[qsizetype(i)] + QStringLiteral(": ") + v.text +
                         QLatin1Char(';') + (v.mapped ? QStringLiteral(" /* nearest sRGB */") : QString());
            if (v.mapped)
                mapped.push_back(i);
        }
        lines << QStringLiteral("}");
        if (!mapped.empty()) {
            lines << QString() << QStringLiteral("@media (color-gamut: p3) {") << QStringLiteral("  :root {");
            for (std::size_t i : mapped)
                lines << QStringLiteral("    --") + prefix + keys[qsizetype(i)] + QStringLiteral(": ") +
                             value(palette.swatches[i], ColorFormat::displayP3).text + QLatin1Char(';');
            lines << QStringLiteral("  }") << QStringLiteral("}");
        }
        break;
    }
    case ExportFormat::tailwind4:
        lines << headerComment(palette) << QStringLiteral("@theme {");
        for (std::size_t i = 0; i < palette.swatches.size(); ++i)
            lines << QStringLiteral("  --color-") + prefix + keys[qsizetype(i)] + QStringLiteral(": ") +
                         value(palette.swatches[i], valueFormat).text + QLatin1Char(';');
        lines << QStringLiteral("}");
        break;
    case ExportFormat::tailwind3:
        lines << QStringLiteral("// tailwind.config.js") << QStringLiteral("module.exports = {")
              << QStringLiteral("  theme: {") << QStringLiteral("    extend: {") << QStringLiteral("      colors: {")
              << QStringLiteral("        '") + paletteKebab + QStringLiteral("': {");
        for (std::size_t i = 0; i < palette.swatches.size(); ++i) {
            QString v = value(palette.swatches[i], valueFormat).text;
            // Backslashes first, so an escaped quote cannot be undone by one already in the text.
            v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
            lines << QStringLiteral("          '") + keys[qsizetype(i)] + QStringLiteral("': '") + v + QStringLiteral("',");
        }
        lines << QStringLiteral("        },") << QStringLiteral("      },") << QStringLiteral("    },")
              << QStringLiteral("  },") << QStringLiteral("}");
        break;
    case ExportFormat::swiftUI: {
        lines << QStringLiteral("import SwiftUI") << QString() << QStringLiteral("extension Color {");
        if (!palette.notes.isEmpty())
            lines << QStringLiteral("    /// ") + oneLine(palette.notes);
        lines << QStringLiteral("    enum ") + ExportNaming::typeName(palette.name, QStringLiteral("Palette")) +
                     QStringLiteral(" {");
        QHash<QString, int> seen;
        for (const auto& s : palette.swatches) {
            if (!s.note.isEmpty())
                lines << QStringLiteral("        /// ") + oneLine(s.note);
            QString member = ExportNaming::memberName(s.name, QStringLiteral("color"));
            const int count = ++seen[member];
            if (count > 1)
                member += QString::number(count);
            lines << QStringLiteral("        static let ") + member + QStringLiteral(" = ") +
                         value(s, ColorFormat::swiftUI).text;
        }
        lines << QStringLiteral("    }") << QStringLiteral("}");
        break;
    }
    case ExportFormat::designTokens:
    case ExportFormat::designTokensHex: {
        std::vector<OrderedJSON::Member> group{{"$type", OrderedJSON::string("color")}};
        if (!palette.notes.isEmpty())
            group.emplace_back("$description", OrderedJSON::string(palette.notes));
        for (std::size_t i = 0; i < palette.swatches.size(); ++i) {
            const Swatch& s = palette.swatches[i];
            std::vector<OrderedJSON::Member> token{
                {"$value", tokenValue(s.color, f == ExportFormat::designTokensHex)}};
            if (!s.note.isEmpty())
                token.emplace_back("$description", OrderedJSON::string(s.note));
            group.emplace_back(keys[qsizetype(i)], OrderedJSON::object(std::move(token)));
        }
        lines << OrderedJSON::object({{paletteKebab, OrderedJSON::object(std::move(group))}}).text(0);
        break;
    }
    case ExportFormat::plainText: {
        QStringList labels;
        qsizetype width = 5;
        for (const auto& s : palette.swatches) {
            labels << (s.name.isEmpty() ? QStringLiteral("Colour") : s.name);
            width = std::max(width, characterCount(labels.back()));
        }
        for (std::size_t i = 0; i < palette.swatches.size(); ++i)
            lines << labels[qsizetype(i)] + QString(width - characterCount(labels[qsizetype(i)]) + 2, QLatin1Char(' ')) +
                         value(palette.swatches[i], valueFormat).text;
        break;
    }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace vantrel
