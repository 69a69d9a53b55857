#include "platform/audio/sim_audio.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/audio/sim_audio_live_state.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using Json = nlohmann::json;

AudioStatus count(AudioObjectID, std::uint32_t, const AudioPropertyAddress*, void* clientData) {
    ++*static_cast<int*>(clientData);
    return 0;
}

TEST(SimAudio, ConfirmsASlowSwitchLateAndOnlyTheNewest) {
    VirtualMainLoop loop;
    SimAudio audio(&loop, Json{{"devices", {{{"uid", "a"}, {"outputChannels", 2}},
                                            {{"uid", "b"}, {"outputChannels", 2}, {"confirmAfterMs", 500}},
                                            {{"uid", "c"}, {"outputChannels", 2}, {"confirmAfterMs", 1000}}}},
                               {"defaults", {{"output", "a"}}}});
    audio.setNotifyInline(true);
    int heard = 0;
    audio.addPropertyListener(audio::systemObject, {audio::defaultOutputDevice}, &count, &heard);
    const AudioObjectID b = *audio.objectID("b"), c = *audio.objectID("c");
    ASSERT_EQ(audio.setPropertyData(audio::systemObject, {audio::defaultOutputDevice}, 4, &c), 0);
    ASSERT_EQ(audio.setPropertyData(audio::systemObject, {audio::defaultOutputDevice}, 4, &b), 0);
    loop.advance(0.4);
    EXPECT_EQ(audio.defaultUID(audio::defaultOutputDevice), QStringLiteral("a"));
    loop.advance(0.2);
    EXPECT_EQ(audio.defaultUID(audio::defaultOutputDevice), QStringLiteral("b"));
    loop.advance(1);
    EXPECT_EQ(audio.defaultUID(audio::defaultOutputDevice), QStringLiteral("b")); // the older switch never lands
    EXPECT_EQ(heard, 1);
}

TEST(SimAudio, UnplugMovesTheDefaultAndTellsTheListeners) {
    VirtualMainLoop loop;
    SimAudio audio(&loop, Json{{"devices", {{{"uid", "a"}, {"outputChannels", 2}}, {{"uid", "b"}, {"outputChannels", 2}}}},
                               {"defaults", {{"output", "b"}}}});
    audio.setNotifyInline(true);
    int heard = 0;
    audio.addPropertyListener(audio::systemObject, {audio::devices}, &count, &heard);
    audio.unplug(QStringLiteral("b"));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(audio.defaultUID(audio::defaultOutputDevice), QStringLiteral("a"));
    std::uint32_t size = 0;
    EXPECT_EQ(audio.propertyDataSize(audio::systemObject, {audio::devices}, size), 0);
    EXPECT_EQ(size, 4u);
}

TEST(SimAudio, LiveStateBringsDevicesDefaultsLevelsAndProcesses) {
    VirtualMainLoop loop;
    SimAudio audio(&loop, Json{{"devices", {{{"uid", "a"}, {"outputChannels", 2}}, {{"uid", "b"}, {"outputChannels", 2}}}},
                               {"defaults", {{"output", "a"}}}});
    audio.setNotifyInline(true);
    int devices = 0, defaults = 0, processes = 0;
    audio.addPropertyListener(audio::systemObject, {audio::devices}, &count, &devices);
    audio.addPropertyListener(audio::systemObject, {audio::defaultOutputDevice}, &count, &defaults);
    audio.addPropertyListener(audio::systemObject, {audio::processObjectList}, &count, &processes);
    const Json live{{"devices", {{{"uid", "a"}, {"outputChannels", 2}, {"output", {{"volume", 0.25}, {"muted", true}}}},
                                 {{"uid", "usb"}, {"name", "USB DAC"}, {"transport", "usb"}, {"outputChannels", 2}}}},
                    {"defaults", {{"output", "usb"}}},
                    {"processes", {{{"pid", 77}, {"bundleId", "com.example.player"}, {"output", true}}}}};
    audio.applyLiveState(live);
    EXPECT_TRUE(audio.objectID("usb"));
    EXPECT_FALSE(audio.objectID("b"));
    EXPECT_EQ(devices, 2); // one plugged, one unplugged
    EXPECT_EQ(audio.defaultUID(audio::defaultOutputDevice), QStringLiteral("usb"));
    EXPECT_EQ(audio.mainVolume("a", false), 0.25f);
    EXPECT_EQ(audio.isMuted("a", false), true);
    EXPECT_TRUE(audio.processObject(77));
    EXPECT_EQ(processes, 1);
    const int heard = devices + defaults + processes;
    audio.applyLiveState(live); // the same state again changes nothing
    EXPECT_EQ(devices + defaults + processes, heard);
}

// Another process replaces the shared state file; the running app's machine follows.
TEST(SimAudio, LiveStateFileIsWatched) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("state.json"));
    auto write = [&](const Json& state) {
        QSaveFile f(path); // written aside and renamed, as the shared state is
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(state.dump()));
        ASSERT_TRUE(f.commit());
    };
    auto read = [&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return Json::object();
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    };
    SimAudio audio(nullptr, Json{{"devices", {{{"uid", "a"}, {"outputChannels", 2}}}}});
    audio.setNotifyInline(true);
    SimAudioLiveState live(audio, path, read);
    auto settle = [&](int applied) {
        // The file system tells the watcher; wait for its notice, not for a fixed time.
        QDeadlineTimer deadline(5000);
        while (live.applied() < applied && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    write({{"audio", {{"devices", {{{"uid", "a"}, {"outputChannels", 2}}, {{"uid", "usb"}, {"outputChannels", 2}}}}}}});
    settle(1);
    EXPECT_TRUE(audio.objectID("usb"));
    write({{"audio", {{"devices", {{{"uid", "a"}, {"outputChannels", 2}}}}}}, {"power", {}}});
    settle(2);
    EXPECT_FALSE(audio.objectID("usb"));
}

TEST(SimAudio, SpeakerGroupsAreDevicesAndTapAggregatesAreNot) {
    SimAudio audio(nullptr, Json{{"devices", {{{"uid", "a"}, {"outputChannels", 2}}, {{"uid", "b"}, {"outputChannels", 2}}}}});
    audio.setNotifyInline(true);
    AudioAggregateDescription group;
    group.uid = QStringLiteral("group-1");
    group.name = QStringLiteral("Both Rooms");
    group.mainSubDevice = QStringLiteral("a");
    group.subDevices = {QStringLiteral("a"), QStringLiteral("b")};
    AudioObjectID id = 0;
    ASSERT_EQ(audio.createAggregateDevice(group, id), 0);
    EXPECT_EQ(audio.objectID("group-1"), id);
    AudioAggregateDescription tapped = group;
    tapped.uid = QStringLiteral("tapped");
    tapped.taps = {{QStringLiteral("X"), true}};
    AudioObjectID hidden = 0;
    ASSERT_EQ(audio.createAggregateDevice(tapped, hidden), 0);
    EXPECT_FALSE(audio.objectID("tapped"));
    EXPECT_EQ(audio.destroyAggregateDevice(id), 0);
    EXPECT_FALSE(audio.objectID("group-1"));
    EXPECT_EQ(audio.counts().aggregates, 1);
}

} // namespace
} // namespace vantrel
