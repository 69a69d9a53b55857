// What the setups section and its editors call on the live store, through the
// views' interface, on the simulated Mac.
#include "tools/audio_switcher/store/audio_control_store_test_support.h"

#include "platform/windows/sim_windows.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::StoreRig;

QStringList uids(const std::vector<SavedDevice>& list) {
    QStringList out;
    for (const auto& d : list) out << d.uid;
    return out;
}

SavedDevice saved(const char* uid) { return SavedDevice{QString::fromLatin1(uid), QString::fromLatin1(uid), AudioTransport::usb, {}}; }

TEST(AudioSetupsOnTheStore, GroupsPriorityAndSetupsThroughTheViewsInterface) {
    StoreRig rig;
    AudioControlStore& live = rig.make();
    AudioSwitcherStore& store = live;
    EXPECT_EQ(store.ownDevicePrefix(), QStringLiteral("com.vantrel.Vantrel."));

    SpeakerGroup room;
    room.name = QStringLiteral("Room");
    room.devices = {saved("usb"), saved("spk")};
    store.saveGroup(room);
    rig.settle();
    ASSERT_EQ(store.settings().devices.groups.size(), 1u);
    EXPECT_EQ(store.speakerGroupDeviceUID(room.id), live.groupDeviceUID(room.id));
    EXPECT_TRUE(store.snapshot().device(store.speakerGroupDeviceUID(room.id))) << "the group's device is made";
    store.deleteGroup(room.id);
    EXPECT_TRUE(store.settings().devices.groups.empty());

    store.addToPriority(saved("usb"), AudioRoute::output);
    store.addToPriority(saved("spk"), AudioRoute::output);
    store.addToPriority(saved("spk"), AudioRoute::output);
    store.addToPriority(saved("mic"), AudioRoute::input);
    EXPECT_EQ(uids(store.settings().devices.outputPriority), (QStringList{"usb", "spk"}));
    EXPECT_EQ(uids(store.settings().devices.inputPriority), QStringList{"mic"});
    store.movePriority(AudioRoute::output, {0}, 2);
    EXPECT_EQ(uids(store.settings().devices.outputPriority), (QStringList{"spk", "usb"}));
    store.removeFromPriority(QStringLiteral("usb"), AudioRoute::output);
    EXPECT_EQ(uids(store.settings().devices.outputPriority), QStringList{"spk"});
    EXPECT_EQ(uids(store.settings().devices.inputPriority), QStringList{"mic"});

    AudioPreset first, second;
    first.name = QStringLiteral("First");
    second.name = QStringLiteral("Second");
    store.saveSetup(first);
    store.saveSetup(second);
    first.name = QStringLiteral("Renamed");
    store.saveSetup(first);
    ASSERT_EQ(store.settings().presets.size(), 2u);
    EXPECT_EQ(store.settings().presets[0].name, QStringLiteral("Renamed")) << "replaced in place";
    EXPECT_EQ(rig.saved(), store.settings().encode()) << "saved at once";
}

TEST(AudioSetupsOnTheStore, RunningAppsComeFromTheWorkspace) {
    StoreRig rig;
    SimWindows windows(rig.loop);
    windows.addApp({.pid = 10, .name = QStringLiteral("zoom.us"), .bundleIdentifier = QStringLiteral("us.zoom.xos")});
    windows.addApp({.pid = 11, .name = QStringLiteral("Helper"), .bundleIdentifier = QStringLiteral("com.x.helper"),
                    .policy = ActivationPolicy::accessory});
    AudioControlStore::Environment env;
    env.hardware = &rig.audio;
    env.loop = &rig.loop;
    env.defaults = &rig.defaults;
    env.monitorQueue = env.engineQueue = env.routeQueue = env.micQueue = &rig.queue;
    env.permissions = &rig.permissions;
    env.hotKeys = &rig.hotKeys;
    env.shortcuts = &rig.shortcuts;
    env.workspace = &windows;
    env.ownPID = 1;
    AudioControlStore live(std::move(env));
    const AudioSwitcherStore& store = live;
    const auto apps = store.runningApps();
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0], (AudioSwitcherStore::RunningApp{QStringLiteral("us.zoom.xos"), QStringLiteral("zoom.us"), true}));
    EXPECT_FALSE(apps[1].regular);
}

} // namespace
} // namespace vantrel
