// The application object in-process, on the simulated Mac.
#include "app/vantrel_app.h"

#include "app/directory/tool_directory.h"
#include "app/main_window.h"
#include "app/navigation/app_navigator.h"
#include "app/settings/app_settings_store.h"
#include "automation/server/automation_socket.h"
#include "kit/base/qt_main_loop.h"
#include "kit/services/files/app_folders.h"
#include "kit/testing/test_environment.h"
#include "platform/alerts/alerts.h"
#include "platform/core/xdg_places.h"
#include "platform/host/sim_platform.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct AppFixture {
    QtMainLoop loop;
    SimPlatform sim{loop, AppFolders::releaseBundleIdentifier()};
    AppFolders folders{sim.places(), std::optional<QString>(sim.bundleIdentifier())};
    ScriptedAlerts* alerts = nullptr;
    std::unique_ptr<VantrelApp> app;

    AppFixture() {
        auto scripted = std::make_unique<ScriptedAlerts>();
        alerts = scripted.get();
        sim.setAlerts(std::move(scripted));
        app = std::make_unique<VantrelApp>(sim.platform(), folders);
    }
    // A tool store double that is on.
    void registerRunningTool(ToolID tool, QObject* store) {
        ToolHooks hooks;
        hooks.isOn = [] { return true; };
        hooks.setOn = [](bool) {};
        app->directory().registerTool(tool, hooks, store);
    }
    void quitCommand() { app->mainWindow().findChild<QAction*>("quitAction")->trigger(); }
};

} // namespace

TEST(VantrelApp, AutomationSocketListensAndIsGoneAfterQuit) {
    AppFixture f;
    const QString socket = f.folders.applicationSupport() + "/automation.sock";
    EXPECT_TRUE(QFileInfo(socket).exists());
    f.app->quit();
    EXPECT_FALSE(QFileInfo(socket).exists());
}

TEST(VantrelApp, UnbuiltToolsAreOfferedNowhere) {
    AppFixture f;
    EXPECT_TRUE(f.app->directory().visibleTools().empty());
    EXPECT_EQ(f.app->mainWindow().toolCount(), 0);
    f.app->directory().open(SidebarItem::tool(ToolID::keepAwake));
    ASSERT_TRUE(f.app->navigator().request().has_value());
    EXPECT_EQ(*f.app->navigator().request(), SidebarItem::overview());
}

TEST(VantrelApp, QuitWithNoToolOnQuitsAtOnce) {
    AppFixture f;
    f.quitCommand();
    EXPECT_TRUE(f.alerts->shown().empty());
    EXPECT_FALSE(QFileInfo(f.folders.applicationSupport() + "/automation.sock").exists()) << "quit ran";
}

TEST(VantrelApp, QuitWithAToolOnAsksAndBothAnswersDoWhatTheySay) {
    for (int answer : {0, 1}) {
        AppFixture f;
        QObject store;
        f.registerRunningTool(ToolID::keepAwake, &store);
        f.app->mainWindow().show();
        f.alerts->enqueueAnswer(answer);
        f.quitCommand();
        ASSERT_EQ(f.alerts->shown().size(), 1u);
        EXPECT_EQ(f.alerts->shown().front().messageText, "Keep Vantrel running in the background?");
        const bool quit = !QFileInfo(f.folders.applicationSupport() + "/automation.sock").exists();
        if (answer == 0) {
            EXPECT_FALSE(quit);
            EXPECT_FALSE(f.app->mainWindow().isVisible()) << "Close Window, Keep Running closes the main window";
        } else {
            EXPECT_TRUE(quit);
        }
    }
}

TEST(VantrelApp, SettingsAndAboutCommandsOpenTheirPages) {
    AppFixture f;
    f.app->mainWindow().findChild<QAction*>("settingsAction")->trigger();
    EXPECT_EQ(f.app->navigator().request(), SidebarItem::general());
    f.app->navigator().takeRequest();
    f.app->mainWindow().findChild<QAction*>("aboutAction")->trigger();
    EXPECT_EQ(f.app->navigator().request(), SidebarItem::about());
}
