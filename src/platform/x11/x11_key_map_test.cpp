#include "platform/x11/x11_key_map.h"

#include "platform/input/key_codes.h"

#include <gtest/gtest.h>

namespace vantrel {

TEST(X11KeyMap, PositionsMapBothWays) {
    struct Case {
        std::uint16_t mac;
        std::uint8_t x11;
    };
    // X key codes of an evdev keyboard: A 38, Q 24, Z 52, space 65, Escape 9, F1 67, Left 113, Super 133.
    const Case cases[] = {{keycode::kA, 38}, {keycode::kQ, 24}, {keycode::kZ, 52}, {keycode::kSpace, 65},
                          {keycode::kEscape, 9}, {keycode::kF1, 67}, {keycode::kLeftArrow, 113}, {keycode::kCommand, 133},
                          {keycode::kReturn, 36}, {keycode::kDelete, 22}, {keycode::kForwardDelete, 119}};
    for (const auto& c : cases) {
        EXPECT_EQ(x11keys::fromMac(c.mac), c.x11) << c.mac;
        EXPECT_EQ(x11keys::toMac(c.x11), c.mac) << int(c.x11);
    }
}

TEST(X11KeyMap, KeysWithoutACounterpartAreAbsent) {
    EXPECT_FALSE(x11keys::fromMac(keycode::kFunction));
    EXPECT_FALSE(x11keys::fromMac(500));
    EXPECT_FALSE(x11keys::toMac(0));
}

} // namespace vantrel
