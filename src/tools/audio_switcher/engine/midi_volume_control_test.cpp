#include "tools/audio_switcher/engine/midi_volume_control.h"

#include "kit/base/virtual_main_loop.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Change = MIDIVolumeControl::ControlChange;

std::uint32_t cc(int channel, int controller, int value, int group = 0) {
    return (0x2u << 28) | (std::uint32_t(group) << 24) | (0xBu << 20) | (std::uint32_t(channel) << 16) |
           (std::uint32_t(controller) << 8) | std::uint32_t(value);
}

TEST(MIDIVolumeControl, ControlChangeWords) {
    struct Case {
        const char* what;
        std::uint32_t word;
        std::optional<Change> change;
    };
    const Case cases[] = {
        {"channel 16, CC 7, 127", cc(15, 7, 127), Change{{15, 7}, 1.0f}},
        {"value 0", cc(0, 7, 0), Change{{0, 7}, 0.0f}},
        {"value 64, group ignored", cc(2, 74, 64, 9), Change{{2, 74}, 64.0f / 127.0f}},
        {"note on", (0x2u << 28) | (0x9u << 20) | (60u << 8) | 100u, std::nullopt},
        {"note off", (0x2u << 28) | (0x8u << 20) | (60u << 8), std::nullopt},
        {"pitch bend", (0x2u << 28) | (0xEu << 20) | 0x7F7Fu, std::nullopt},
        {"program change", (0x2u << 28) | (0xCu << 20) | (5u << 8), std::nullopt},
        {"MIDI 2.0 voice message", (0x4u << 28) | (0xBu << 20) | (7u << 8), std::nullopt},
        {"system message", (0x1u << 28) | (0xF8u << 16), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto changes = MIDIVolumeControl::controlChanges({midi::protocol1_0, {{{c.word}}}});
        ASSERT_EQ(changes.size(), c.change ? 1u : 0u) << c.what;
        if (c.change) {
            EXPECT_EQ(changes[0], *c.change) << c.what;
        }
    }
    EXPECT_EQ(MIDIBinding({15, 7}).description(), QStringLiteral("CC 7, channel 16"));
}

struct MIDITest : ::testing::Test {
    VirtualMainLoop loop;
    SimMIDI midi{{QStringLiteral("Faders")}};
    std::vector<Change> received;
    std::unique_ptr<MIDIVolumeControl> control = std::make_unique<MIDIVolumeControl>(midi, loop);
    void SetUp() override {
        control->onControl = [this](const MIDIBinding& b, float v) { received.push_back({b, v}); };
    }
};

TEST_F(MIDITest, EventsArriveInOrderOnTheMainLoop) {
    control->start();
    ASSERT_TRUE(control->isRunning());
    midi.send(midi.source(0), {midi::protocol1_0, {{{cc(0, 1, 10), cc(0, 2, 20)}}, {{cc(1, 3, 127)}}}});
    EXPECT_TRUE(received.empty()); // parsed on the receive thread, delivered on the main thread
    loop.runPending();
    EXPECT_EQ(received, (std::vector<Change>{{{0, 1}, 10.0f / 127}, {{0, 2}, 20.0f / 127}, {{1, 3}, 1.0f}}));
}

TEST_F(MIDITest, StartAndStopAreIdempotentAndFailuresLeaveNothingOpen) {
    control->start();
    control->start();
    EXPECT_EQ(midi.clientsCreated(), 1);
    control->stop();
    control->stop();
    EXPECT_EQ(midi.liveClients(), 0);
    EXPECT_EQ(midi.livePorts(), 0);

    midi.failNextClient(-1);
    control->start();
    EXPECT_FALSE(control->isRunning());
    EXPECT_EQ(midi.liveClients(), 0);
    midi.failNextPort(-2);
    control->start();
    EXPECT_FALSE(control->isRunning());
    EXPECT_EQ(midi.liveClients(), 0);
}

TEST_F(MIDITest, ControllersPluggedInLaterAreConnected) {
    control->start();
    const MIDIObjectRef knob = midi.attachSource(QStringLiteral("Knob"));
    EXPECT_EQ(midi.connections(knob), 0);
    loop.runPending();
    EXPECT_EQ(midi.connections(knob), 1);

    control->stop();
    const MIDIObjectRef late = midi.attachSource(QStringLiteral("Late")); // nobody listens
    control->start();
    EXPECT_EQ(midi.connections(late), 1);

    // A setup change that reaches the main loop after stop connects nothing.
    const MIDIObjectRef third = midi.attachSource(QStringLiteral("Third"));
    control->stop();
    loop.runPending();
    EXPECT_EQ(midi.connections(third), 0);
}

TEST_F(MIDITest, EventsAfterTheControlIsGoneDoNothing) {
    control->start();
    midi.send(midi.source(0), {midi::protocol1_0, {{{cc(0, 7, 1)}}}});
    control->stop();
    control.reset();
    loop.runPending();
    EXPECT_TRUE(received.empty());
}

} // namespace
} // namespace vantrel
