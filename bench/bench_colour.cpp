// Colour model: decoding plus Lab of a million colours against Little CMS, one loupe
// pointer move over two captured Retina frames, and reading a large design-token file.
#include "tools/color_picker/model/color_value.h"
#include "tools/color_picker/model/ordered_json.h"
#include "tools/color_picker/model/pixel_reader.h"
#include "tools/color_picker/picking/color_picker_settings.h"

#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <lcms2.h>

using namespace vantrel;

namespace {

constexpr int kColours = 1'000'000;

const std::vector<float>& colours() {
    static const std::vector<float> data = [] {
        std::vector<float> v(std::size_t(kColours) * 3);
        QRandomGenerator random(7);
        for (float& f : v)
            f = float(random.bounded(256)) / 255.0f;
        return v;
    }();
    return data;
}

void BM_DecodeAndLabD50(benchmark::State& state) {
    const auto& in = colours();
    std::vector<double> out(in.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.size(); i += 3) {
            const Triple lab = linearSRGBToLabD50(srgbToLinear({in[i], in[i + 1], in[i + 2]}));
            out[i] = lab[0], out[i + 1] = lab[1], out[i + 2] = lab[2];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kColours);
}
BENCHMARK(BM_DecodeAndLabD50)->Unit(benchmark::kMillisecond);

void BM_Lcms2FloatSRGBToLab(benchmark::State& state) {
    const auto& in = colours();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_FLT, lab, TYPE_Lab_FLT, INTENT_RELATIVE_COLORIMETRIC, 0);
    std::vector<float> out(in.size());
    for (auto _ : state) {
        cmsDoTransform(t, in.data(), out.data(), kColours);
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    state.SetItemsProcessed(state.iterations() * kColours);
}
BENCHMARK(BM_Lcms2FloatSRGBToLab)->Unit(benchmark::kMillisecond);

// One move: map the point to a pixel, sample both stills, fit, write the value text.
// The 31 × 31 patch belongs to the loupe session, which is not built yet.
void BM_LoupeMove(benchmark::State& state) {
    QImage srgb(3024, 1964, QImage::Format_ARGB32);
    QImage wide(3024, 1964, QImage::Format_ARGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < srgb.height(); ++y) {
        auto* a = reinterpret_cast<quint32*>(srgb.scanLine(y));
        auto* b = reinterpret_cast<quint32*>(wide.scanLine(y));
        for (int x = 0; x < srgb.width(); ++x)
            a[x] = b[x] = 0xFF000000u | random.bounded(0x1000000u);
    }
    const PixelImage frame{srgb, PixelColorSpace::named(kCGColorSpaceSRGB)};
    const PixelImage wideFrame{wide, PixelColorSpace::named(kCGColorSpaceDisplayP3)};
    const ColorPickerSettings settings;
    int step = 0;
    for (auto _ : state) {
        const double px = 100 + (step * 37) % 1300, py = 80 + (step * 53) % 900;
        ++step;
        const auto x = std::int64_t(std::floor(3024 * px / 1512.0));
        const auto y = std::int64_t(std::floor(1964 * py / 982.0));
        auto fitted = PixelReader::color(*PixelReader::sample(frame, x, y), ColorOrigin::Kind::screen, true);
        const auto w = PixelReader::color(*PixelReader::sample(wideFrame, x, y), ColorOrigin::Kind::screen, true);
        if (w.color.space == RGBSpace::displayP3)
            fitted = w;
        benchmark::DoNotOptimize(settings.render(fitted.color, settings.format));
    }
}
BENCHMARK(BM_LoupeMove)->Unit(benchmark::kMicrosecond);

void BM_OrderedJSONParse5MB(benchmark::State& state) {
    QString text = QStringLiteral("{\n  \"brand\": {\n");
    int i = 0;
    while (text.size() < 5 * 1024 * 1024) {
        text += QStringLiteral("    \"colour-%1\": {\"$type\": \"color\", \"$value\": {\"colorSpace\": \"srgb\", "
                               "\"components\": [0.%2, 0.5, 0.25], \"alpha\": 1}, \"$description\": \"Token %1\"},\n")
                    .arg(i)
                    .arg(i % 1000);
        ++i;
    }
    text += QStringLiteral("    \"last\": \"#ffffff\"\n  }\n}\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(OrderedJSON::parse(text).ok());
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
    state.counters["tokens"] = i;
}
BENCHMARK(BM_OrderedJSONParse5MB)->Unit(benchmark::kMillisecond);

} // namespace
