#include "tools/color_picker/model/color_format.h"

#include <QStringList>
#include <cmath>
#include <cstdint>

namespace vantrel {
namespace {

struct FormatRow {
    ColorFormat format;
    const char* raw;
    const char* name;
    const char* summary;
};

const FormatRow kFormats[] = {
    {ColorFormat::hex, "hex", "HEX", "CSS hex. Always sRGB; wider colours are mapped."},
    {ColorFormat::rgb, "rgb", "RGB", "CSS rgb(). Always sRGB; wider colours are mapped."},
    {ColorFormat::hsl, "hsl", "HSL", "CSS hsl(). Always sRGB; wider colours are mapped."},
    {ColorFormat::hsb, "hsb", "HSB / HSV", "Hue, saturation, brightness, as design apps show it. sRGB."},
    {ColorFormat::lab, "lab", "Lab", "CSS lab(), CIE Lab (D50). Covers every colour, nothing is mapped."},
    {ColorFormat::oklch, "oklch", "OKLCH", "CSS oklch(). Covers every colour, nothing is mapped."},
    {ColorFormat::displayP3, "displayP3", "Display P3",
     "CSS color(display-p3 …). The exact colour on wide-gamut screens."},
    {ColorFormat::swiftUI, "swiftUI", "SwiftUI", "A SwiftUI Color, in the code colour space you choose."},
    {ColorFormat::appKit, "appKit", "AppKit (NSColor)", "An NSColor, in the code colour space you choose."},
    {ColorFormat::uiKit, "uiKit", "UIKit (UIColor)", "A UIColor, in the code colour space you choose."},
    {ColorFormat::openGL, "openGL", "OpenGL (normalized)", "vec4 of 0–1 gamma-encoded components, for shaders."},
};

const FormatRow& row(ColorFormat f) { return kFormats[int(f)]; }

QString num(int decimals, double v) { return formatDecimal(decimals, true, v); }

} // namespace

const std::vector<ColorFormat>& allColorFormats() {
    static const std::vector<ColorFormat> all = [] {
        std::vector<ColorFormat> v;
        for (const auto& r : kFormats)
            v.push_back(r.format);
        return v;
    }();
    return all;
}

QString rawValue(ColorFormat f) { return QString::fromUtf8(row(f).raw); }
QString displayName(ColorFormat f) { return QString::fromUtf8(row(f).name); }
QString summary(ColorFormat f) { return QString::fromUtf8(row(f).summary); }

std::optional<ColorFormat> colorFormatFromRaw(const QString& raw) {
    for (const auto& r : kFormats)
        if (raw == QLatin1String(r.raw))
            return r.format;
    return std::nullopt;
}

QString rawValue(CodeSpace s) {
    switch (s) {
    case CodeSpace::automatic: return QStringLiteral("automatic");
    case CodeSpace::sRGB: return QStringLiteral("sRGB");
    case CodeSpace::displayP3: return QStringLiteral("displayP3");
    }
    return {};
}

std::optional<CodeSpace> codeSpaceFromRaw(const QString& raw) {
    for (auto s : {CodeSpace::automatic, CodeSpace::sRGB, CodeSpace::displayP3})
        if (rawValue(s) == raw)
            return s;
    return std::nullopt;
}

QString rawValue(CSSSyntax s) { return s == CSSSyntax::legacy ? QStringLiteral("legacy") : QStringLiteral("modern"); }

std::optional<CSSSyntax> cssSyntaxFromRaw(const QString& raw) {
    for (auto s : {CSSSyntax::legacy, CSSSyntax::modern})
        if (rawValue(s) == raw)
            return s;
    return std::nullopt;
}

QString rawValue(AlphaMode m) {
    switch (m) {
    case AlphaMode::automatic: return QStringLiteral("auto");
    case AlphaMode::always: return QStringLiteral("always");
    case AlphaMode::never: return QStringLiteral("never");
    }
    return {};
}

std::optional<AlphaMode> alphaModeFromRaw(const QString& raw) {
    for (auto m : {AlphaMode::automatic, AlphaMode::always, AlphaMode::never})
        if (rawValue(m) == raw)
            return m;
    return std::nullopt;
}

RGBSpace resolved(CodeSpace space, const ColorValue& color) {
    switch (space) {
    case CodeSpace::sRGB: return RGBSpace::sRGB;
    case CodeSpace::displayP3: return RGBSpace::displayP3;
    case CodeSpace::automatic: break;
    }
    return fitsSpace(color.converted(RGBSpace::sRGB)) ? RGBSpace::sRGB : RGBSpace::displayP3;
}

QString formatDecimal(int decimals, bool trimZeros, double x) {
    if (!std::isfinite(x))
        return QStringLiteral("0");
    const int digits = std::min(decimals, 8);
    double scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    const double n = std::round(std::fabs(x) * scale);
    const auto whole = std::int64_t(n / scale);
    const auto fraction = std::int64_t(n - scale * double(whole));
    QString text = QString::number(whole);
    if (decimals >= 1) {
        QString frac = QString::number(fraction).rightJustified(digits, QLatin1Char('0'));
        if (trimZeros)
            while (frac.endsWith(QLatin1Char('0')))
                frac.chop(1);
        if (!frac.isEmpty())
            text += QLatin1Char('.') + frac;
    }
    if (x < 0 && n > 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString hexDigits(bool includeAlpha, bool uppercase, double red, double green, double blue, double alpha) {
    QString out;
    auto add = [&](double c) { out += QStringLiteral("%1").arg(eightBit(c), 2, 16, QLatin1Char('0')); };
    add(red);
    add(green);
    add(blue);
    if (includeAlpha)
        add(alpha);
    return uppercase ? out.toUpper() : out.toLower();
}

FormattedColor format(ColorFormat fmt, const ColorValue& color, const FormatOptions& o) {
    const int percentDecimals = std::max(o.precision - 2, 0);
    const int alphaDecimals = std::max(o.precision, 2);
    const bool includeAlpha = o.alpha == AlphaMode::always || (o.alpha == AlphaMode::automatic && color.alpha < 0.9995);
    const QString a = num(alphaDecimals, color.alpha);
    const QString tail = includeAlpha ? QStringLiteral(" / ") + a : QString();
    const bool modern = o.cssSyntax == CSSSyntax::modern;
    const QString sep = QStringLiteral(", ");

    switch (fmt) {
    case ColorFormat::hex: {
        const auto m = color.rgb(RGBSpace::sRGB);
        const auto& c = m.color;
        return {QLatin1Char('#') + hexDigits(includeAlpha, o.uppercaseHex, c.red, c.green, c.blue, c.alpha), m.wasMapped};
    }
    case ColorFormat::rgb: {
        const auto m = color.rgb(RGBSpace::sRGB);
        const QString r = QString::number(eightBit(m.color.red)), g = QString::number(eightBit(m.color.green)),
                      b = QString::number(eightBit(m.color.blue));
        if (modern)
            return {QStringLiteral("rgb(") + r + ' ' + g + ' ' + b + tail + ')', m.wasMapped};
        if (includeAlpha)
            return {QStringLiteral("rgba(") + r + sep + g + sep + b + sep + a + ')', m.wasMapped};
        return {QStringLiteral("rgb(") + r + sep + g + sep + b + ')', m.wasMapped};
    }
    case ColorFormat::hsl:
    case ColorFormat::hsb: {
        const auto m = color.rgb(RGBSpace::sRGB);
        const auto& c = m.color;
        const Triple t = fmt == ColorFormat::hsl ? rgbToHSL(c.red, c.green, c.blue) : rgbToHSB(c.red, c.green, c.blue);
        const int d = o.wholeHSL ? 0 : percentDecimals;
        const double hue = (d == 0 && t[0] >= 359.5) ? 0 : t[0];
        const QString h = num(d, hue), s = num(d, t[1] * 100), l = num(d, t[2] * 100);
        if (fmt == ColorFormat::hsb) {
            if (includeAlpha)
                return {QStringLiteral("hsba(") + h + sep + s + QStringLiteral("%, ") + l + QStringLiteral("%, ") + a + ')',
                        m.wasMapped};
            return {QStringLiteral("hsb(") + h + sep + s + QStringLiteral("%, ") + l + QStringLiteral("%)"), m.wasMapped};
        }
        if (modern)
            return {QStringLiteral("hsl(") + h + ' ' + s + QStringLiteral("% ") + l + '%' + tail + ')', m.wasMapped};
        if (includeAlpha)
            return {QStringLiteral("hsla(") + h + sep + s + QStringLiteral("%, ") + l + QStringLiteral("%, ") + a + ')',
                    m.wasMapped};
        return {QStringLiteral("hsl(") + h + sep + s + QStringLiteral("%, ") + l + QStringLiteral("%)"), m.wasMapped};
    }
    case ColorFormat::lab: {
        const Triple lab = linearSRGBToLabD50(color.linearSRGB());
        return {QStringLiteral("lab(") + num(percentDecimals, lab[0]) + QStringLiteral("% ") + num(percentDecimals, lab[1]) +
                    ' ' + num(percentDecimals, lab[2]) + tail + ')',
                false};
    }
    case ColorFormat::oklch: {
        const Triple lch = color.oklch();
        return {QStringLiteral("oklch(") + num(percentDecimals, lch[0] * 100) + QStringLiteral("% ") +
                    num(o.precision, lch[1]) + ' ' + num(percentDecimals, lch[2]) + tail + ')',
                false};
    }
    case ColorFormat::displayP3: {
        const auto m = color.rgb(RGBSpace::displayP3);
        const auto& c = m.color;
        return {QStringLiteral("color(display-p3 ") + num(o.precision, c.red) + ' ' + num(o.precision, c.green) + ' ' +
                    num(o.precision, c.blue) + tail + ')',
                m.wasMapped};
    }
    case ColorFormat::swiftUI:
    case ColorFormat::appKit:
    case ColorFormat::uiKit:
    case ColorFormat::openGL: {
        const RGBSpace space = resolved(o.codeSpace, color);
        const bool p3 = space == RGBSpace::displayP3;
        const auto m = color.rgb(space);
        const auto& c = m.color;
        QString r = num(o.precision, c.red), g = num(o.precision, c.green), b = num(o.precision, c.blue),
                al = num(alphaDecimals, c.alpha);
        const QString rgbTail = r + QStringLiteral(", green: ") + g + QStringLiteral(", blue: ") + b;
        if (fmt == ColorFormat::swiftUI) {
            QString t = QStringLiteral("Color(") + (p3 ? QStringLiteral(".displayP3") : QStringLiteral(".sRGB")) +
                        QStringLiteral(", red: ") + rgbTail;
            if (includeAlpha)
                t += QStringLiteral(", opacity: ") + al;
            return {t + ')', m.wasMapped};
        }
        if (fmt == ColorFormat::appKit)
            return {(p3 ? QStringLiteral("NSColor(displayP3Red: ") : QStringLiteral("NSColor(srgbRed: ")) + rgbTail +
                        QStringLiteral(", alpha: ") + al + ')',
                    m.wasMapped};
        if (fmt == ColorFormat::uiKit)
            return {(p3 ? QStringLiteral("UIColor(displayP3Red: ") : QStringLiteral("UIColor(red: ")) + rgbTail +
                        QStringLiteral(", alpha: ") + al + ')',
                    m.wasMapped};
        for (QString* s : {&r, &g, &b, &al})
            if (!s->contains(QLatin1Char('.')))
                *s += QStringLiteral(".0");
        if (o.alpha == AlphaMode::never)
            return {QStringLiteral("vec3(") + r + sep + g + sep + b + ')', m.wasMapped};
        return {QStringLiteral("vec4(") + r + sep + g + sep + b + sep + al + ')', m.wasMapped};
    }
    }
    return {};
}

QString formatText(ColorFormat fmt, const ColorValue& color, const FormatOptions& options) {
    return format(fmt, color, options).text;
}

QString cssColorText(const ColorValue& c) {
    QString t = QStringLiteral("color(") + (c.space == RGBSpace::sRGB ? QStringLiteral("srgb") : QStringLiteral("display-p3")) +
                ' ' + formatDecimal(6, true, c.red) + ' ' + formatDecimal(6, true, c.green) + ' ' +
                formatDecimal(6, true, c.blue);
    if (c.alpha < 1)
        t += QStringLiteral(" / ") + formatDecimal(6, true, c.alpha);
    return t + ')';
}

QString descriptiveName(const ColorValue& color) {
    if (color.alpha < 0.05)
        return QStringLiteral("transparent");
    const Triple lch = color.oklch();
    const double L = lch[0], C = lch[1], H = lch[2];
    QStringList words;
    if (C < 0.035) {
        if (L >= 0.97)
            words << QStringLiteral("white");
        else if (L < 0.18)
            words << QStringLiteral("black");
        else if (L >= 0.8)
            words << QStringLiteral("light grey");
        else if (L < 0.45)
            words << QStringLiteral("dark grey");
        else
            words << QStringLiteral("grey");
    } else {
        QString hue;
        if (H < 15 || H >= 350)
            hue = L > 0.7 ? QStringLiteral("pink") : QStringLiteral("red");
        else if (H < 45)
            hue = QStringLiteral("red");
        else if (H < 70)
            hue = QStringLiteral("orange");
        else if (H < 115)
            hue = QStringLiteral("yellow");
        else if (H < 165)
            hue = QStringLiteral("green");
        else if (H < 215)
            hue = QStringLiteral("teal");
        else if (H < 275)
            hue = QStringLiteral("blue");
        else if (H < 315)
            hue = QStringLiteral("purple");
        else
            hue = QStringLiteral("pink");
        if ((hue == QLatin1String("orange") || hue == QLatin1String("yellow")) && L < 0.55)
            hue = QStringLiteral("brown");
        if (L > 0.82)
            words << QStringLiteral("light");
        else if (L < 0.42)
            words << QStringLiteral("dark");
        if (C < 0.08)
            words << QStringLiteral("muted");
        else if (C > 0.2)
            words << QStringLiteral("vivid");
        words << hue;
    }
    if (color.alpha < 0.995)
        words << QStringLiteral("(%1% opaque)").arg(std::lround(color.alpha * 100));
    return words.join(QLatin1Char(' '));
}

} // namespace vantrel
