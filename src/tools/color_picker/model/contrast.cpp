#include "tools/color_picker/model/contrast.h"

#include <cmath>

namespace vantrel {
namespace {

constexpr double kStep = 0.0025;
constexpr double kPi = 3.14159265358979323846;

ColorValue opaque(ColorValue c) {
    c.alpha = 1;
    return c;
}

ColorValue candidate(double lightness, double a, double b, double alpha) {
    const Triple lin = okLabToLinearSRGB({lightness, a, b});
    const double al = clamp01(alpha);
    const Triple s = linearToSRGB(lin);
    if (fitsSpace(s)) {
        const Triple c = clamped01(s);
        // Whole 8-bit steps, so the suggestion is exactly a HEX colour.
        auto step = [](double v) { return std::round(v * 255) / 255; };
        return {RGBSpace::sRGB, step(c[0]), step(c[1]), step(c[2]), al};
    }
    const Triple p = linearToSRGB(linearSRGBToLinearP3(lin));
    if (fitsSpace(p)) {
        const Triple c = clamped01(p);
        return {RGBSpace::displayP3, c[0], c[1], c[2], al};
    }
    const Triple lch = linearSRGBToOKLCH(lin);
    const Triple m = gamutMap(RGBSpace::displayP3, lch[0], lch[1], lch[2]);
    return {RGBSpace::displayP3, m[0], m[1], m[2], al};
}

} // namespace

double relativeLuminance(const ColorValue& color) { return color.xyzD65()[1]; }

double contrastRatio(double y1, double y2) {
    y1 = std::max(y1, 0.0);
    y2 = std::max(y2, 0.0);
    return (std::max(y1, y2) + 0.05) / (std::min(y1, y2) + 0.05);
}

double apcaLuminance(const ColorValue& color) {
    if (fitsSpace(color.converted(RGBSpace::sRGB))) {
        const ColorValue c = color.rgb(RGBSpace::sRGB).color;
        return 0.2126729 * std::pow(c.red, 2.4) + 0.7151522 * std::pow(c.green, 2.4) + 0.072175 * std::pow(c.blue, 2.4);
    }
    const ColorValue c = color.rgb(RGBSpace::displayP3).color;
    return 0.228982959480578 * std::pow(c.red, 2.4) + 0.691749262585238 * std::pow(c.green, 2.4) +
           0.0792677779341829 * std::pow(c.blue, 2.4);
}

double apcaContrast(double yt, double yb) {
    auto softClamp = [](double y) { return y > 0.022 ? y : y + std::pow(0.022 - y, 1.414); };
    yt = softClamp(yt);
    yb = softClamp(yb);
    if (std::fabs(yb - yt) < 0.0005)
        return 0;
    if (yb > yt) {
        const double s = (std::pow(yb, 0.56) - std::pow(yt, 0.57)) * 1.14;
        return s < 0.1 ? 0 : (s - 0.027) * 100;
    }
    const double s = (std::pow(yb, 0.65) - std::pow(yt, 0.62)) * 1.14;
    return s > -0.1 ? 0 : (s + 0.027) * 100;
}

double measuredRatio(const ColorValue& text, const ColorValue& background, const ColorValue& underlying) {
    ColorValue bg = background;
    if (bg.alpha < 1)
        bg = bg.composited(opaque(underlying));
    ColorValue fg = text;
    if (fg.alpha < 1)
        fg = fg.composited(bg);
    return contrastRatio(relativeLuminance(fg), relativeLuminance(bg));
}

std::optional<ColorValue> reachingContrast(const ColorValue& color, bool adjustingText, const ColorValue& other,
                                           const ColorValue& underlying, double target) {
    const Triple lch = color.oklch();
    const double L = lch[0];
    const double a = lch[1] * std::cos(lch[2] * kPi / 180);
    const double b = lch[1] * std::sin(lch[2] * kPi / 180);
    auto ratioOf = [&](const ColorValue& z) {
        return adjustingText ? measuredRatio(z, other, underlying) : measuredRatio(other, z, underlying);
    };
    if (ratioOf(color) >= target)
        return std::nullopt;
    std::optional<ColorValue> best;
    double bestDistance = 0;
    for (int d : {-1, 1}) {
        double l = L;
        while (true) {
            if (l < 0 || l > 1)
                break;
            l += d * kStep;
            const ColorValue cand = candidate(std::clamp(l, 0.0, 1.0), a, b, color.alpha);
            if (ratioOf(cand) >= target) {
                const double dist = std::fabs(l - L);
                if (!best || dist < bestDistance) {
                    best = cand;
                    bestDistance = dist;
                }
                break;
            }
        }
    }
    return best;
}

} // namespace vantrel
