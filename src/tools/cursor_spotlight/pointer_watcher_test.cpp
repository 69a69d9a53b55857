#include "tools/cursor_spotlight/pointer_watcher.h"

#include "kit/base/virtual_main_loop.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(PointerWatcher, PressDecoding) {
    auto press = [](PlatformEvent e) { return PointerWatcher::pressFrom(e, 800, 4242); };
    PlatformEvent controlClick = PlatformEvent::mouseDown(0, 10, 20);
    controlClick.flags = 0x40000;
    PlatformEvent own = PlatformEvent::mouseDown(0, 10, 20);
    own.sourcePid = 4242;
    struct Case {
        const char* name;
        PlatformEvent event;
        std::optional<ClickButton> button;
    };
    const std::vector<Case> cases = {
        {"left", PlatformEvent::mouseDown(0, 10, 20), ClickButton::primary},
        {"control-click", controlClick, ClickButton::secondary},
        {"right", PlatformEvent::mouseDown(1, 10, 20), ClickButton::secondary},
        {"button 2", PlatformEvent::mouseDown(2, 10, 20), ClickButton::middle},
        {"button 3", PlatformEvent::mouseDown(3, 10, 20), std::nullopt},
        {"our own click", own, std::nullopt},
        {"a drag", PlatformEvent::mouseDragged(0, 10, 20), std::nullopt},
    };
    for (const Case& c : cases) {
        auto p = press(c.event);
        EXPECT_EQ(p ? std::optional(p->button) : std::nullopt, c.button) << c.name;
        if (p) {
            EXPECT_EQ(p->location, QPointF(10, 780)) << c.name;
        }
    }
}

struct Clock {
    VirtualMainLoop loop;
    IdleClock idle{loop};
    std::vector<bool> reports;
    Clock() { idle.onChange = [this](bool present) { reports.push_back(present); }; }
};

TEST(IdleClock, HidesAfterTheDelayFromTheLastPokeWithOneTimer) {
    Clock c;
    c.idle.setDelay(3.0);
    for (int i = 0; i < 100; ++i) {
        c.loop.advance(0.01);
        c.idle.poke();
        EXPECT_TRUE(c.idle.hasTimer());
    }
    c.loop.advance(2.9);
    EXPECT_TRUE(c.reports.empty());
    c.loop.advance(0.2);
    EXPECT_EQ(c.reports, std::vector<bool>{false});
    c.idle.poke();
    EXPECT_EQ(c.reports, (std::vector<bool>{false, true}));
}

TEST(IdleClock, DelayChangesAndStop) {
    Clock c;
    c.idle.setDelay(3.0);
    c.loop.advance(2.0);
    c.idle.setDelay(5.0); // counts from the last activity, not from the change
    c.loop.advance(2.9);
    EXPECT_TRUE(c.reports.empty());
    c.loop.advance(0.2);
    EXPECT_EQ(c.reports, std::vector<bool>{false});
    c.idle.setDelay(5.0);
    c.idle.setDelay(std::nullopt); // none while hidden: back at once
    EXPECT_EQ(c.reports, (std::vector<bool>{false, true}));
    c.idle.setDelay(1.0);
    c.loop.advance(1.1);
    c.idle.stop(); // silent
    c.idle.poke();
    EXPECT_EQ(c.reports, (std::vector<bool>{false, true, false}));
}

} // namespace
} // namespace vantrel
