#include "menubar/menu_bar_label.h"

#include "kit/ui/look.h"
#include "menubar/menubar_test_support.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QSystemTrayIcon>

namespace vantrel {
namespace {

using Phase = RecordingSession::Phase;

TEST(BatteryStateSymbol, StoppedOnChargerPausesElseChargingWins) {
    struct Case {
        bool stopped, plugged, charging;
        const char* symbol;
    } cases[] = {
        {true, true, true, "pause.fill"},          {true, true, false, "pause.fill"},
        {true, false, true, "bolt.fill"},          {true, false, false, "battery.75percent"},
        {false, true, true, "bolt.fill"},          {false, false, true, "bolt.fill"},
        {false, true, false, "powerplug.fill"},    {false, false, false, "battery.75percent"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(batteryStateSymbol(c.stopped, c.plugged, c.charging), QString(c.symbol))
            << c.stopped << c.plugged << c.charging;
}

struct LabelTest : testing::MenuBarFixture {
    MenuBarLabelState read() { return MenuBarLabelState::read(*directory, sources); }
};

TEST_F(LabelTest, IconAloneWithNothingToTell) {
    auto s = read();
    EXPECT_EQ(s.mark, MenuBarLabelState::appIcon);
    EXPECT_FALSE(s.recording);
    EXPECT_FALSE(s.battery);
    EXPECT_EQ(s.toolTip(), "Vantrel");
    MenuBarSources none;
    EXPECT_EQ(MenuBarLabelState::read(*directory, none), s);
}

TEST_F(LabelTest, KeepAwakeCupReplacesTheIcon) {
    fake.keepAwakeOn = true;
    auto s = read();
    EXPECT_EQ(s.mark, "cup.and.saucer.fill");
    EXPECT_FALSE(s.battery);
}

TEST_F(LabelTest, BatteryGroup) {
    fake.battery = testing::batteryReading(57, false, false);
    fake.shows = MenuBarShows::percent;
    auto s = read();
    ASSERT_TRUE(s.battery);
    EXPECT_EQ(s.battery->text, "57%");
    EXPECT_FALSE(s.battery->symbol);

    fake.shows = MenuBarShows::percentAndState;
    fake.battery = testing::batteryReading(80, true, true);
    fake.chargingStopped = true;
    EXPECT_EQ(read().battery->symbol, QString("pause.fill"));
    fake.battery = testing::batteryReading(80, false, false);
    EXPECT_EQ(read().battery->symbol, QString("battery.75percent"));
    fake.chargingStopped.reset();
    fake.battery = testing::batteryReading(80, false, true);
    EXPECT_EQ(read().battery->symbol, QString("powerplug.fill"));

    fake.shows = MenuBarShows::nothing;
    EXPECT_FALSE(read().battery);
    fake.shows = MenuBarShows::percent;
    fake.battery.reset();
    EXPECT_FALSE(read().battery) << "no reading: no group, not an empty text";
}

TEST_F(LabelTest, DesktopMacHasNoBatteryGroup) {
    battery = false;
    fake.battery = testing::batteryReading(57, false, false);
    fake.shows = MenuBarShows::percentAndState;
    EXPECT_FALSE(read().battery);
}

TEST_F(LabelTest, RecordingStatusByPhase) {
    struct Case {
        Phase phase;
        const char* symbol; // none: no status
        const char* elapsed;
    } cases[] = {
        {Phase::countdown, "record.circle", nullptr}, {Phase::preparing, "record.circle", nullptr},
        {Phase::recording, "record.circle", "1:05"},  {Phase::paused, "pause.circle.fill", "1:05"},
        {Phase::finalizing, nullptr, nullptr},        {Phase::failed, nullptr, nullptr},
        {Phase::completed, nullptr, nullptr},         {Phase::cancelled, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        fake.take = RecordingSession{c.phase, 65.4};
        auto s = read();
        if (!c.symbol) {
            EXPECT_FALSE(s.recording) << int(c.phase);
            continue;
        }
        ASSERT_TRUE(s.recording) << int(c.phase);
        EXPECT_EQ(s.recording->symbol, QString(c.symbol));
        EXPECT_EQ(s.recording->elapsed, c.elapsed ? std::optional<QString>(c.elapsed) : std::nullopt);
    }
}

TEST_F(LabelTest, RecordingWidensThePictureOnItsLeft) {
    auto plain = renderMenuBarLabel(read(), ColorScheme::dark);
    EXPECT_EQ(plain.height(), 22);
    EXPECT_EQ(plain.width(), 22);
    fake.take = RecordingSession{Phase::recording, 5};
    fake.battery = testing::batteryReading(57, false, false);
    fake.shows = MenuBarShows::percent;
    auto s = read();
    auto wide = renderMenuBarLabel(s, ColorScheme::light);
    EXPECT_GT(wide.width(), plain.width() + 40);
    EXPECT_EQ(s.toolTip(), QString::fromUtf8("Vantrel · 0:05 · 57%"));
    QDir().mkpath(vantrel::testing::screenshotDir());
    wide.save(QDir(vantrel::testing::screenshotDir()).filePath("MenuBarLabel_recording_battery.png"));
}

TEST_F(LabelTest, ShowingInstallsTheOpenMainWindowAction) {
    int opened = 0;
    MenuBarLabel label(*directory, sources, [&] { ++opened; });
    EXPECT_FALSE(navigator.hasOpenMainWindow()) << "nothing before the label is shown";
    directory->open(SidebarItem::general());
    EXPECT_EQ(opened, 0);
    label.shown();
    EXPECT_TRUE(navigator.hasOpenMainWindow());
    directory->open(SidebarItem::general());
    EXPECT_EQ(opened, 1);
}

TEST_F(LabelTest, FollowsStoreChangesOnTheTray) {
    MenuBarLabel label(*directory, sources, [] {});
    QSystemTrayIcon tray;
    label.attach(&tray);
    EXPECT_EQ(tray.toolTip(), "Vantrel");
    int changes = 0;
    QObject::connect(&label, &MenuBarLabel::changed, [&] { ++changes; });
    fake.shows = MenuBarShows::percent;
    fake.battery = testing::batteryReading(42, false, false);
    fake.change();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tray.toolTip(), QString::fromUtf8("Vantrel · 42%"));
    fake.change();
    EXPECT_EQ(changes, 1) << "an unchanged picture is not redrawn";
}

} // namespace
} // namespace vantrel
