// Test-only: one colour text per stdin line in, one JSON line out, for comparing against reference tables.
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/color_parser.h"
#include "tools/color_picker/model/contrast.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

using namespace vantrel;

namespace {

nlohmann::ordered_json triple(const Triple& t) { return nlohmann::ordered_json::array({t[0], t[1], t[2]}); }

nlohmann::ordered_json describe(const QString& input) {
    nlohmann::ordered_json out;
    out["input"] = input.toStdString();
    const auto parsed = ColorParser::parse(input);
    if (!parsed) {
        out["error"] = parsed.error().message.toStdString();
        return out;
    }
    const ColorValue& c = parsed.value().color;
    out["space"] = rawValue(c.space).toStdString();
    out["components"] = triple(c.components());
    out["alpha"] = c.alpha;
    out["wasMapped"] = parsed.value().wasMapped;
    out["srgb"] = triple(c.rgb(RGBSpace::sRGB).color.components());
    out["p3"] = triple(c.rgb(RGBSpace::displayP3).color.components());
    out["oklch"] = triple(c.oklch());
    out["lab"] = triple(linearSRGBToLabD50(c.linearSRGB()));
    out["luminance"] = relativeLuminance(c);
    out["name"] = descriptiveName(c).toStdString();
    nlohmann::ordered_json formats = nlohmann::ordered_json::object();
    for (ColorFormat f : allColorFormats())
        formats[rawValue(f).toStdString()] = formatText(f, c).toStdString();
    out["formats"] = formats;
    return out;
}

int contrast(const char* textArg, const char* backgroundArg, const char* targetArg) {
    const auto text = ColorParser::parse(QString::fromUtf8(textArg));
    const auto background = ColorParser::parse(QString::fromUtf8(backgroundArg));
    bool ok = false;
    const double target = QString::fromUtf8(targetArg).toDouble(&ok);
    if (!text || !background || !ok) {
        std::cerr << "colour-probe: unreadable colour or target\n";
        return 2;
    }
    const ColorValue& t = text.value().color;
    const ColorValue& b = background.value().color;
    const ColorValue& under = ColorValue::white();
    const ColorValue bg = b.alpha < 1 ? b.composited(under) : b;
    const ColorValue fg = t.alpha < 1 ? t.composited(bg) : t;
    auto fix = [](const std::optional<ColorValue>& c) {
        return c ? nlohmann::ordered_json(cssColorText(*c).toStdString()) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json out;
    out["ratio"] = measuredRatio(t, b, under);
    out["lc"] = apcaContrast(apcaLuminance(fg), apcaLuminance(bg));
    out["text_fix"] = fix(reachingContrast(t, true, b, under, target));
    out["background_fix"] = fix(reachingContrast(b, false, t, under, target));
    std::cout << out.dump() << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "contrast")
        return contrast(argv[2], argv[3], argv[4]);
    if (argc != 1) {
        std::cerr << "usage: colour-probe < colours, or colour-probe contrast <text> <background> <target>\n";
        return 2;
    }
    std::string line;
    while (std::getline(std::cin, line))
        std::cout << describe(QString::fromStdString(line)).dump() << '\n' << std::flush;
    return 0;
}
