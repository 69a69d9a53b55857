// Auto Quit: one decision pass over many tracked apps, the activity log's
// append and background rewrite, and the idle app's wake-ups with apps tracked.
#include "kit/base/virtual_main_loop.h"
#include "platform/core/property_list.h"
#include "platform/core/user_defaults.h"
#include "platform/devices/sim_session_events.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/process/sim_processes.h"
#include "platform/windows/sim_windows.h"
#include "tools/auto_quit/core/auto_quit_log.h"
#include "tools/auto_quit/core/auto_quit_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

nlohmann::json manyApps(int count) {
    nlohmann::json apps = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        apps.push_back({{"pid", 6000 + i},
                        {"name", "App " + std::to_string(i)},
                        {"bundleId", "com.example.app" + std::to_string(i)},
                        {"launchDate", 700000000 + i}});
    }
    return {{"apps", apps}};
}

// A decision pass: 300 tracked apps with Hide rules and no protections, 50
// of them due (a one-minute rule), the rest an hour away.
void BM_DecisionPassThreeHundredAppsFiftyDue(benchmark::State& state) {
    const nlohmann::json scenario = manyApps(300);
    QTemporaryDir folder;
    std::size_t hidden = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VirtualMainLoop loop;
        SimWindows windows(loop, nullptr, scenario);
        SimProcesses processes(scenario);
        SimSessionEvents session;
        SimSystemPermissions permissions;
        permissions.setAllowed(SimSystemPermissions::Kind::accessibility, true);
        MemoryUserDefaults defaults;
        AutoQuitStore::Dependencies deps;
        deps.loop = &loop;
        deps.defaults = &defaults;
        deps.workspace = &windows;
        deps.session = &session;
        deps.permissions = &permissions;
        deps.sources = {&processes, nullptr, &processes, &windows, &permissions};
        deps.applicationSupport = folder.path();
        deps.ownBundleID = QStringLiteral("com.vantrel.Vantrel");
        deps.runChecks = [&loop](auto job, auto done) { loop.post([job, done] { done(job()); }); };
        AutoQuitStore store(deps);
        AutoQuitSettings s = store.settings();
        s.isOn = true;
        s.protections = {false, false, false, false};
        for (int i = 0; i < 300; ++i) {
            AutoQuitRule rule = AutoQuitRule::forApp({QStringLiteral("com.example.app%1").arg(i), QStringLiteral("App %1").arg(i), std::nullopt});
            rule.action = RuleAction::hide;
            rule.idleMinutes = i < 50 ? 1 : 60;
            s.activeProfile().rules.push_back(rule);
        }
        store.setSettings(s);
        loop.runPending();
        loop.advance(59.9);
        state.ResumeTiming();
        // The pass itself: the timer falls due and the 50 apps are asked to hide.
        loop.advance(0.2);
        state.PauseTiming();
        loop.advance(1);
        for (int i = 0; i < 50; ++i) hidden += windows.workspaceApp(6000 + i)->hidden ? 1 : 0;
        store.waitForLogWrites();
        state.ResumeTiming();
    }
    state.counters["hidden_per_pass"] = double(hidden) / double(state.iterations());
}
BENCHMARK(BM_DecisionPassThreeHundredAppsFiftyDue)->Unit(benchmark::kMicrosecond)->Iterations(40)->Repetitions(3)
    ->ReportAggregatesOnly(true);

AutoQuitEvent someEvent(int i) {
    return {newIdentifier(), QDateTime::currentDateTimeUtc(), QStringLiteral("com.example.app%1").arg(i), QStringLiteral("App %1").arg(i),
            AutoQuitEvent::Kind::skipped, QStringLiteral("Has unsaved changes. It wasn't quit; Vantrel will check again in 1m."), 6000 + i,
            QDateTime::currentDateTimeUtc().addDays(-1)};
}

// Appending to a full log (200 entries): what the main thread spends.
void BM_LogAppendToTwoHundred(benchmark::State& state) {
    QTemporaryDir folder;
    AutoQuitLog log(folder.path());
    for (int i = 0; i < int(AutoQuitLog::kLimit); ++i) log.events.push_back(someEvent(i));
    int n = 0;
    for (auto _ : state) {
        log.append(someEvent(n++));
        state.PauseTiming();
        log.waitForWrites();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LogAppendToTwoHundred)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The background rewrite of the 200-entry file, from hand-over to the file in place.
void BM_LogBackgroundRewrite(benchmark::State& state) {
    QTemporaryDir folder;
    AutoQuitLog log(folder.path());
    for (int i = 0; i < int(AutoQuitLog::kLimit); ++i) log.events.push_back(someEvent(i));
    for (auto _ : state) {
        log.save();
        log.waitForWrites();
    }
    state.counters["file_KB"] = double(QFileInfo(log.filePath()).size()) / 1024.0;
}
BENCHMARK(BM_LogBackgroundRewrite)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// ---- the real app, idle with 40 tracked apps whose rules fall due in 10 minutes

QProcessEnvironment isolatedEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("VANTREL_STARTUP_PROBE", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

long statusField(const QString& file, const char* field) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

bool waitForReady(QProcess& p) {
    QByteArray err;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        err += p.readAllStandardError();
        if (err.contains("vantrel: ready")) return true;
        if (!p.waitForReadyRead(int(deadline.remainingTime()))) return false;
    }
    return false;
}

void prepareHome(const QString& home, bool autoQuitOn) {
    QJsonArray apps;
    QJsonArray rules;
    for (int i = 0; i < 40; ++i) {
        const QString bundle = QStringLiteral("com.example.app%1").arg(i);
        apps.append(QJsonObject{{"pid", 6000 + i}, {"name", QStringLiteral("App %1").arg(i)}, {"bundleId", bundle}, {"launchDate", 700000000 + i}});
        rules.append(QJsonObject{{"id", QStringLiteral("6F1C2A3B-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
                                 {"app", QJsonObject{{"bundleID", bundle}, {"name", QStringLiteral("App %1").arg(i)}}},
                                 {"action", i % 2 ? "hide" : "quit"},
                                 {"idleMinutes", 10 + i}});
    }
    QFile scenario(home + "/mac.json");
    scenario.open(QIODevice::WriteOnly);
    scenario.write(QJsonDocument(QJsonObject{{"apps", apps}, {"permissions", QJsonObject{{"accessibility", "allowed"}}}}).toJson());
    const QJsonObject settings{{"isOn", autoQuitOn},
                               {"profiles", QJsonArray{QJsonObject{{"id", "6F1C2A3B-0000-4000-8000-100000000000"}, {"name", "Default"}, {"rules", rules}}}},
                               {"activeProfileID", "6F1C2A3B-0000-4000-8000-100000000000"}};
    QVariantMap domain;
    domain.insert("autoQuitSettings", QJsonDocument(settings).toJson(QJsonDocument::Compact));
    QDir().mkpath(home + "/.config/Vantrel");
    QFile plistFile(home + "/.config/Vantrel/com.vantrel.Vantrel.plist");
    plistFile.open(QIODevice::WriteOnly);
    plistFile.write(plist::toBinary(domain));
}

// Voluntary context switches over 60 s, of the process (as the start-up
// benchmark counts them) and of its main thread, with Auto Quit off and on.
void BM_IdleWakeUpsWithFortyTrackedApps(benchmark::State& state) {
    const bool on = state.range(0) != 0;
    for (auto _ : state) {
        QTemporaryDir home;
        prepareHome(home.path(), on);
        QProcessEnvironment env = isolatedEnvironment(home.path());
        env.insert("VANTREL_SIM", home.path() + "/mac.json");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setReadChannel(QProcess::StandardError);
        p.start(QCoreApplication::applicationDirPath() + "/Vantrel");
        if (!waitForReady(p)) {
            state.SkipWithError("the app did not become ready");
            break;
        }
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 2000) p.waitForFinished(100);
        const QString process = QStringLiteral("/proc/%1/status").arg(p.processId());
        const QString mainThread = QStringLiteral("/proc/%1/task/%1/status").arg(p.processId());
        const long before = statusField(process, "voluntary_ctxt_switches:");
        const long mainBefore = statusField(mainThread, "voluntary_ctxt_switches:");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) p.waitForFinished(1000);
        state.counters["wakeups_60s"] = double(statusField(process, "voluntary_ctxt_switches:") - before);
        state.counters["main_thread_wakeups_60s"] = double(statusField(mainThread, "voluntary_ctxt_switches:") - mainBefore);
        ::kill(pid_t(p.processId()), SIGTERM);
        p.waitForFinished(10000);
    }
}
BENCHMARK(BM_IdleWakeUpsWithFortyTrackedApps)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
