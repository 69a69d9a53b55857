// Keep Awake joined the way the app joins it: its page reaches the app's
// favourites and the permission centre through the seam.
#include "tools/keep_awake/keep_awake.h"

#include "kit/ui/tool_cards.h"
#include "model/directory/tool_directory.h"
#include "model/navigation/app_navigator.h"
#include "model/navigation/sidebar_item.h"
#include "model/permissions/permission_center.h"
#include "model/seam/tool_seam.h"
#include "model/settings/app_settings_store.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"
#include "tools/keep_awake/engine/keep_awake_store.h"
#include "tools/keep_awake/engine/keep_awake_test_support.h"
#include "tools/keep_awake/page/keep_awake_page.h"
#include "tools/keep_awake/page/keep_awake_page_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

TEST(KeepAwakeJoin, ThePagesStarAndSettingsButtonsReachTheApp) {
    KeepAwakeMac mac;
    mac.power.setBattery(batteryAt(80, true));
    SimSystemPermissions system;
    system.setBatteryHelperInstallState(BatteryHelperInstallState::notInstalled);
    PermissionCenter center({&system, &mac.loop, nullptr, [] { return true; }, [](std::function<void()> job) { job(); }});
    AppNavigator navigator;
    MemoryUserDefaults appDefaults;
    AppSettingsStore appSettings(appDefaults, AppSettings{});
    ToolDirectory::Members members;
    members.navigator = &navigator;
    members.permissions = &center;
    members.appSettings = &appSettings;
    members.clock = &mac.loop.clock();
    members.machine.hasTrackpad = [] { return false; };
    members.machine.readsBattery = [] { return true; };
    ToolDirectory directory(members);
    QObject batteryCareStore; // Battery Care is there to be opened
    directory.registerTool(ToolID::batteryCare, ToolHooks{}, &batteryCareStore);
    Platform platform;
    platform.loop = &mac.loop;
    platform.defaults = &mac.defaults;
    platform.power = &mac.power;
    platform.workspace = &mac.windows;
    platform.windowServer = &mac.windows;
    platform.accessibility = &mac.windows;
    platform.permissions = &system;
    platform.processTable = &mac.processes;
    platform.sessionEvents = &mac.session;
    ToolContext context;
    context.platform = &platform;
    context.loop = &mac.loop;
    context.navigator = &navigator;
    context.permissions = &center;
    context.appSettings = &appSettings;
    ToolSeam seam(context, directory);
    std::unique_ptr<QObject> store = joinKeepAwake(seam);
    ASSERT_TRUE(store);
    // The joined store reads the power source on a thread of its own.
    auto* keepAwake = qobject_cast<KeepAwakeStore*>(store.get());
    ASSERT_TRUE(keepAwake);
    QDeadlineTimer deadline(5000);
    while (!keepAwake->hasInternalBattery() && !deadline.hasExpired()) {
        QThread::msleep(5);
        mac.loop.runPending();
    }
    ASSERT_TRUE(keepAwake->hasInternalBattery());

    KeepAwakePageState::shared().setSection(KeepAwakePageSection::settings);
    std::unique_ptr<QWidget> widget(seam.page(ToolID::keepAwake)());
    auto* page = qobject_cast<KeepAwakePage*>(widget.get());
    ASSERT_TRUE(page);
    auto* title = page->findChild<ToolTitle*>();
    ASSERT_TRUE(title && title->favouriteButton());
    title->favouriteButton()->click();
    EXPECT_TRUE(appSettings.isFavourite(ToolID::keepAwake));

    auto button = [&](const char* group, const char* text) -> QAbstractButton* {
        QWidget* holder = page->content()->findChild<QWidget*>(group);
        if (!holder) return nullptr;
        for (auto* b : holder->findChildren<QAbstractButton*>())
            if (b->text() == text) return b;
        return nullptr;
    };
    // The helper isn't installed: Battery Care's page opens.
    page->rebuild();
    QAbstractButton* batteryCare = button("Lid Behaviour", "Open Battery Care");
    ASSERT_TRUE(batteryCare);
    batteryCare->click();
    EXPECT_EQ(navigator.request(), SidebarItem::tool(ToolID::batteryCare));
    // Accessibility not allowed: the system is asked for the right to post events.
    QAbstractButton* accessibility = button("Permissions", "Open System Settings");
    ASSERT_TRUE(accessibility);
    const QStringList before = system.requests();
    accessibility->click();
    EXPECT_GT(system.requests().size(), before.size());

    widget.reset();
    store.reset();
    KeepAwakePageState::shared().setSection(KeepAwakePageSection::overview);
}
