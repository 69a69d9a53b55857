#include "tools/color_picker/model/vision_deficiency.h"

namespace vantrel {

namespace {

using Matrix = std::array<Triple, 3>;

// Full-severity matrices of Machado, Oliveira and Fernandes (2009); Rec. 709 luminance for no colour vision.
constexpr std::array<Matrix, 4> kMatrices{{
    {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
    {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
    {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
    {{{0.2126, 0.7152, 0.0722}, {0.2126, 0.7152, 0.0722}, {0.2126, 0.7152, 0.0722}}},
}};

} // namespace

QString rawValue(VisionDeficiency d) {
    switch (d) {
    case VisionDeficiency::protanopia: return QStringLiteral("protanopia");
    case VisionDeficiency::deuteranopia: return QStringLiteral("deuteranopia");
    case VisionDeficiency::tritanopia: return QStringLiteral("tritanopia");
    case VisionDeficiency::achromatopsia: return QStringLiteral("achromatopsia");
    }
    return {};
}

std::optional<VisionDeficiency> visionDeficiencyFromRaw(const QString& raw) {
    for (auto d : kVisionDeficiencies)
        if (rawValue(d) == raw)
            return d;
    return std::nullopt;
}

ColorValue simulate(VisionDeficiency d, const ColorValue& color) {
    const Triple lin = srgbToLinear(color.rgb(RGBSpace::sRGB).color.components());
    const Matrix& m = kMatrices[static_cast<std::size_t>(d)];
    Triple out{};
    for (std::size_t r = 0; r < 3; ++r) {
        const double v = m[r][0] * lin[0] + m[r][1] * lin[1] + m[r][2] * lin[2];
        out[r] = v <= 0 ? 0 : (v > 1 ? 1 : v);
    }
    const Triple c = linearToSRGB(out);
    return {RGBSpace::sRGB, c[0], c[1], c[2], clamp01(color.alpha)};
}

} // namespace vantrel
