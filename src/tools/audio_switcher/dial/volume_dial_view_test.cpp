// The dial's face and its panel on the simulated Mac's pointer and screens,
// offscreen, with a screenshot of each state.
#include "tools/audio_switcher/controls/audio_store_double.h"
#include "tools/audio_switcher/dial/volume_dial_host.h"
#include "tools/audio_switcher/dial/volume_dial_view.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "kit/ui/floating_panel.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/sim_pointer_monitor.h"
#include "platform/platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AudioStoreDouble;

MixerApp app(const char* id, const char* name, float volume, bool running = true, bool muted = false) {
    MixerApp a;
    a.id = QString::fromLatin1(id);
    a.name = QString::fromLatin1(name);
    a.isRunning = running;
    a.isPlaying = running;
    a.settings.name = a.name;
    a.settings.volume = volume;
    a.settings.isMuted = muted;
    return a;
}

void shoot(QWidget& w, const QString& name) {
    QApplication::processEvents();
    w.grab().save(vantrel::testing::screenshotDir() + QStringLiteral("/audio-dial-") + name + QStringLiteral(".png"));
}

struct DialViewTest : ::testing::Test {
    AudioStoreDouble store;
    void SetUp() override { store.loadMachine(); }
};

TEST_F(DialViewTest, RingsFollowTheOutputAndTheFirstThreeRunningApps) {
    store.playing = {app("music", "Music", 1.5f), app("gone", "Gone", 1.0f, false), app("zoom", "Zoom", 1.0f),
                     app("safari", "Safari", 0.4f, true, true), app("mail", "Mail", 1.0f), app("tv", "TV", 1.0f)};
    const auto rings = volumeDialRings(store);
    using C = DialRing::Colour;
    const std::vector<DialRing> expected = {
        {std::nullopt, 97, 16, C::accent, 0.5},
        {QStringLiteral("music"), 74, 14, C::orange, 0.75}, // 150 %: orange, three quarters
        {QStringLiteral("zoom"), 54, 14, C::teal, 0.5},     // exactly 100 %: teal
        {QStringLiteral("safari"), 34, 14, C::secondary, double(0.4f) / 2},
    };
    EXPECT_EQ(rings, expected) << "a remembered app that isn't running never gets a ring; only three apps do";

    store.snap.outputLevels.volume.reset();
    store.snap.outputLevels.isMuted = true;
    const DialRing mac = volumeDialRings(store).front();
    EXPECT_DOUBLE_EQ(mac.fraction, 0.001) << "an unknown volume draws a dot";
    EXPECT_EQ(mac.colour, C::secondary);
    EXPECT_EQ(volumeDialCentreText(std::nullopt), QStringLiteral("\u2013"));
    EXPECT_EQ(volumeDialCentreText(0.125f), QStringLiteral("13%")) << "halves away from zero";
}

TEST_F(DialViewTest, TheCentreMutesTheMacAndHelpNamesTheRingsApp) {
    store.playing = {app("music", "Music", 1.5f), app("zoom", "Zoom", 0.333f)};
    VolumeDialView view(store, DialCorner::bottomLeft);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Volume dial"));
    QAbstractButton* centre = view.centreButton();
    EXPECT_TRUE(centre->isEnabled());
    EXPECT_EQ(centre->accessibleName(), QStringLiteral("Mute the Mac"));
    centre->click();
    EXPECT_EQ(store.calls.join(';'), QStringLiteral("muted 1 %1").arg(int(AudioDirection::output)));

    store.snap.outputLevels.isMuted = true;
    store.emitChanged();
    EXPECT_EQ(centre->accessibleName(), QStringLiteral("Unmute the Mac"));
    store.snap.outputLevels.muteSettable = false;
    store.emitChanged();
    EXPECT_FALSE(centre->isEnabled());
    store.snap.outputLevels.muteSettable = true;
    store.snap.outputLevels.isMuted.reset();
    store.emitChanged();
    EXPECT_FALSE(centre->isEnabled()) << "mute state unknown";

    EXPECT_EQ(view.helpAt(QPointF(110, 110 - 64)), QStringLiteral("Music: 150%"));
    EXPECT_EQ(view.helpAt(QPointF(110 + 45, 110)), QStringLiteral("Zoom: 33%"));
    EXPECT_EQ(view.helpAt(QPointF(110, 110 + 23)), QString()) << "no third app";
}

TEST_F(DialViewTest, Screenshots) {
    struct Shot {
        const char* name;
        std::vector<MixerApp> apps;
        std::optional<float> volume;
        bool muted = false;
    };
    const Shot shots[] = {
        {"0-apps", {}, 0.5f},
        {"3-apps", {app("music", "Music", 1.5f), app("zoom", "Zoom", 1.0f), app("safari", "Safari", 0.4f, true, true)}, 0.72f},
        {"5-apps",
         {app("music", "Music", 0.8f), app("zoom", "Zoom", 2.0f), app("safari", "Safari", 0.25f), app("mail", "Mail", 1.0f),
          app("tv", "TV", 1.0f)},
         0.3f},
        {"unknown-volume", {app("music", "Music", 1.0f)}, std::nullopt},
        {"muted", {app("music", "Music", 1.0f)}, 0.6f, true},
    };
    for (const auto& s : shots) {
        store.playing = s.apps;
        store.snap.outputLevels.volume = s.volume;
        store.snap.outputLevels.isMuted = s.volume ? std::optional<bool>(s.muted) : std::nullopt;
        QWidget backdrop;
        backdrop.setFixedSize(240, 240);
        backdrop.setAutoFillBackground(true);
        QPalette palette = backdrop.palette();
        palette.setColor(QPalette::Window, QColor(0x6a, 0x7f, 0x9a)); // a desktop behind the dial
        backdrop.setPalette(palette);
        auto* view = new VolumeDialView(store, DialCorner::bottomLeft, &backdrop);
        view->move(10, 10);
        backdrop.show();
        shoot(backdrop, QString::fromLatin1(s.name));
    }
}

// ----- The panel on the simulated Mac's pointer and screens -----

struct DialHostTest : ::testing::Test {
    VirtualMainLoop loop;
    SimDisplays displays{loop};
    SimEventTaps taps;
    std::unique_ptr<SimPointerMonitor> pointer;
    Platform platform;
    AudioStoreDouble store;

    void SetUp() override {
        store.loadMachine();
        // A menu bar of 25 points on top and a Dock of 67 at the bottom.
        DisplayInfo display = SimDisplays::makeDisplay(1, QRectF(0, 0, 1512, 982));
        display.visibleBounds = QRectF(0, 25, 1512, 890);
        displays.connect(display);
        pointer = std::make_unique<SimPointerMonitor>(loop, taps, QPointF(400, 400), [this] {
            return displays.screens().front().frame.height();
        });
        platform.displays = &displays;
        platform.pointer = pointer.get();
    }
    // A move in screen coordinates (y up), as the pipeline delivers it.
    void moveTo(QPointF screenPoint) {
        const double height = displays.screens().front().frame.height();
        taps.inject(PlatformEvent::mouseMoved(screenPoint.x(), height - screenPoint.y()));
        loop.advance(0.01);
    }
};

TEST_F(DialHostTest, RestingInTheCornerShowsThePanelWhereTheControllerPlacesIt) {
    QtVolumeDialHost host(platform, loop);
    host.setStore(&store);
    VolumeDialController controller(host, loop);
    controller.update(&store, DialCorner::bottomLeft);
    ASSERT_TRUE(controller.isTracking());
    const Screen screen = displays.screens().front();
    moveTo(QPointF(screen.frame.left() + 1, screen.frame.top() + 1));
    loop.advance(0.3);
    moveTo(QPointF(screen.frame.left() + 2, screen.frame.top() + 1));
    ASSERT_TRUE(host.isPanelVisible());
    ASSERT_TRUE(host.view());
    EXPECT_EQ(host.panel()->windowTitle(), QStringLiteral("Vantrel Volume Dial"));
    EXPECT_EQ(host.panelFrame(), QRectF(8, 67 + 8, 220, 220)) << "8 points clear of the Dock";
    // Qt's y grows downward from the primary screen's top.
    const QRectF frame = host.panelFrame();
    EXPECT_EQ(host.panel()->geometry(), QRectF(frame.left(), screen.frame.height() - frame.bottom(), 220, 220).toRect());
    EXPECT_EQ(store.mixers, 1);

    // A wheel notch over the rim raises the output by half of 0.04.
    store.calls.clear();
    QWheelEvent wheel(QPointF(110, 10), host.view()->mapToGlobal(QPointF(110, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(host.view(), &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_EQ(store.calls.join(';'), QStringLiteral("level %1 %2").arg(0.52f).arg(int(AudioDirection::output)));

    // Leaving for 0.7 s hides it and the visible-mixer count drops back.
    moveTo(QPointF(800, 600));
    loop.advance(0.8);
    EXPECT_FALSE(host.isPanelVisible());
    EXPECT_EQ(store.mixers, 0);

    controller.update(&store, std::nullopt);
    EXPECT_EQ(pointer->monitorCount(), 0u);
}

TEST_F(DialHostTest, TheStoresDialControlFollowsTheCornerAndStops) {
    auto control = makeAudioDialControl(platform, loop);
    control->update(&store, DialCorner::topRight);
    EXPECT_EQ(pointer->monitorCount(), 1u);
    control->stop();
    EXPECT_EQ(pointer->monitorCount(), 0u);
    store.hotCorners = {DialCorner::topRight};
    control->update(&store, DialCorner::topRight);
    EXPECT_EQ(pointer->monitorCount(), 0u) << "the system's hot corner keeps the dial off";
}

} // namespace
} // namespace vantrel
