#include "tools/color_picker/model/color_value.h"

#include <QDir>
#include <QHash>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using Matrix = std::array<Triple, 3>;

// The decimal matrices of the CSS colour sample code; recomputed forms differ in the last digits.
constexpr Matrix kSRGBToXYZ{{{0.41239079926595934, 0.357584339383878, 0.1804807884018343},
                             {0.21263900587151027, 0.715168678767756, 0.07219231536073371},
                             {0.01933081871559182, 0.11919477979462598, 0.9505321522496607}}};
constexpr Matrix kXYZToSRGB{{{3.2409699419045226, -1.537383177570094, -0.4986107602930034},
                             {-0.9692436362808796, 1.8759675015077202, 0.04155505740717559},
                             {0.05563007969699366, -0.20397695888897652, 1.0569715142428786}}};
constexpr Matrix kP3ToXYZ{{{0.4865709486482162, 0.26566769316909306, 0.1982172852343625},
                           {0.2289745640697488, 0.6917385218365064, 0.079286914093745},
                           {0, 0.04511338185890264, 1.043944368900976}}};
constexpr Matrix kXYZToP3{{{2.493496911941425, -0.9313836179191239, -0.40271078445071684},
                           {-0.8294889695615747, 1.7626640603183463, 0.023624685841943577},
                           {0.03584583024378447, -0.07617238926804182, 0.9568845240076872}}};
constexpr Matrix kD65ToD50{{{1.0479298208405488, 0.022946793341019088, -0.05019222954313557},
                            {0.029627815688159344, 0.990434484573249, -0.01707382502938514},
                            {-0.009243058152591178, 0.015055144896577895, 0.7518742899580008}}};
constexpr Matrix kD50ToD65{{{0.9554734527042182, -0.023098536874261423, 0.0632593086610217},
                            {-0.028369706963208136, 1.0099954580058226, 0.021041398966943008},
                            {0.012314001688319899, -0.020507696433477912, 1.3303659366080753}}};
constexpr double kD50X = 0.9642956764295677;
constexpr double kD50Z = 0.8251046025104602;
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;
constexpr double kMappingTolerance = 0.000001;
constexpr double kJND = 0.02;
constexpr double kSearchEpsilon = 0.0001;
constexpr double kDuplicateDistance = 0.002;
constexpr double kPi = 3.14159265358979323846;

Triple mul(const Matrix& m, const Triple& v) {
    Triple out{};
    for (int i = 0; i < 3; ++i)
        out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return out;
}

double distance(const Triple& a, const Triple& b) {
    const double d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

bool withinMappingTolerance(const Triple& t) {
    for (double c : t)
        if (!(c >= -kMappingTolerance && c <= 1 + kMappingTolerance))
            return false;
    return true;
}

Triple linearInSpace(RGBSpace space, const Triple& encoded) {
    const Triple lin = srgbToLinear(encoded);
    return space == RGBSpace::displayP3 ? linearP3ToLinearSRGB(lin) : lin;
}

} // namespace

QString rawValue(RGBSpace space) {
    return space == RGBSpace::sRGB ? QStringLiteral("sRGB") : QStringLiteral("displayP3");
}

std::optional<RGBSpace> rgbSpaceFromRaw(const QString& raw) {
    if (raw == QLatin1String("sRGB"))
        return RGBSpace::sRGB;
    if (raw == QLatin1String("displayP3"))
        return RGBSpace::displayP3;
    return std::nullopt;
}

bool fitsSpace(const Triple& t, double tolerance) {
    for (double c : t)
        if (!(c >= -tolerance && c <= 1 + tolerance))
            return false;
    return true;
}

double clamp01(double v) {
    if (!(v > 0))
        return 0;
    return v > 1 ? 1 : v;
}

Triple clamped01(const Triple& t) { return {clamp01(t[0]), clamp01(t[1]), clamp01(t[2])}; }

int eightBit(double c) {
    if (!(c > 0))
        return 0;
    return int(std::round(std::min(c, 1.0) * 255));
}

Triple srgbToLinear(const Triple& c) {
    Triple out{};
    for (int i = 0; i < 3; ++i) {
        const double a = std::fabs(c[i]);
        const double v = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
        out[i] = std::copysign(v, c[i]);
    }
    return out;
}

Triple linearToSRGB(const Triple& x) {
    Triple out{};
    for (int i = 0; i < 3; ++i) {
        const double a = std::fabs(x[i]);
        const double v = a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 0.4166666666666667) - 0.055;
        out[i] = std::copysign(v, x[i]);
    }
    return out;
}

Triple linearP3ToLinearSRGB(const Triple& lin) { return mul(kXYZToSRGB, mul(kP3ToXYZ, lin)); }
Triple linearSRGBToLinearP3(const Triple& lin) { return mul(kXYZToP3, mul(kSRGBToXYZ, lin)); }
Triple linearSRGBToXYZ(const Triple& lin) { return mul(kSRGBToXYZ, lin); }

Triple linearSRGBToOKLab(const Triple& c) {
    const double l = 0.4122214708 * c[0] + 0.5363325363 * c[1] + 0.0514459929 * c[2];
    const double m = 0.2119034982 * c[0] + 0.6806995451 * c[1] + 0.1073969566 * c[2];
    const double s = 0.0883024619 * c[0] + 0.2817188376 * c[1] + 0.6299787005 * c[2];
    const double l_ = std::cbrt(l), m_ = std::cbrt(m), s_ = std::cbrt(s);
    return {0.2104542553 * l_ + 0.793617785 * m_ - 0.0040720468 * s_,
            1.9779984951 * l_ - 2.428592205 * m_ + 0.4505937099 * s_,
            0.0259040371 * l_ + 0.7827717662 * m_ - 0.808675766 * s_};
}

Triple okLabToLinearSRGB(const Triple& lab) {
    const double L = lab[0], a = lab[1], b = lab[2];
    const double l_ = L + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = L - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = L - 0.0894841775 * a - 1.291485548 * b;
    const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s};
}

Triple linearSRGBToLabD50(const Triple& lin) {
    const Triple d50 = mul(kD65ToD50, mul(kSRGBToXYZ, lin));
    auto f = [](double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116; };
    const double fx = f(d50[0] / kD50X), fy = f(d50[1]), fz = f(d50[2] / kD50Z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

Triple labD50ToLinearSRGB(const Triple& lab) {
    const double L = lab[0];
    const double fy = (L + 16) / 116, fx = fy + lab[1] / 500, fz = fy - lab[2] / 200;
    const double y = L > 8 ? fy * fy * fy : L / kKappa;
    const double fx3 = fx * fx * fx, fz3 = fz * fz * fz;
    const double x = fx3 > kEpsilon ? fx3 : (116 * fx - 16) / kKappa;
    const double z = fz3 > kEpsilon ? fz3 : (116 * fz - 16) / kKappa;
    return mul(kXYZToSRGB, mul(kD50ToD65, Triple{kD50X * x, y, kD50Z * z}));
}

namespace {
// Hue and d of the shared HSL/HSB step; d ≤ 1e-12 means no hue.
std::pair<double, double> hueOf(double r, double g, double b, double mx, double mn) {
    const double d = mx - mn;
    if (d <= 1e-12)
        return {0, d};
    double sector;
    if (mx == r)
        sector = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        sector = (b - r) / d + 2;
    else
        sector = (r - g) / d + 4;
    double hue = 60 * sector;
    if (hue >= 360)
        hue -= 360;
    return {hue, d};
}
} // namespace

Triple rgbToHSL(double r, double g, double b) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    const auto [hue, d] = hueOf(r, g, b, mx, mn);
    if (d <= 1e-12)
        return {0, 0, l};
    const double s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    return {hue, s, l};
}

Triple rgbToHSB(double r, double g, double b) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const auto [hue, d] = hueOf(r, g, b, mx, mn);
    if (d <= 1e-12)
        return {0, 0, mx};
    return {hue, mx > 0 ? d / mx : 0, mx};
}

Triple hueChromaToRGB(double hue, double chroma, double m) {
    const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
    const double x = chroma * (1 - std::fabs(h - 2 * std::trunc(h / 2) - 1));
    Triple t;
    if (h < 1)
        t = {chroma, x, 0};
    else if (h < 2)
        t = {x, chroma, 0};
    else if (h < 3)
        t = {0, chroma, x};
    else if (h < 4)
        t = {0, x, chroma};
    else if (h < 5)
        t = {x, 0, chroma};
    else
        t = {chroma, 0, x};
    return {t[0] + m, t[1] + m, t[2] + m};
}

Triple hsbToRGB(double hue, double saturation, double brightness) {
    const double c = saturation * brightness;
    return hueChromaToRGB(hue, c, brightness - c);
}

Triple gamutMap(RGBSpace target, double L, double C, double H) {
    if (L >= 1)
        return {1, 1, 1};
    if (L <= 0)
        return {0, 0, 0};
    const double rad = H * kPi / 180;
    const double cs = std::cos(rad), sn = std::sin(rad);
    auto candidate = [&](double k) {
        Triple lin = okLabToLinearSRGB({L, k * cs, k * sn});
        if (target == RGBSpace::displayP3)
            lin = linearSRGBToLinearP3(lin);
        return linearToSRGB(lin);
    };
    auto deltaE = [&](const Triple& clipped, double k) {
        return distance(linearSRGBToOKLab(linearInSpace(target, clipped)), Triple{L, k * cs, k * sn});
    };
    const Triple origin = candidate(C);
    if (withinMappingTolerance(origin))
        return clamped01(origin);
    Triple clipped = clamped01(origin);
    if (deltaE(clipped, C) < kJND)
        return clipped;
    if (C <= kSearchEpsilon)
        return clipped;
    double lo = 0, hi = C;
    bool loInGamut = true;
    while (hi - lo > kSearchEpsilon) {
        const double k = (lo + hi) / 2;
        const Triple cand = candidate(k);
        if (loInGamut && withinMappingTolerance(cand)) {
            lo = k;
            continue;
        }
        clipped = clamped01(cand);
        const double e = deltaE(clipped, k);
        if (e < kJND) {
            if (kJND - e < kSearchEpsilon)
                return clipped;
            loInGamut = false;
            lo = k;
        } else {
            hi = k;
        }
    }
    return clipped;
}

Triple linearSRGBToOKLCH(const Triple& lin) {
    const Triple lab = linearSRGBToOKLab(lin);
    const double c = std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]);
    double h = std::atan2(lab[2], lab[1]) * 180 / kPi;
    if (h < 0)
        h += 360;
    if (c < kHuelessChroma)
        h = 0;
    return {lab[0], c, h};
}

const ColorValue& ColorValue::white() {
    static const ColorValue value{RGBSpace::sRGB, 1, 1, 1, 1};
    return value;
}

const ColorValue& ColorValue::black() {
    static const ColorValue value{RGBSpace::sRGB, 0, 0, 0, 1};
    return value;
}

Triple ColorValue::linearSRGB() const { return linearInSpace(space, components()); }

Triple ColorValue::converted(RGBSpace target) const {
    if (target == space)
        return components();
    Triple lin = linearSRGB();
    if (target == RGBSpace::displayP3)
        lin = linearSRGBToLinearP3(lin);
    return linearToSRGB(lin);
}

MappedColor ColorValue::rgb(RGBSpace target) const {
    const Triple c = converted(target);
    Triple out;
    bool mapped = false;
    if (fitsSpace(c)) {
        out = clamped01(c);
    } else {
        const Triple lch = oklch();
        out = gamutMap(target, lch[0], lch[1], lch[2]);
        mapped = true;
    }
    return {{target, out[0], out[1], out[2], clamp01(alpha)}, mapped};
}

Triple ColorValue::oklch() const { return linearSRGBToOKLCH(linearSRGB()); }

Triple ColorValue::xyzD65() const { return mul(kSRGBToXYZ, linearSRGB()); }

MappedColor ColorValue::fromLinearSRGB(const Triple& lin, double alpha, double tolerance) {
    const double a = clamp01(alpha);
    const Triple s = linearToSRGB(lin);
    if (fitsSpace(s, tolerance)) {
        const Triple c = clamped01(s);
        return {{RGBSpace::sRGB, c[0], c[1], c[2], a}, false};
    }
    const Triple p = linearToSRGB(linearSRGBToLinearP3(lin));
    if (fitsSpace(p, tolerance)) {
        const Triple c = clamped01(p);
        return {{RGBSpace::displayP3, c[0], c[1], c[2], a}, false};
    }
    const Triple lch = linearSRGBToOKLCH(lin);
    const Triple m = gamutMap(RGBSpace::displayP3, lch[0], lch[1], lch[2]);
    return {{RGBSpace::displayP3, m[0], m[1], m[2], a}, true};
}

ColorValue ColorValue::normalized() const { return fromLinearSRGB(linearSRGB(), alpha).color; }

MappedColor ColorValue::fromOKLCH(double L, double C, double H, double alpha) {
    const double rad = H * kPi / 180;
    return fromLinearSRGB(okLabToLinearSRGB({L, C * std::cos(rad), C * std::sin(rad)}), alpha);
}

std::optional<MappedColor> ColorValue::fromCGColor(const PlatformColor& color, double tolerance) {
    const auto& comps = color.components;
    if (comps.size() < 3 || !color.rgbModel)
        return std::nullopt;
    const Triple first{comps[0], comps[1], comps[2]};
    Triple lin;
    if (color.spaceName == QLatin1String("sRGB"))
        lin = srgbToLinear(first);
    else if (color.spaceName == QLatin1String("displayP3"))
        lin = linearP3ToLinearSRGB(srgbToLinear(first));
    else if (color.spaceName == QLatin1String("extendedLinearSRGB"))
        lin = first;
    else
        return std::nullopt; // no colour services here to match other spaces
    return fromLinearSRGB(lin, color.alpha, tolerance);
}

ColorValue ColorValue::fromComponents(RGBSpace space, double red, double green, double blue, double alpha) {
    return ColorValue{space, red, green, blue, alpha}.normalized();
}

ColorValue ColorValue::composited(const ColorValue& background) const {
    if (alpha >= 1)
        return *this;
    const bool wide = !fitsSpace(converted(RGBSpace::sRGB)) || !fitsSpace(background.converted(RGBSpace::sRGB));
    const RGBSpace w = wide ? RGBSpace::displayP3 : RGBSpace::sRGB;
    const ColorValue f = rgb(w).color;
    const ColorValue b = background.rgb(w).color;
    const double a = alpha;
    const double ab = b.alpha;
    const double ao = a + ab * (1 - a);
    if (ao <= 0)
        return {RGBSpace::sRGB, 0, 0, 0, 0};
    auto blend = [&](double fc, double bc) { return (a * fc + ab * (1 - a) * bc) / ao; };
    const ColorValue out{w, blend(f.red, b.red), blend(f.green, b.green), blend(f.blue, b.blue), std::min(1.0, ao)};
    return out.normalized();
}

bool ColorValue::looksSame(const ColorValue& other) const {
    const ColorValue a = rgb(RGBSpace::sRGB).color;
    const ColorValue b = other.rgb(RGBSpace::sRGB).color;
    if (eightBit(a.red) != eightBit(b.red) || eightBit(a.green) != eightBit(b.green) ||
        eightBit(a.blue) != eightBit(b.blue))
        return false;
    if (eightBit(alpha) != eightBit(other.alpha))
        return false;
    if (space != other.space)
        return false;
    if (space == RGBSpace::sRGB)
        return true;
    return distance(linearSRGBToOKLab(linearSRGB()), linearSRGBToOKLab(other.linearSRGB())) < kDuplicateDistance;
}

std::size_t qHash(const ColorValue& c, std::size_t seed) {
    // +0.0 folds negative zero into zero so equal values hash alike.
    return qHashMulti(seed, rawValue(c.space), c.red + 0.0, c.green + 0.0, c.blue + 0.0, c.alpha + 0.0);
}

nlohmann::ordered_json toJson(const ColorValue& c) {
    nlohmann::ordered_json j;
    j["space"] = rawValue(c.space).toStdString();
    j["red"] = c.red;
    j["green"] = c.green;
    j["blue"] = c.blue;
    j["alpha"] = c.alpha;
    return j;
}

std::optional<ColorValue> colorValueFromJson(const nlohmann::json& j) {
    if (!j.is_object())
        return std::nullopt;
    auto sp = j.find("space");
    if (sp == j.end() || !sp->is_string())
        return std::nullopt;
    const auto space = rgbSpaceFromRaw(QString::fromStdString(sp->get<std::string>()));
    if (!space)
        return std::nullopt;
    ColorValue out;
    out.space = *space;
    for (auto [key, field] : {std::pair{"red", &out.red}, std::pair{"green", &out.green},
                              std::pair{"blue", &out.blue}, std::pair{"alpha", &out.alpha}}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number())
            return std::nullopt;
        *field = it->get<double>();
    }
    return out;
}

QString colorPickerFolder(const QString& applicationSupport) {
    return QDir(applicationSupport).filePath(QStringLiteral("Color Picker"));
}

} // namespace vantrel
