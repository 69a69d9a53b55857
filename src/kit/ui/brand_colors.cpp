#include "kit/ui/brand_colors.h"

namespace vantrel::brand {

namespace {
DynamicColor pair(std::uint32_t light, std::uint32_t dark) { return {rgbColor(light), rgbColor(dark)}; }
} // namespace

// The asset colours: a calm blue accent that keeps contrast on both
// appearances, and success/danger tones matched to it.
const DynamicColor& accentColor() { static const DynamicColor c = pair(0x2563EB, 0x3B82F6); return c; }
const DynamicColor& accentText() { static const DynamicColor c = pair(0x1D4ED8, 0x7AAEFF); return c; }
const DynamicColor& blue() { static const DynamicColor c = pair(0x1A68EA, 0x4C8DF6); return c; }
const DynamicColor& deepBlue() { static const DynamicColor c = pair(0x0D3F9E, 0x2F5FC4); return c; }
const DynamicColor& success() { static const DynamicColor c = pair(0x1F9D55, 0x34C77B); return c; }
const DynamicColor& danger() { static const DynamicColor c = pair(0xD92D20, 0xFF5A4E); return c; }

const DynamicColor& warning() { static const DynamicColor c = pair(0xFF9500, 0xFF9F0A); return c; }
const DynamicColor& info() { static const DynamicColor c = pair(0x007AFF, 0x0A84FF); return c; }

const DynamicColor& graphite() { static const DynamicColor c = DynamicColor::fixed(rgbColor(0x2C2F35)); return c; }
const DynamicColor& mist() { static const DynamicColor c = DynamicColor::fixed(rgbColor(0xC3C9D2)); return c; }
const DynamicColor& violet() { static const DynamicColor c = DynamicColor::fixed(rgbColor(0x7D4CDB)); return c; }
const DynamicColor& rose() { static const DynamicColor c = DynamicColor::fixed(rgbColor(0xE0457B)); return c; }

const DynamicColor& systemYellow() { static const DynamicColor c = pair(0xFFCC00, 0xFFD60A); return c; }

} // namespace vantrel::brand
