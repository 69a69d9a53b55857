#include "model/seam/tool_seam.h"

#include "kit/base/virtual_main_loop.h"
#include "model/directory/test_store.h"
#include "model/directory/tool_directory.h"
#include "model/navigation/app_navigator.h"
#include "model/permissions/permission_center.h"
#include "platform/permissions/sim_system_permissions.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::TestStore;

// A narrow interface one tool gives and others read.
struct ChargeLevelSource {
    std::function<int()> percent;
};

struct SeamTest : ::testing::Test {
    VirtualMainLoop loop{QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC)};
    SimSystemPermissions system;
    std::unique_ptr<PermissionCenter> center;
    AppNavigator navigator;
    std::unique_ptr<ToolDirectory> directory;
    std::unique_ptr<ToolSeam> seam;

    void SetUp() override {
        PermissionCenter::Services services{&system, &loop, nullptr, [] { return true; },
                                            [](std::function<void()> job) { job(); }};
        center = std::make_unique<PermissionCenter>(services);
        ToolDirectory::Members members;
        members.navigator = &navigator;
        members.permissions = center.get();
        members.clock = &loop.clock();
        members.machine.hasTrackpad = [] { return false; };
        members.machine.readsBattery = [] { return true; };
        directory = std::make_unique<ToolDirectory>(members);
        seam = std::make_unique<ToolSeam>(ToolContext{}, *directory);
    }

    // Joins the way a tool's join function does: everything at once.
    std::unique_ptr<TestStore> joinKeepAwake() {
        auto store = std::make_unique<TestStore>();
        seam->join(ToolID::keepAwake, store->switchable(), store.get());
        seam->setPage(ToolID::keepAwake, [] { return nullptr; });
        seam->setMenuItems(ToolID::keepAwake, [s = store.get()] {
            return std::vector<MenuEntry>{MenuEntry::toggleItem("Keep Awake", s->on, [](bool) {})};
        });
        seam->addLinkHost(ToolID::keepAwake, "Awake", [](const QString&) {});
        seam->provide(ToolID::keepAwake, ChargeLevelSource{[] { return 42; }});
        return store;
    }
};

TEST_F(SeamTest, AJoinedToolIsSeenByEverySurfaceAndLeavesWhenItsStoreGoes) {
    QSignalSpy changed(seam.get(), &ToolSeam::changed);
    auto store = joinKeepAwake();
    EXPECT_TRUE(directory->isAvailable(ToolID::keepAwake));
    EXPECT_TRUE(bool(seam->page(ToolID::keepAwake)));
    ASSERT_EQ(seam->menuItems(ToolID::keepAwake).size(), 1u);
    EXPECT_EQ(seam->menuItems(ToolID::keepAwake)[0].title, "Keep Awake");
    EXPECT_TRUE(seam->linkHosts().contains("awake")); // hosts are matched lower-cased
    ASSERT_NE(seam->find<ChargeLevelSource>(), nullptr);
    EXPECT_EQ(seam->find<ChargeLevelSource>()->percent(), 42);
    EXPECT_GE(changed.count(), 5);

    store.reset();
    EXPECT_FALSE(seam->hasJoined(ToolID::keepAwake));
    EXPECT_FALSE(directory->isAvailable(ToolID::keepAwake));
    EXPECT_FALSE(bool(seam->page(ToolID::keepAwake)));
    EXPECT_TRUE(seam->menuItems(ToolID::keepAwake).empty());
    EXPECT_TRUE(seam->linkHosts().empty());
    EXPECT_EQ(seam->find<ChargeLevelSource>(), nullptr);
}

TEST_F(SeamTest, LeavingByHandKeepsOtherToolsAndIgnoresTheStoreItFollowedBefore) {
    auto keepAwake = joinKeepAwake();
    TestStore battery;
    seam->join(ToolID::batteryCare, battery.switchable(), &battery);
    seam->leave(ToolID::keepAwake);
    EXPECT_FALSE(directory->isRegistered(ToolID::keepAwake));
    EXPECT_TRUE(directory->isRegistered(ToolID::batteryCare));
    EXPECT_EQ(seam->joinedTools(), std::vector<ToolID>{ToolID::batteryCare});
    // The old store going later takes nothing else with it.
    keepAwake.reset();
    EXPECT_TRUE(seam->hasJoined(ToolID::batteryCare));
    seam->leave(ToolID::batteryCare);
}

TEST_F(SeamTest, ASurfaceReadingAMissingSourceGetsNothing) {
    EXPECT_EQ(seam->find<ChargeLevelSource>(), nullptr);
    EXPECT_TRUE(seam->menuItems(ToolID::capture).empty());
    EXPECT_FALSE(bool(seam->page(ToolID::capture)));
}

} // namespace
} // namespace vantrel
