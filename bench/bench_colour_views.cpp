// The contrast checker's fix card: both lightness searches on every drawing.
#include "tools/color_picker/picking/color_picker_settings.h"
#include "tools/color_picker/views/contrast_readings.h"

#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

// #808080 on white at 7:1: the text search finds #595959, the background one walks both ways and finds nothing.
void BM_FixRowsGreyOnWhiteAAA(benchmark::State& state) {
    ContrastState contrast;
    contrast.setText({RGBSpace::sRGB, 128 / 255.0, 128 / 255.0, 128 / 255.0, 1});
    contrast.setTarget(ContrastTarget::aaaNormal);
    const ColorPickerSettings settings;
    for (auto _ : state) {
        auto rows = fixRows(contrast, settings);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_FixRowsGreyOnWhiteAAA)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
