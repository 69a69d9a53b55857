#include "app/delegate/app_delegate.h"

#include "model/settings/app_settings_store.h"
#include "kit/base/virtual_main_loop.h"
#include "platform/alerts/alerts.h"
#include "platform/core/user_defaults.h"
#include "platform/process/process_runner.h"

#include "kit/testing/test_environment.h"

#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

using namespace vantrel;

namespace {

struct Recorder {
    std::vector<QString> calls;
    ApplicationControl control() {
        return {[this](ActivationPolicy p) { calls.push_back(p == ActivationPolicy::accessory ? "accessory" : "regular"); },
                [this] { calls.push_back("activate"); }, [this] { calls.push_back("terminate"); },
                [this] { calls.push_back("closeMain"); }, [] { return false; }};
    }
};

struct Fixture {
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    AppSettingsStore store{defaults, AppSettings{}};
    Recorder recorder;
    AppDelegate delegate{recorder.control(), loop};
    Fixture() { delegate.settingsStore = &store; }
    void set(std::function<void(AppSettings&)> change) {
        AppSettings s = store.settings();
        change(s);
        store.setSettings(s);
    }
};

} // namespace

TEST(AppDelegate, DockIconOffMakesTheAppAnAccessoryBeforeLaunchFinishes) {
    Fixture f;
    f.delegate.applicationWillFinishLaunching();
    EXPECT_TRUE(f.recorder.calls.empty());
    f.set([](AppSettings& s) { s.showsDockIcon = false; });
    f.delegate.applicationWillFinishLaunching();
    EXPECT_EQ(f.recorder.calls, std::vector<QString>{"accessory"});
}

TEST(AppDelegate, MainWindowClosesAfterLaunchOnlyWhenTheMenuBarIconGivesAccess) {
    struct Case {
        bool opensWindow, menuBarIcon, closes;
    };
    for (const Case c : {Case{true, true, false}, Case{false, true, true}, Case{false, false, false}, Case{true, false, false}}) {
        Fixture f;
        f.set([&](AppSettings& s) {
            s.opensWindowAtLaunch = c.opensWindow;
            s.showsMenuBarIcon = c.menuBarIcon;
        });
        f.delegate.applicationDidFinishLaunching(nullptr);
        EXPECT_TRUE(f.recorder.calls.empty()) << "closing waits for the current pass";
        f.loop.runPending();
        EXPECT_EQ(!f.recorder.calls.empty(), c.closes) << c.opensWindow << c.menuBarIcon;
    }
}

TEST(AppDelegate, ReopenWithoutVisibleWindowsOpensTheMainWindow) {
    Fixture f;
    int reopened = 0;
    f.delegate.reopenAction = [&] { ++reopened; };
    EXPECT_TRUE(f.delegate.applicationShouldHandleReopen(true));
    EXPECT_EQ(reopened, 0);
    EXPECT_TRUE(f.delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(f.recorder.calls, std::vector<QString>{"activate"});
    EXPECT_FALSE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

TEST(AppDelegate, QuitAsksOnlyWhileToolsAreOnAndTheSettingAsks) {
    {
        Fixture f;
        ScriptedAlerts alerts;
        f.delegate.confirmQuit({}, alerts);
        EXPECT_EQ(f.recorder.calls, std::vector<QString>{"terminate"});
        EXPECT_TRUE(alerts.shown().empty());
    }
    {
        Fixture f;
        f.set([](AppSettings& s) { s.asksBeforeQuitting = false; });
        ScriptedAlerts alerts;
        f.delegate.confirmQuit({ToolID::keepAwake}, alerts);
        EXPECT_EQ(f.recorder.calls, std::vector<QString>{"terminate"});
        EXPECT_TRUE(alerts.shown().empty());
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (int answer : {0, 1}) {
        Fixture f;
        ScriptedAlerts alerts;
        alerts.enqueueAnswer(answer);
        f.delegate.confirmQuit({ToolID::keepAwake, ToolID::clipboardHistory}, alerts);
        ASSERT_EQ(alerts.shown().size(), 1u);
        const AlertRequest& shown = alerts.shown().front();
        EXPECT_EQ(shown.messageText, "Keep Vantrel running in the background?");
        EXPECT_EQ(shown.informativeText,
                  "Clipboard History and Keep Awake stop working if you quit, until you open Vantrel again. "
                  "Close the window instead to keep them running in the background.");
        EXPECT_EQ(shown.buttons, (QStringList{"Close Window, Keep Running", "Quit"}));
        EXPECT_EQ(f.recorder.calls,
                  (std::vector<QString>{"activate", answer == 1 ? QString("terminate") : QString("closeMain")}));
    }
}

TEST(AppDelegate, ToolListText) {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    struct Case {
        std::vector<ToolID> tools;
        QString text;
    };
    const Case cases[] = {
        {{ToolID::keepAwake}, "Keep Awake"},
        {{ToolID::keepAwake, ToolID::autoQuit}, "Keep Awake and Auto Quit"},
        {{ToolID::keepAwake, ToolID::autoQuit, ToolID::fileShelf}, "Keep Awake, Auto Quit and 1 other tool"},
        {{ToolID::keepAwake, ToolID::clipboardHistory, ToolID::fileShelf, ToolID::notchHub, ToolID::autoQuit},
         "Notch Hub, Clipboard History and 3 other tools"},
    };
    for (const auto& c : cases) EXPECT_EQ(AppDelegate::toolListText(c.tools, en), c.text);
}

TEST(SpotlightRegistration, OnlyFromApplicationsFoldersAndOnlySafeIdentifiersReachTheIndex) {
    ProcessRunner runner;
    QStringList queries;
    QByteArray answer;
    runner.setStandIn("/usr/bin/mdfind", [&](const QStringList& args, const QStringList&, const QByteArray&) {
        queries << args.join(' ');
        ProcessResult r;
        r.exitStatus = 0;
        r.standardOutput = answer;
        return r;
    });
    const BundleLocation inApps{"/Applications/Vantrel.app", "/home/me", "com.vantrel.Vantrel"};
    EXPECT_TRUE(SpotlightRegistration::isInApplicationsFolder(inApps));
    EXPECT_TRUE(SpotlightRegistration::isInApplicationsFolder({"/home/me/Applications/Vantrel.app", "/home/me", "x"}));
    EXPECT_FALSE(SpotlightRegistration::isInApplicationsFolder({"/home/me/Downloads/Vantrel.app", "/home/me", "x"}));

    answer = "/Applications/Other/Vantrel.app\n/Applications/Vantrel.app\n";
    EXPECT_TRUE(SpotlightRegistration::isIndexedBySpotlight(inApps, runner));
    EXPECT_EQ(queries.last(), "-onlyin /Applications kMDItemCFBundleIdentifier == 'com.vantrel.Vantrel'");
    answer = "/Applications/Other/Vantrel.app\n";
    EXPECT_FALSE(SpotlightRegistration::isIndexedBySpotlight(inApps, runner));

    const qsizetype before = queries.size();
    EXPECT_TRUE(SpotlightRegistration::isIndexedBySpotlight({"/Applications/Vantrel.app", "/h", "com.vantrel-x"}, runner));
    EXPECT_TRUE(SpotlightRegistration::isIndexedBySpotlight({"/Applications/Vantrel.app", "/h", "a'b"}, runner));
    EXPECT_TRUE(SpotlightRegistration::isIndexedBySpotlight({"/Applications/Vantrel.app", "/h", ""}, runner));
    EXPECT_EQ(queries.size(), before) << "unsafe or missing identifiers never go into a query";
}

namespace {

// A runner whose index answers `indexed` and which records imports; called
// from the registration's thread.
struct SpotlightStandIns {
    std::mutex mutex;
    QStringList imports;
    int queries = 0;

    void install(ProcessRunner& runner, QByteArray indexed) {
        runner.setStandIn("/usr/bin/mdfind", [this, indexed](const QStringList&, const QStringList&, const QByteArray&) {
            std::lock_guard lock(mutex);
            ++queries;
            ProcessResult r;
            r.exitStatus = 0;
            r.standardOutput = indexed;
            return r;
        });
        runner.setStandIn("/usr/bin/mdimport", [this](const QStringList& args, const QStringList&, const QByteArray&) {
            std::lock_guard lock(mutex);
            imports << args;
            ProcessResult r;
            r.exitStatus = 0;
            return r;
        });
    }
};

} // namespace

TEST(SpotlightRegistration, RegistersWaitsAndImportsOnlyWhatTheIndexLacks) {
    const BundleLocation inApps{"/Applications/Vantrel.app", "/home/me", "com.vantrel.Vantrel"};
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        ProcessRunner runner;
        SpotlightStandIns standIns;
        standIns.install(runner, indexed ? "/Applications/Vantrel.app\n" : "");
        QString registered;
        bool waited = false;
        std::jthread registration = SpotlightRegistration::registerWithSpotlight(
            inApps, runner, [&](const QString& path) { registered = path; }, [&](std::stop_token) { waited = true; });
        ASSERT_TRUE(registration.joinable());
        registration.join();
        EXPECT_EQ(registered, inApps.bundlePath);
        EXPECT_TRUE(waited);
        EXPECT_EQ(standIns.queries, 1);
        EXPECT_EQ(standIns.imports, indexed ? QStringList() : QStringList{inApps.bundlePath});
    }

    ProcessRunner runner;
    bool registered = false;
    std::jthread none = SpotlightRegistration::registerWithSpotlight(
        {"/home/me/Downloads/Vantrel.app", "/home/me", "x"}, runner, [&](const QString&) { registered = true; }, {});
    EXPECT_FALSE(none.joinable());
    EXPECT_FALSE(registered);
}

// At quit the runner goes with the platform: a registration still waiting its
// minute must be called off and over before then.
TEST(SpotlightRegistration, QuittingDuringTheWaitCallsOffTheRestBeforeTheRunnerGoes) {
    auto runner = std::make_unique<ProcessRunner>();
    SpotlightStandIns standIns;
    standIns.install(*runner, "");
    std::promise<void> waiting;
    std::jthread registration = SpotlightRegistration::registerWithSpotlight(
        {"/Applications/Vantrel.app", "/home/me", "com.vantrel.Vantrel"}, *runner, {}, [&](std::stop_token stop) {
            waiting.set_value();
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait(lock, stop, [] { return false; });
        });
    waiting.get_future().wait();
    registration = {}; // what the app does at quit: stop and wait
    runner.reset();
    EXPECT_EQ(standIns.queries, 0);
    EXPECT_TRUE(standIns.imports.isEmpty());
}
