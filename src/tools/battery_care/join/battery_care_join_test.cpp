// Battery Care joined beside Keep Awake the way the app joins them: the
// agent notices follow Keep Awake's setting, and the AI Agents card's
// switch writes that one setting.
#include "tools/battery_care/battery_care.h"

#include "kit/ui/settings_rows.h"
#include "kit/ui/view_test_support.h"
#include "model/directory/tool_directory.h"
#include "model/navigation/app_navigator.h"
#include "model/seam/tool_seam.h"
#include "platform/calendar/calendar_store.h"
#include "platform/core/user_defaults.h"
#include "platform/platform.h"
#include "tools/battery_care/page/parts/battery_page_parts.h"
#include "tools/battery_care/store/battery_care_store.h"
#include "tools/keep_awake/keep_awake.h"

#include "kit/base/virtual_main_loop.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

SettingsToggleRow* noticeRow(QWidget* root) {
    for (auto* row : root->findChildren<SettingsToggleRow*>())
        if (row->titleLabel() && row->titleLabel()->text() == QLatin1String("Tell me when an agent needs me or finishes")) return row;
    return nullptr;
}

// Keep Awake's saved "tellsWhenAgentsNeedYou", if any.
std::optional<bool> savedNoticeSetting(const UserDefaults& defaults) {
    const QJsonObject o = QJsonDocument::fromJson(defaults.value(QStringLiteral("keepAwakeSettings")).toByteArray()).object();
    const QJsonValue v = o.value(QLatin1String("tellsWhenAgentsNeedYou"));
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

} // namespace

TEST(BatteryCareJoin, AgentNoticesFollowKeepAwakesSetting) {
    VirtualMainLoop loop(QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
    MemoryUserDefaults defaults;
    AppNavigator navigator;
    ToolDirectory::Members members;
    members.navigator = &navigator;
    members.clock = &loop.clock();
    members.machine.hasTrackpad = [] { return false; };
    members.machine.readsBattery = [] { return true; };
    ToolDirectory directory(members);
    Platform platform;
    platform.loop = &loop;
    platform.defaults = &defaults;
    ToolContext context;
    context.platform = &platform;
    context.loop = &loop;
    context.navigator = &navigator;
    ToolSeam seam(context, directory);

    // In the app's order: Keep Awake first.
    std::unique_ptr<QObject> keepAwake = joinKeepAwake(seam);
    std::unique_ptr<QObject> joined = joinBatteryCare(seam);
    auto* store = qobject_cast<BatteryCareStore*>(joined.get());
    ASSERT_TRUE(store);
    const AgentNoticeSetting* setting = seam.find<AgentNoticeSetting>();
    ASSERT_TRUE(setting);
    ASSERT_TRUE(store->tellsWhenAgentsFinish && store->setTellsWhenAgentsFinish);

    setting->setOn(false);
    EXPECT_FALSE(store->tellsWhenAgentsFinish());
    setting->setOn(true);
    EXPECT_TRUE(store->tellsWhenAgentsFinish());

    // The card's switch reads and writes Keep Awake's setting.
    std::unique_ptr<QWidget> card(makeAgentsCard(*store));
    vantrel::testing::showAt(card.get(), 560);
    SettingsToggleRow* row = noticeRow(card.get());
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(row->toggle()->isChecked());
    vantrel::testing::saveScreenshot(card.get(), QStringLiteral("battery_agents_card_notice_switch"));
    row->toggle()->click();
    EXPECT_FALSE(setting->isOn());
    EXPECT_FALSE(store->tellsWhenAgentsFinish());
    EXPECT_EQ(savedNoticeSetting(defaults), false) << "saved the way Keep Awake saves its settings";
    // Changed in Keep Awake: the switch follows.
    setting->setOn(true);
    EXPECT_TRUE(row->toggle()->isChecked());
    EXPECT_EQ(savedNoticeSetting(defaults), true);

    // Keep Awake gone: nobody wants to be told, and nothing is written.
    card.reset();
    keepAwake.reset();
    EXPECT_FALSE(seam.find<AgentNoticeSetting>());
    EXPECT_FALSE(store->tellsWhenAgentsFinish());
    store->setTellsWhenAgentsFinish(true);
    EXPECT_FALSE(store->tellsWhenAgentsFinish());
    joined.reset();
}

TEST(BatteryCareJoin, ThePagesTripSwitchAsksTheMachinesCalendar) {
    VirtualMainLoop loop(QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
    MemoryUserDefaults defaults;
    AppNavigator navigator;
    ToolDirectory::Members members;
    members.navigator = &navigator;
    members.clock = &loop.clock();
    members.machine.hasTrackpad = [] { return false; };
    members.machine.readsBattery = [] { return true; };
    ToolDirectory directory(members);
    SimCalendarStore calendar(loop, nlohmann::json::object());
    calendar.setRequestAnswer(true);
    Platform platform;
    platform.loop = &loop;
    platform.defaults = &defaults;
    platform.calendar = &calendar;
    ToolContext context;
    context.platform = &platform;
    context.loop = &loop;
    context.navigator = &navigator;
    ToolSeam seam(context, directory);
    std::unique_ptr<QObject> joined = joinBatteryCare(seam);
    auto* store = qobject_cast<BatteryCareStore*>(joined.get());
    ASSERT_TRUE(store);

    std::unique_ptr<QWidget> page(seam.page(ToolID::batteryCare)());
    ASSERT_TRUE(page);
    SettingsToggleRow* trips = nullptr;
    for (auto* row : page->findChildren<SettingsToggleRow*>())
        if (row->titleLabel() && row->titleLabel()->text() == QLatin1String("Full battery for trips")) trips = row;
    ASSERT_TRUE(trips);
    trips->toggle()->click();
    EXPECT_EQ(calendar.requests(), 1);
    EXPECT_FALSE(store->settings().smartTopUp) << "not before the answer";
    loop.runPending();
    EXPECT_TRUE(store->settings().smartTopUp);
    page.reset();
    joined.reset();
}
