#include "platform/host/host_platform.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/alerts/alerts.h"
#include "platform/apps/presence_server.h"
#include "platform/core/system_profile.h"
#include "platform/core/plist_user_defaults.h"
#include "platform/core/property_list.h"
#include "platform/core/xdg_places.h"
#include "platform/power/power_sources.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/permissions/system_permissions.h"
#include "platform/process/process_runner.h"
#include "platform/process/process_table.h"
#include "platform/process/responsible_process.h"
#include "platform/windows/hot_corners.h"
#include "platform/x11/testing/x11_test_display.h"

#include <QStringList>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantrel;

TEST(HostPlatform, ChoosesTheBackendFromTheEnvironment) {
    struct Case {
        const char* sim;
        const char* display;
        Backend expected;
        const char* reasonHas;
    };
    const Case cases[] = {
        {"default", ":0", Backend::simulated, "built-in scenario"},
        {"/tmp/mac.json", "", Backend::simulated, "/tmp/mac.json"},
        {"", ":1", Backend::desktop, ":1"},
        {"", "", Backend::simulated, "no X11 display"},
    };
    for (const Case& c : cases) {
        const BackendChoice choice = chooseBackend(c.sim, c.display);
        EXPECT_EQ(choice.backend, c.expected) << c.sim << " " << c.display;
        EXPECT_TRUE(choice.reason.contains(c.reasonHas)) << choice.reason.toStdString();
    }
}

TEST(HostPlatform, TheDefaultSimulatedMacHasQuickNoteInTheBottomRightCorner) {
    qputenv("VANTREL_SIM_ROOT", QFile::encodeName(vantrel::testing::makeTempDir("simroot")));
    VirtualMainLoop loop;
    HostPlatform host(PlatformRole::app, &loop, {"com.example.Vantrel", Backend::simulated, {}, nullptr});
    HotCorners* corners = host.platform().hotCorners;
    ASSERT_TRUE(corners);
    EXPECT_TRUE(corners->hasAction(ScreenCorner::bottomRight));
    EXPECT_FALSE(corners->hasAction(ScreenCorner::topLeft));
    qunsetenv("VANTREL_SIM_ROOT");
}

TEST(HostPlatform, TheAppGetsEveryFacilityAndTheSimulatedMacIsSeededOnceTheLoopRuns) {
    const QString root = vantrel::testing::makeTempDir("simroot");
    qputenv("VANTREL_SIM_ROOT", QFile::encodeName(root));
    VirtualMainLoop loop;
    {
        HostPlatform host(PlatformRole::app, &loop, {"com.example.Vantrel", Backend::simulated, {}, nullptr});
        Platform& p = host.platform();
        EXPECT_EQ(p.loop, &loop);
        for (const void* facility :
             {(const void*)p.defaults, (const void*)p.places, (const void*)p.processes, (const void*)p.runningApplications,
              (const void*)p.alerts, (const void*)p.hidRegistry, (const void*)p.bluetoothReport,
              (const void*)p.sessionEvents, (const void*)p.updateFramework, (const void*)p.displays,
              (const void*)p.windowServer, (const void*)p.accessibility, (const void*)p.eventTaps, (const void*)p.hotKeys,
              (const void*)p.keyboardLayouts, (const void*)p.loginItems, (const void*)p.folderAccess,
              (const void*)p.codeSignatures, (const void*)p.permissions, (const void*)p.notifications,
              (const void*)p.metadata, (const void*)p.pictureRecognition, (const void*)p.power, (const void*)p.systemProfile,
              (const void*)p.responsibleProcess, (const void*)p.volumes, (const void*)p.trash, (const void*)p.settingsPanes,
              (const void*)p.hotCorners})
            EXPECT_NE(facility, nullptr);
        EXPECT_EQ(p.places->path(Place::applications), root + "/Applications");
        EXPECT_EQ(static_cast<PlistUserDefaults*>(p.defaults)->filePath(),
                  qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vantrel/com.example.Vantrel.plist");
        // The built-in scenario: a laptop with a trackpad; Safari answers for itself.
        EXPECT_TRUE(p.systemProfile->hasTrackpad());
        EXPECT_TRUE(p.systemProfile->hasBattery());
        EXPECT_EQ(p.responsibleProcess->responsiblePID(4102), 4102);

        EXPECT_FALSE(QFileInfo::exists(root + "/Applications")) << "nothing is created during start-up";
        loop.runPending();
        EXPECT_TRUE(QFileInfo(root + "/Applications").isDir());

        auto scripted = std::make_unique<ScriptedAlerts>();
        ScriptedAlerts* alerts = scripted.get();
        host.setAlerts(std::move(scripted));
        EXPECT_EQ(p.alerts, alerts);

        EXPECT_TRUE(host.ensureSingleInstance());
        EXPECT_TRUE(alerts->shown().empty());
        PresenceServer* presence = host.announcePresence([] {});
        ASSERT_NE(presence, nullptr);
        EXPECT_TRUE(QFileInfo::exists(presence->socketPath()));

        // Changes still queued on the loop when the platform goes are written.
        p.defaults->setValue("last", QString("kept"));
    }
    const auto stored = plist::parse([] {
        QFile f(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vantrel/com.example.Vantrel.plist");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->toMap().value("last").toString(), "kept");
    loop.runPending(); // work posted by the gone platform does nothing
    qunsetenv("VANTREL_SIM_ROOT");
}

TEST(HostPlatform, EachFacilityIsLoggedWithItsBackendAndStandInsSayWhy) {
    VirtualMainLoop loop;
    for (Backend backend : {Backend::simulated, Backend::desktop}) {
        // The desktop choice needs a display that answers.
        std::optional<vantrel::testing::X11TestDisplay> display;
        if (backend == Backend::desktop) {
            display.emplace();
            ASSERT_TRUE(display->isReady()) << display->problem().toStdString();
            qputenv("DISPLAY", display->displayName().toUtf8());
        }
        QStringList lines;
        HostPlatform::Options options{"com.example.Vantrel", backend, {}, nullptr};
        options.log = [&lines](const QString& line) { lines << line; };
        HostPlatform host(PlatformRole::app, &loop, std::move(options));
        ASSERT_GE(lines.size(), 20);
        EXPECT_TRUE(lines.first().startsWith(backend == Backend::desktop ? "platform: desktop" : "platform: simulated Mac"));
        QStringList facilities;
        for (const QString& line : lines.mid(1)) {
            ASSERT_TRUE(line.startsWith("platform: ")) << line.toStdString();
            facilities << line.section(':', 1, 1).trimmed();
            // On the desktop nothing simulated passes for the real thing.
            if (backend == Backend::desktop && line.contains("simulated Mac") && !line.contains("window list")) {
                EXPECT_TRUE(line.contains("no desktop backend yet") || line.contains("no sound server answered"))
                    << line.toStdString();
            }
        }
        EXPECT_EQ(facilities.removeDuplicates(), 0) << "one line per facility";
        for (const char* name : {"places", "power sources", "windows and apps", "responsible process",
                                 "trackpad, battery presence and appearance", "hot keys, event taps and keyboard layouts",
                                 "audio devices"})
            EXPECT_TRUE(facilities.contains(name)) << name;
        const QString responsible = lines.filter("responsible process").value(0);
        EXPECT_EQ(responsible.contains("/proc parent chain"), backend == Backend::desktop) << responsible.toStdString();
        qunsetenv("DISPLAY");
    }
}

TEST(HostPlatform, CommandLineProcessesGetOnlyWhatTheyUseAndStaySilent) {
    struct Case {
        PlatformRole role;
        bool power;
        bool open;
    };
    const Case cases[] = {
        {PlatformRole::commandLine, true, true},
        {PlatformRole::mcpServer, true, false},
        {PlatformRole::linkHandOver, false, true},
    };
    const QString root = vantrel::testing::makeTempDir("simroot");
    qputenv("VANTREL_SIM_ROOT", QFile::encodeName(root));
    for (const Case& c : cases) {
        HostPlatform host(c.role, nullptr, {"com.example.Vantrel", std::nullopt, {}, nullptr});
        Platform& p = host.platform();
        EXPECT_EQ(p.loop, nullptr);
        ASSERT_NE(p.places, nullptr);
        ASSERT_NE(p.processes, nullptr);
        EXPECT_NE(p.runningApplications, nullptr);
        EXPECT_EQ(p.power != nullptr, c.power);
        for (const void* appOnly : {(const void*)p.defaults, (const void*)p.alerts, (const void*)p.windowServer,
                                    (const void*)p.hotKeys, (const void*)p.systemProfile, (const void*)p.responsibleProcess})
            EXPECT_EQ(appOnly, nullptr);
        // `open` with a foreign link: the stand-in refuses it without starting anything.
        ProcessRequest request;
        request.program = "/usr/bin/open";
        request.arguments = {"https://example.com"};
        const ProcessResult result = p.processes->run(request);
        EXPECT_EQ(result.standardError == "open: no application is set to open https://example.com\n", c.open);
        EXPECT_TRUE(host.ensureSingleInstance()) << "only the app keeps to one copy";
        EXPECT_EQ(host.announcePresence([] {}), nullptr);
    }
    EXPECT_FALSE(QFileInfo::exists(root + "/Applications")) << "only the app seeds the simulated Mac";
    qunsetenv("VANTREL_SIM_ROOT");
}

TEST(HostPlatform, TheDesktopChoiceRunsScreensWindowsAndInputOnTheRealDisplay) {
    vantrel::testing::X11TestDisplay display;
    ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
    qputenv("VANTREL_SIM_ROOT", QFile::encodeName(vantrel::testing::makeTempDir("simroot-desktop")));
    qputenv("DISPLAY", display.displayName().toUtf8());
    VirtualMainLoop loop;
    QStringList log;
    {
        HostPlatform host(PlatformRole::app, &loop,
                          {"com.example.Vantrel", Backend::desktop, [&](const QString& line) { log << line; }, nullptr});
        EXPECT_EQ(host.backend(), Backend::desktop);
        Platform& p = host.platform();
        ASSERT_NE(p.windowServer, nullptr);
        ASSERT_NE(p.hotKeys, nullptr);
        ASSERT_NE(p.displays, nullptr);
        EXPECT_NE(p.workspace, nullptr);
        EXPECT_NE(p.processTable, nullptr);
        EXPECT_NE(p.pointer, nullptr);
        EXPECT_NE(p.workspaceNotices, nullptr);
        EXPECT_EQ(p.audioProcesses, nullptr) << "no desktop sound backend yet: absent, never simulated";
        ASSERT_TRUE(p.processTable);
        EXPECT_EQ(p.processTable->parentProcessId(std::int32_t(::getpid())), std::int32_t(::getppid()));
        const QString text = log.join('\n');
        for (const char* line : {"windows and apps: X11", "hot keys, event taps and keyboard layouts: X11", "workspace: X11",
                                 "process table: /proc", "pointer location and mouse monitor: X11",
                                 "Reduce Motion and Space changes: X11", "other apps' sound: absent"})
            EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    }
    qunsetenv("DISPLAY");
}

TEST(HostPlatform, ADisplayThatDoesntAnswerIsTheSimulatedMacAndTheLogSaysWhy) {
    qputenv("VANTREL_SIM_ROOT", QFile::encodeName(vantrel::testing::makeTempDir("simroot-nodisplay")));
    qputenv("DISPLAY", ":9876");
    VirtualMainLoop loop;
    QStringList log;
    {
        HostPlatform host(PlatformRole::app, &loop,
                          {"com.example.Vantrel", Backend::desktop, [&](const QString& line) { log << line; }, nullptr});
        EXPECT_EQ(host.backend(), Backend::simulated);
        EXPECT_NE(host.platform().windowServer, nullptr);
        EXPECT_TRUE(log.join('\n').contains("doesn't answer")) << log.join('\n').toStdString();
    }
    qunsetenv("DISPLAY");
}

TEST(HostPlatform, TheChargeHelpersRegistrationIsTheInstallStateThePermissionsShow) {
    const QString root = vantrel::testing::makeTempDir("simroot-helper");
    qputenv("VANTREL_SIM_ROOT", QFile::encodeName(root));
    VirtualMainLoop loop;
    HostPlatform host(PlatformRole::app, &loop, {"com.example.Vantrel", Backend::simulated, {}, nullptr});
    Platform& p = host.platform();
    ASSERT_TRUE(p.chargeHelper && p.chargeAuthorizations && p.permissions);
    EXPECT_FALSE(p.chargeHelper->registerHelper());
    EXPECT_EQ(p.permissions->batteryHelperInstallState(), BatteryHelperInstallState::installed);
    EXPECT_FALSE(p.chargeHelper->unregisterHelper());
    EXPECT_EQ(p.permissions->batteryHelperInstallState(), BatteryHelperInstallState::notInstalled);
}

TEST(HostPlatform, AScriptedRunAnswersItsAlertsFromTheScenarioThenWithTheFirstButton) {
    const QString root = vantrel::testing::makeTempDir("simroot");
    const QString scenario = root + "/alerts-mac.json";
    QFile file(scenario);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"alerts": {"answers": [1, "2", 2]}})");
    file.close();
    qputenv("VANTREL_SIM_ROOT", QFile::encodeName(root + "/mac"));
    qputenv("VANTREL_SIM", QFile::encodeName(scenario));
    qputenv("VANTREL_SCRIPTED_ALERTS", "1");
    VirtualMainLoop loop;
    {
        HostPlatform host(PlatformRole::app, &loop, {"com.example.Vantrel", Backend::simulated, {}, nullptr});
        ASSERT_TRUE(host.platform().alerts);
        AlertRequest request;
        request.messageText = "Allow?";
        request.buttons = {"Don't Allow", "Allow", "Later"};
        // A text is no answer; once the list is used up, the first button.
        EXPECT_EQ(host.platform().alerts->runModal(request), 1);
        EXPECT_EQ(host.platform().alerts->runModal(request), 2);
        EXPECT_EQ(host.platform().alerts->runModal(request), 0);
    }
    qunsetenv("VANTREL_SCRIPTED_ALERTS");
    qunsetenv("VANTREL_SIM");
    qunsetenv("VANTREL_SIM_ROOT");
}
