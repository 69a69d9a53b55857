#include "app/delegate/app_delegate.h"

#include "app/settings/app_settings_store.h"
#include "kit/base/virtual_main_loop.h"
#include "platform/alerts/alerts.h"
#include "platform/core/user_defaults.h"
#include "platform/process/process_runner.h"

#include "kit/testing/test_environment.h"

#include <gtest/gtest.h>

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
