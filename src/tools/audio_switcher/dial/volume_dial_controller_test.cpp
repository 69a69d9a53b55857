// The corner dial's controller on virtual time, with a host double standing in
// for the simulated pointer, scroll events, screens and the panel.
#include "tools/audio_switcher/controls/audio_store_double.h"
#include "tools/audio_switcher/dial/volume_dial_controller.h"

#include "kit/base/virtual_main_loop.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AudioStoreDouble;

class HostDouble final : public VolumeDialHost {
public:
    std::map<Token, std::function<void()>> pointer;
    std::optional<std::function<bool(const DialScroll&)>> scroll;
    Token next = 1;
    QPointF at;
    std::vector<DialScreen> shownScreens{{QRectF(0, 0, 1512, 982), QRectF(0, 70, 1512, 879)}};
    bool reduce = false;
    bool visible = false;
    QRectF frame;
    double fade = -1;
    int scrollToken = 0;

    std::optional<Token> addPointerMonitor(bool, std::function<void()> moved) override {
        pointer[next] = std::move(moved);
        return next++;
    }
    std::optional<Token> addScrollMonitor(std::function<bool(const DialScroll&)> handler) override {
        scroll = std::move(handler);
        scrollToken = next;
        return next++;
    }
    void removeMonitor(Token token) override {
        pointer.erase(token);
        if (token == scrollToken) scroll.reset();
    }
    QPointF pointerLocation() const override { return at; }
    std::vector<DialScreen> screens() const override { return shownScreens; }
    bool reduceMotion() const override { return reduce; }
    void showPanel(const QRectF& f, DialCorner, double fadeSeconds) override {
        visible = true;
        frame = f;
        fade = fadeSeconds;
    }
    void hidePanel() override { visible = false; }
    bool isPanelVisible() const override { return visible; }
    QRectF panelFrame() const override { return frame; }

    // A pointer move as the monitors report it.
    void move(QPointF p) {
        at = p;
        auto copy = pointer;
        for (auto& [token, moved] : copy) {
            moved();
            break; // one move reaches the controller once (the global and local monitors never both see it)
        }
    }
};

struct DialFixture : ::testing::Test {
    VirtualMainLoop loop;
    HostDouble host;
    AudioStoreDouble store;
    VolumeDialController dial{host, loop};

    void dwellInto(QPointF p) {
        host.move(p);
        loop.advance(0.3);
        host.move(p);
    }
};

TEST_F(DialFixture, HotCornerInstallsNothing) {
    store.hotCorners = {DialCorner::topLeft};
    dial.update(&store, DialCorner::topLeft);
    EXPECT_FALSE(dial.isTracking());
    EXPECT_TRUE(host.pointer.empty());
    dial.update(&store, DialCorner::bottomRight);
    EXPECT_EQ(host.pointer.size(), 2u); // a global and a local monitor
}

TEST_F(DialFixture, ShowsOnlyAfterDwellingOverAQuarterSecond) {
    dial.update(&store, DialCorner::bottomRight);
    const QPointF corner(1510, 1); // 2 points from (1512, 0)
    host.move(corner);
    EXPECT_TRUE(dial.cornerSince().has_value());
    loop.advance(0.25);
    host.move(corner);
    EXPECT_FALSE(host.visible); // not more than 0.25 s
    host.move(QPointF(1500, 1)); // left the zone: the wait starts again
    EXPECT_FALSE(dial.cornerSince().has_value());
    host.move(corner);
    loop.advance(0.26);
    host.move(corner);
    ASSERT_TRUE(host.visible);
    EXPECT_EQ(host.frame, QRectF(1512 - 228, 70 + 8, 220, 220)); // inside the visible frame, clear of the Dock
    EXPECT_DOUBLE_EQ(host.fade, 0.15);
    EXPECT_EQ(store.mixers, 1);
    EXPECT_FALSE(dial.cornerSince().has_value());
    // Three points away is outside the zone.
    EXPECT_EQ(dialCornerPoint(QRectF(0, 0, 100, 50), DialCorner::topLeft), QPointF(0, 50));
}

TEST_F(DialFixture, KeepsOpenWithin24PointsAndHides07SecondsAfterLeaving) {
    dial.update(&store, DialCorner::bottomRight);
    dwellInto(QPointF(1511, 0.5));
    ASSERT_TRUE(host.visible);
    const QRectF f = host.frame;
    host.move(QPointF(f.left() - 23, f.center().y())); // within the margin
    EXPECT_FALSE(dial.isHidePending());
    host.move(QPointF(f.left() - 25, f.center().y())); // outside: hiding is scheduled
    EXPECT_TRUE(dial.isHidePending());
    loop.advance(0.5);
    host.move(QPointF(f.center())); // back in time: cancelled
    EXPECT_FALSE(dial.isHidePending());
    loop.advance(1.0);
    EXPECT_TRUE(host.visible);
    host.move(QPointF(100, 500));
    loop.advance(0.69);
    EXPECT_TRUE(host.visible);
    loop.advance(0.02);
    EXPECT_FALSE(host.visible);
    EXPECT_EQ(store.mixers, 0);
    EXPECT_FALSE(host.scroll.has_value());
}

TEST_F(DialFixture, TurningOffHidesAndNeverCountsBelowZero) {
    dial.update(&store, DialCorner::topLeft);
    dwellInto(QPointF(1, 981));
    ASSERT_TRUE(host.visible);
    store.mixers = 0; // someone else already lowered it
    dial.update(&store, std::nullopt);
    EXPECT_FALSE(host.visible);
    EXPECT_EQ(store.mixers, 0);
    EXPECT_TRUE(host.pointer.empty());
}

TEST_F(DialFixture, TwoScreensEachHaveTheirCorner) {
    host.shownScreens.push_back({QRectF(1512, 0, 1920, 1080), QRectF(1512, 0, 1920, 1055)});
    host.reduce = true;
    dial.update(&store, DialCorner::topRight);
    dwellInto(QPointF(1511, 981)); // the first screen's top-right corner
    ASSERT_TRUE(host.visible);
    EXPECT_EQ(host.frame, QRectF(1512 - 228, 949 - 228, 220, 220));
    EXPECT_DOUBLE_EQ(host.fade, 0.0);
    dial.update(&store, DialCorner::topRight);
    dwellInto(QPointF(3431, 1079)); // the second screen's
    ASSERT_TRUE(host.visible);
    EXPECT_EQ(host.frame, QRectF(3432 - 228, 1055 - 228, 220, 220));
    host.move(QPointF(5000, 5000)); // on no screen while shown: hiding, as it is off the dial
    EXPECT_TRUE(dial.isHidePending());
}

MixerApp runningApp(const char* id, float volume) {
    MixerApp a;
    a.id = QString::fromLatin1(id);
    a.name = a.id;
    a.isRunning = true;
    a.settings.volume = volume;
    return a;
}

TEST_F(DialFixture, ScrollStepsAndClampsTable) {
    store.loadMachine();
    store.snap.outputLevels.volume = 0.99f;
    store.playing = {runningApp("a", 1.98f), runningApp("b", 0.01f)};
    store.entry(QStringLiteral("a")).volume = 1.98f;
    store.entry(QStringLiteral("b")).volume = 0.01f;
    dial.update(&store, DialCorner::bottomLeft);
    dwellInto(QPointF(0, 0));
    ASSERT_TRUE(host.visible && host.scroll);
    struct Case {
        double dy;
        bool precise;
        QPointF at;
        const char* call;
    };
    const Case cases[] = {
        {10, true, QPointF(110 + 100, 110), "level 1 0"},      // rim: 0.99 + 0.02 → 1
        {-1, false, QPointF(110, 110 - 95), "level 0.97 0"},   // rim, one line: 0.99 − 0.02
        {1, false, QPointF(110 + 74, 110), "volume 2 a"},      // first ring: 1.98 + 0.04 → 2
        {-1, false, QPointF(110, 110 + 54), "volume 0 b"},     // second ring: 0.01 − 0.04 → 0
        {5, true, QPointF(110 + 30, 110), ""},                 // a third ring without an app
        {5, true, QPointF(110 + 86, 110), ""},                 // between the rings and the rim
    };
    for (const Case& c : cases) {
        store.calls.clear();
        EXPECT_TRUE((*host.scroll)(DialScroll{c.dy, c.precise, true, c.at})) << c.call;
        EXPECT_EQ(store.calls.join(QLatin1Char(';')), QString::fromLatin1(c.call));
    }
    store.calls.clear();
    EXPECT_FALSE((*host.scroll)(DialScroll{1, false, false, QPointF(210, 110)})); // not over the panel
    store.snap.outputLevels.volume.reset();
    EXPECT_TRUE((*host.scroll)(DialScroll{1, false, true, QPointF(215, 110)}));
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_EQ(dialAppAtDistance(64, 3), 0); // the first app wins at a shared edge
    EXPECT_EQ(dialAppAtDistance(23.9, 3), std::nullopt);
}

} // namespace
} // namespace vantrel
