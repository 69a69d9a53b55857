#include "platform/audio/sim_audio.h"

#include "kit/base/virtual_main_loop.h"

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

} // namespace
} // namespace vantrel
