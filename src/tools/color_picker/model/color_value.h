#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

using Triple = std::array<double, 3>;

enum class RGBSpace { sRGB, displayP3 };

QString rawValue(RGBSpace space);
std::optional<RGBSpace> rgbSpaceFromRaw(const QString& raw);

// 1.5/255: how far a component may stray outside 0…1 and still count as in the space.
inline constexpr double kFitTolerance = 0.0058823529411764705;
inline constexpr double kHuelessChroma = 0.0000001;

bool fitsSpace(const Triple& t, double tolerance = kFitTolerance);
Triple clamped01(const Triple& t);
double clamp01(double v);
// Half away from zero, 0 at or below zero: the 8-bit step of a component.
int eightBit(double c);

Triple srgbToLinear(const Triple& c);
Triple linearToSRGB(const Triple& x);
Triple linearP3ToLinearSRGB(const Triple& lin);
Triple linearSRGBToLinearP3(const Triple& lin);
Triple linearSRGBToOKLab(const Triple& lin);
Triple okLabToLinearSRGB(const Triple& lab);
Triple linearSRGBToLabD50(const Triple& lin);
Triple labD50ToLinearSRGB(const Triple& lab);
Triple linearSRGBToXYZ(const Triple& lin);
Triple rgbToHSL(double r, double g, double b);
Triple rgbToHSB(double r, double g, double b);
Triple hueChromaToRGB(double hue, double chroma, double m);
Triple hsbToRGB(double hue, double saturation, double brightness);
Triple gamutMap(RGBSpace target, double lightness, double chroma, double hue);
// OKLCH (hue 0 below the hueless chroma) of a linear-sRGB triple.
Triple linearSRGBToOKLCH(const Triple& lin);

struct MappedColor;

// Stand-in for a platform colour object: a named space (or none) and its components.
struct PlatformColor {
    QString spaceName;           // "sRGB", "displayP3", "extendedLinearSRGB" or anything else
    bool rgbModel = true;
    std::vector<double> components;
    double alpha = 1;
};

struct ColorValue {
    RGBSpace space = RGBSpace::sRGB;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static const ColorValue& white();
    static const ColorValue& black();

    Triple components() const { return {red, green, blue}; }
    Triple linearSRGB() const;
    Triple converted(RGBSpace target) const;
    MappedColor rgb(RGBSpace target) const;
    Triple oklch() const;
    Triple xyzD65() const;
    ColorValue normalized() const;
    static MappedColor fromOKLCH(double lightness, double chroma, double hue, double alpha);
    static std::optional<MappedColor> fromCGColor(const PlatformColor& color, double tolerance);
    // Fits a linear-sRGB triple into sRGB, else Display P3, else maps into Display P3.
    static MappedColor fromLinearSRGB(const Triple& lin, double alpha, double tolerance = kFitTolerance);
    static ColorValue fromComponents(RGBSpace space, double red, double green, double blue, double alpha = 1);
    ColorValue composited(const ColorValue& background) const;
    bool looksSame(const ColorValue& other) const;

    bool operator==(const ColorValue& o) const {
        return space == o.space && red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const ColorValue& o) const { return !(*this == o); }
};

struct MappedColor {
    ColorValue color;
    bool wasMapped = false;
    bool operator==(const MappedColor& o) const { return color == o.color && wasMapped == o.wasMapped; }
};

std::size_t qHash(const ColorValue& c, std::size_t seed = 0);

nlohmann::ordered_json toJson(const ColorValue& c);
std::optional<ColorValue> colorValueFromJson(const nlohmann::json& j);

// The colour tool's own folder inside Application Support.
QString colorPickerFolder(const QString& applicationSupport);

} // namespace vantrel
