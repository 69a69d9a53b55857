// Colour model: decoding plus Lab of a million colours against Little CMS, one loupe
// pointer move over two captured Retina frames, and reading a large design-token file.
#include "tools/color_picker/model/color_value.h"
#include "tools/color_picker/model/ordered_json.h"
#include "tools/color_picker/model/pixel_reader.h"
#include "kit/base/virtual_main_loop.h"
#include "platform/displays/sim_displays.h"
#include "platform/platform.h"
#include "tools/color_picker/picking/color_picker_settings.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/picking/pick_session.h"

#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <nlohmann/json.hpp>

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

// One move of the running loupe session: map the point to a pixel, sample both stills, cut the
// 31 × 31 patch, write the value and the detail line, place the loupe.
struct NoWindows : PickSurfaces {
    void showOverlays(const std::vector<CoveredScreen>&, std::optional<std::uint32_t>) override {}
    QSizeF applyLoupe(std::uint32_t, double zoom, const LoupeContent& content) override {
        benchmark::DoNotOptimize(content.patch.constBits());
        return {zoom + 16, zoom + 82};
    }
    void placeLoupe(std::uint32_t, QPointF) override {}
    void showBar(const Screen&, std::function<void()>, std::function<void()>) override {}
    void updateBar(int, const QString&) override {}
    void announce(const QString&, int) override {}
    void beep() override {}
    void close() override {}
};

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
    VirtualMainLoop loop;
    SimDisplays displays(loop, nlohmann::json::parse(R"({"displays": [
        {"id": 1, "bounds": [0, 0, 1512, 982], "scale": 2}, {"id": 2, "bounds": [1512, 0, 1512, 982], "scale": 2}]})"));
    Platform platform;
    platform.loop = &loop;
    platform.displays = &displays;
    std::map<std::uint32_t, ColorCapture::Frame> frames;
    frames[1] = {1, {srgb, PixelColorSpace::named(kCGColorSpaceSRGB)}, std::nullopt};
    frames[2] = {2, {srgb, PixelColorSpace::named(kCGColorSpaceSRGB)}, PixelImage{wide, PixelColorSpace::named(kCGColorSpaceDisplayP3)}};
    ColorPickerSettings settings;
    settings.loupeCells = 31;
    PickSession session(platform, loop, std::move(frames),
                        {PickMode::copy, settings, settings.format, QStringLiteral("My Colours"), {}},
                        std::make_unique<NoWindows>());
    session.run([](PickSession::Outcome) {});
    int step = 0;
    for (auto _ : state) {
        // Every move lands on a new pixel, alternating between the displays.
        const double px = 100 + (step * 37) % 1300 + (step % 2) * 1512, py = 80 + (step * 53) % 900;
        ++step;
        session.moveTo(QPointF(px, py));
    }
    session.endEarly();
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
