// Process facts for the whole machine from a cold cache, against procps'
// `ps -eo pid,ppid,comm,args` listing the same.

#include "platform/process/proc_folder.h"
#include "tools/battery_care/services/energy.h"

#include <QProcess>
#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

void BM_ColdProcessFacts(benchmark::State& state) {
    ProcFolder proc;
    for (auto _ : state) {
        std::vector<std::int32_t> pids;
        for (std::int64_t pid : proc.processIds()) pids.push_back(std::int32_t(pid));
        energy::FactsCache cache;
        benchmark::DoNotOptimize(energy::gatherFacts(pids, cache, proc));
    }
}
BENCHMARK(BM_ColdProcessFacts)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_PsListing(benchmark::State& state) {
    for (auto _ : state) {
        QProcess ps;
        ps.start(QStringLiteral("/usr/bin/ps"), {"-eo", "pid,ppid,comm,args"});
        ps.waitForFinished(10000);
        benchmark::DoNotOptimize(ps.readAllStandardOutput());
    }
}
BENCHMARK(BM_PsListing)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace
