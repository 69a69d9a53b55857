// The application object in-process, on the simulated Mac.
#include "app/vantrel_app.h"

#include "automation/catalog/automation_catalog.h"
#include "automation/links/url_command_handler.h"

#include "model/directory/tool_directory.h"
#include "app/main_window.h"
#include "model/seam/tool_seam.h"
#include "model/navigation/app_navigator.h"
#include "model/settings/app_settings_store.h"
#include "automation/server/automation_socket.h"
#include "kit/base/qt_main_loop.h"
#include "kit/services/files/app_folders.h"
#include "kit/testing/test_environment.h"
#include "platform/alerts/alerts.h"
#include "platform/core/user_defaults.h"
#include "platform/core/xdg_places.h"
#include "platform/host/host_platform.h"

#include <QAction>
#include <QUndoStack>
#include <QApplication>
#include <QActionGroup>
#include "shell/shell_window.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <unistd.h>

using namespace vantrel;

namespace {

struct AppFixture {
    QtMainLoop loop;
    HostPlatform sim{PlatformRole::app, &loop, {AppFolders::releaseBundleIdentifier(), Backend::simulated, {}, nullptr}};
    AppFolders folders{*sim.platform().places, std::optional<QString>(sim.bundleIdentifier())};
    ScriptedAlerts* alerts = nullptr;
    std::unique_ptr<VantrelApp> app;

    AppFixture() {
        QCoreApplication::setApplicationVersion("1.1.0");
        // Every test starts from a first launch, even in one process.
        sim.platform().defaults->removePersistentDomain();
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

TEST(VantrelApp, TheFirstAutomationRequestAlreadyFindsTheDirectory) {
    AppFixture f;
    // Sent the moment the object exists, answered once the main loop turns.
    std::optional<QByteArray> reply;
    std::atomic<bool> done = false;
    std::thread client([&] {
        const int fd = AutomationSocket::connect(AutomationSocket::path(f.folders));
        if (fd >= 0) {
            AutomationSocket::write(R"({"op":"status","client":"test"})", fd);
            reply = AutomationSocket::read(fd);
            ::close(fd);
        }
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    client.join();
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->contains("still starting")) << reply->toStdString();
    EXPECT_TRUE(reply->startsWith(R"({"ok":true)")) << reply->toStdString();
}

TEST(VantrelApp, UnbuiltToolsAreOfferedNowhere) {
    AppFixture f;
    // Only tools that joined through the seam (and the pages that hold them) are offered.
    const auto joined = f.app->seam().joinedTools();
    for (ToolID tool : f.app->directory().visibleTools()) {
        bool built = std::find(joined.begin(), joined.end(), tool) != joined.end();
        for (ToolID part : joined) built |= parent(part) == tool;
        EXPECT_TRUE(built) << rawValue(tool).toStdString();
    }
    EXPECT_FALSE(f.app->directory().isAvailable(ToolID::widgetDock));
    f.app->mainWindow().show();
    f.app->mainWindow().shell()->open(SidebarItem::general());
    f.app->directory().open(SidebarItem::tool(ToolID::widgetDock));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.app->mainWindow().shell()->current(), SidebarItem::overview());
}

TEST(VantrelApp, AutoQuitJoinsTheDirectoryMenuAndLinks) {
    AppFixture f;
    EXPECT_TRUE(f.app->directory().isAvailable(ToolID::autoQuit));
    auto items = f.app->menuBarSources().toolItems.find(ToolID::autoQuit);
    ASSERT_NE(items, f.app->menuBarSources().toolItems.end());
    ASSERT_FALSE(items->second().empty());
    EXPECT_EQ(items->second()[0].title, "Auto Quit");
    ASSERT_TRUE(f.app->links().hostHandlers().contains("autoquit"));
    f.app->links().hostHandlers().at("autoquit")("vantrel://autoquit/pause?minutes=30");
    items->second()[0].toggle(true);
    EXPECT_EQ(f.app->menuBarSources().toolItems.at(ToolID::autoQuit)().back().title, "Resume Auto Quit");
}

TEST(VantrelApp, AppShortcutsJoinsTheDirectoryAndMenu) {
    AppFixture f;
    EXPECT_TRUE(f.app->directory().isAvailable(ToolID::appHotkeys));
    EXPECT_EQ(f.app->directory().isOn(ToolID::appHotkeys), true);
    auto items = f.app->menuBarSources().toolItems.find(ToolID::appHotkeys);
    ASSERT_NE(items, f.app->menuBarSources().toolItems.end());
    ASSERT_FALSE(items->second().empty());
    EXPECT_EQ(items->second()[0].title, "App Shortcuts");
    items->second()[0].children[0].run(); // Pause App Shortcuts
    EXPECT_EQ(f.app->directory().isOn(ToolID::appHotkeys), false);
}

TEST(VantrelApp, KeepAwakeFillsTheMenuBarTheDirectoryAndTheSessionsRead) {
    AppFixture f;
    ASSERT_TRUE(f.app->directory().isAvailable(ToolID::keepAwake));
    ASSERT_TRUE(f.app->menuBarSources().keepAwakeOn);
    EXPECT_FALSE(f.app->menuBarSources().keepAwakeOn());
    auto items = f.app->menuBarSources().toolItems.find(ToolID::keepAwake);
    ASSERT_NE(items, f.app->menuBarSources().toolItems.end());
    EXPECT_FALSE(items->second().empty());
    EXPECT_TRUE(f.app->automationCatalog().sources().aiSessions.isSet());
    f.app->directory().setOn(true, ToolID::keepAwake);
    EXPECT_TRUE(f.app->menuBarSources().keepAwakeOn());
    EXPECT_EQ(f.app->directory().isOn(ToolID::keepAwake), true);
    f.app->directory().setOn(false, ToolID::keepAwake);
    EXPECT_FALSE(f.app->menuBarSources().keepAwakeOn());
}

TEST(VantrelApp, QuitWithNoToolOnQuitsAtOnce) {
    AppFixture f;
    // App Shortcuts counts as on until it is paused.
    f.app->directory().setOn(false, ToolID::appHotkeys);
    f.app->directory().setOn(false, ToolID::clipboardHistory);
    // The Command Bar is on from the start too.
    f.app->directory().setOn(false, ToolID::commandBar);
    f.app->directory().setOn(false, ToolID::audioSwitcher);
    f.quitCommand();
    EXPECT_TRUE(f.alerts->shown().empty()) << f.alerts->shown().front().informativeText.toStdString();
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
    f.app->mainWindow().show();
    f.app->mainWindow().findChild<QAction*>("settingsAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.app->mainWindow().shell()->current(), SidebarItem::general());
    f.app->mainWindow().findChild<QAction*>("aboutAction")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.app->mainWindow().shell()->current(), SidebarItem::about());
    f.app->mainWindow().grab().save(vantrel::testing::screenshotDir() + "/app-about.png");
}

// A tool that keeps the undo stack its context hands it.
QUndoStack* g_toolUndoStack = nullptr;
std::unique_ptr<QObject> joinUndoProbe(ToolSeam& seam) {
    g_toolUndoStack = seam.context().undoStack;
    return std::make_unique<QObject>();
}

TEST(VantrelApp, ToolsShareTheMainWindowsUndoStackAndItsEditMenu) {
    AppFixture f;
    f.app->addTool(&joinUndoProbe);
    ASSERT_NE(g_toolUndoStack, nullptr);
    auto* undo = f.app->mainWindow().findChild<QAction*>("undoAction");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), "Undo");
    EXPECT_FALSE(undo->isEnabled());
    auto* step = new QUndoCommand("New Palette");
    g_toolUndoStack->push(step);
    EXPECT_EQ(undo->text(), "Undo New Palette");
    undo->trigger();
    EXPECT_EQ(f.app->mainWindow().findChild<QAction*>("redoAction")->text(), "Redo New Palette");
    g_toolUndoStack = nullptr;
}

TEST(VantrelApp, BackForwardAndTheSettingsPagePicker) {
    AppFixture f;
    MainWindow& window = f.app->mainWindow();
    window.show();
    ShellWindow& shell = *window.shell();
    auto* back = window.findChild<QAction*>("backAction");
    auto* forward = window.findChild<QAction*>("forwardAction");
    ASSERT_TRUE(back && forward);
    EXPECT_EQ(back->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    EXPECT_EQ(forward->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    shell.open(SidebarItem::overview());
    shell.open(SidebarItem::general());
    shell.open(SidebarItem::permissions());
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    auto segments = window.findChild<QActionGroup*>("settingsPagePicker")->actions();
    ASSERT_EQ(segments.size(), 5);
    EXPECT_TRUE(segments[1]->isVisible() && segments[1]->isChecked()); // Permissions
    back->trigger();
    back->trigger();
    EXPECT_EQ(shell.current(), SidebarItem::overview());
    EXPECT_FALSE(segments[0]->isVisible()) << "no picker on the overview";
    EXPECT_TRUE(forward->isEnabled());
    segments[4]->trigger(); // About, through the picker: a history entry like any other
    EXPECT_EQ(shell.current(), SidebarItem::about());
    EXPECT_FALSE(forward->isEnabled());
}


TEST(VantrelApp, FirstLaunchShowsTheOverviewWithTheWelcomeTour) {
    AppFixture f;
    f.app->mainWindow().show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(f.app->mainWindow().shell()->current(), SidebarItem::overview());
    EXPECT_NE(f.app->mainWindow().shell()->welcomeSheet(), nullptr);
    f.app->mainWindow().grab().save(vantrel::testing::screenshotDir() + "/app-first-launch.png");
    if (auto* sheet = f.app->mainWindow().shell()->welcomeSheet()) sheet->grab().save(vantrel::testing::screenshotDir() + "/app-welcome.png");
}
