// Every symbol file rendered once at 16, 32 and 64 px, tinted: first with the
// files still to be parsed (as at start-up), then again with them parsed.
#include "kit/ui/symbols.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

QStringList allSymbols() {
    QStringList names;
    for (const QFileInfo& file : QDir(QStringLiteral(":/symbols")).entryInfoList({QStringLiteral("*.svg")}, QDir::Files))
        names << file.completeBaseName();
    return names;
}

void renderAll(const QStringList& names) {
    for (int px : {16, 32, 64}) {
        QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
        for (const QString& name : names) {
            image.fill(Qt::transparent);
            QPainter p(&image);
            vantrel::paintSymbol(p, QRectF(0, 0, px, px), name, QColor(30, 90, 200));
            p.end();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}

// Runs once, before the files are parsed: the cost a first window pays.
void BM_RenderEveryIconFirstTime(benchmark::State& state) {
    const QStringList names = allSymbols();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        renderAll(names);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["icons"] = double(names.size());
}
BENCHMARK(BM_RenderEveryIconFirstTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RenderEveryIcon(benchmark::State& state) {
    const QStringList names = allSymbols();
    for (auto _ : state) renderAll(names);
    state.counters["icons"] = double(names.size());
}
BENCHMARK(BM_RenderEveryIcon)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
