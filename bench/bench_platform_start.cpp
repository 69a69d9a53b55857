// The platform's share of start-up: the simulated Mac, the single-instance
// check with no other copy, the presence socket and the first defaults read.
#include "kit/base/qt_main_loop.h"
#include "platform/apps/presence_server.h"
#include "platform/core/plist_user_defaults.h"
#include "platform/core/property_list.h"
#include "platform/host/host_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

void isolate(const QString& home) {
    for (const char* sub : {".config", ".local/share", ".cache", ".local/state", "run"}) QDir(home).mkpath(sub);
    QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/.local/share"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/.cache"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + "/.local/state"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + "/run"));
    qunsetenv("VANTREL_SIM");
    qunsetenv("VANTREL_SIM_ROOT");
}

void BM_PlatformStart(benchmark::State& state) {
    QTemporaryDir home;
    isolate(home.path());
    vantrel::QtMainLoop loop;
    for (auto _ : state) {
        vantrel::HostPlatform sim(vantrel::PlatformRole::app, &loop,
                                  {"com.example.VantrelBench", vantrel::Backend::simulated, {}, nullptr});
        benchmark::DoNotOptimize(sim.ensureSingleInstance());
        benchmark::DoNotOptimize(sim.announcePresence([] {}));
    }
}
BENCHMARK(BM_PlatformStart)->Unit(benchmark::kMicrosecond);

// A domain the size a user with every tool set up would have: about forty
// JSON settings records.
void BM_FirstDefaultsRead(benchmark::State& state) {
    QTemporaryDir dir;
    QVariantMap domain;
    for (int i = 0; i < 40; ++i) domain.insert(QString("tool%1.settings").arg(i), QByteArray(2000, 'x'));
    const QString path = dir.path() + "/domain.plist";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(vantrel::plist::toBinary(domain));
    f.close();
    for (auto _ : state) {
        vantrel::PlistUserDefaults defaults(path);
        benchmark::DoNotOptimize(defaults.data("tool7.settings"));
    }
}
BENCHMARK(BM_FirstDefaultsRead)->Unit(benchmark::kMicrosecond);

} // namespace

