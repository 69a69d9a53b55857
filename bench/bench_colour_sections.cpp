// The colour picker's shades and palettes sections: a slider step of the shade scale, and a
// 2,000-swatch palette laid out and painted, both offscreen; and the Copy Palette text.
#include "tools/color_picker/views/color_picker_test_support.h"
#include "tools/color_picker/views/palettes_section.h"
#include "tools/color_picker/views/shades_section.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

void paint(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    widget.render(&painter);
}

// One step of the "Lightest" slider: new settings, the scale and its 22 ratios, relayout and paint.
void BM_ShadesSliderStep(benchmark::State& state) {
    testing::ColorPickerTestSupport t;
    ShadesSection section(*t.store, nullptr);
    section.setAttribute(Qt::WA_DontShowOnScreen);
    section.resize(900, 900);
    section.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        ColorPickerSettings s = t.store->settings();
        s.shades.lightest = 0.90 + 0.001 * (step++ % 80);
        t.store->setSettings(s);
        // The queued rebuild, the relayout, and one paint (the offscreen one, not the window's too).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        section.layout()->activate();
        paint(section);
    }
}
BENCHMARK(BM_ShadesSliderStep)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

Palette bigPalette(int count) {
    Palette p{QUuid::createUuid(), QStringLiteral("Big"), {}, {}, QDateTime::currentDateTimeUtc()};
    for (int i = 0; i < count; ++i)
        p.swatches.push_back({QUuid::createUuid(), QStringLiteral("Colour %1").arg(i), {},
                              {RGBSpace::sRGB, (i % 256) / 255.0, ((i * 7) % 256) / 255.0, ((i * 13) % 256) / 255.0, 1}});
    return p;
}

// The section made with the active 2,000-swatch palette, laid out and painted.
void BM_PalettesSection2000Swatches(benchmark::State& state) {
    testing::ColorPickerTestSupport t;
    const Palette big = bigPalette(2000);
    t.store->library().update(QStringLiteral("Setup"), nullptr, [&](auto& list) { list = {big}; });
    for (auto _ : state) {
        // In the page's scroll area, a window's size of it painted.
        QScrollArea window;
        window.setWidgetResizable(true);
        window.setWidget(new PalettesSection(*t.store, nullptr));
        window.setAttribute(Qt::WA_DontShowOnScreen); // one paint: ours
        window.resize(1000, 800);
        window.show();
        paint(window);
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PalettesSection2000Swatches)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CopyPalette2000Swatches(benchmark::State& state) {
    const Palette big = bigPalette(2000);
    const ColorPickerSettings settings;
    for (auto _ : state) {
        QString text = paletteCopyText(settings, big);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_CopyPalette2000Swatches)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
