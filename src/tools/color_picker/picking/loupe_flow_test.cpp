#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/picking/pick_session.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/windows/overlay_window_registry.h"
#include "platform/capture/sim_color_sampler.h"
#include "platform/capture/sim_screen_capture.h"
#include "platform/core/user_defaults.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_cursor_control.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/sim_pointer_monitor.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"
#include "platform/windows/sim_windows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

// Two displays, the second wide and showing pure Display P3 red; a green app window on the
// first, and two of our own panels (toast 9, a spotlight overlay 8) painted black over it.
const nlohmann::json kScenario = nlohmann::json::parse(R"({
  "displays": [
    {"id": 1, "bounds": [0, 0, 100, 50], "desktop": "#336699"},
    {"id": 2, "bounds": [100, 0, 80, 40], "desktop": "#ff0000", "desktopP3": "#ff0000", "wideGamut": true,
     "colorSpace": "kCGColorSpaceDisplayP3"}
  ],
  "apps": [
    {"pid": 77, "name": "Figma", "bundleId": "com.figma.Desktop", "frontmost": true,
     "windows": [{"number": 7, "frame": [10, 10, 20, 10], "fill": "#00ff00"}]},
    {"pid": 1000, "name": "Vantrel", "bundleId": "com.vantrel.Vantrel",
     "windows": [{"number": 9, "frame": [40, 10, 20, 10], "fill": "#000000"},
                 {"number": 8, "frame": [60, 10, 20, 10], "fill": "#000000"}]}
  ],
  "screenCapture": {"delay": 0.1}
})");

struct NullSurfaces : PickSurfaces {
    int* beeps;
    explicit NullSurfaces(int* b) : beeps(b) {}
    void showOverlays(const std::vector<CoveredScreen>&, std::optional<std::uint32_t>) override {}
    QSizeF applyLoupe(std::uint32_t, double zoom, const LoupeContent&) override { return {zoom + 16, zoom + 82}; }
    void placeLoupe(std::uint32_t, QPointF) override {}
    void showBar(const Screen&, std::function<void()>, std::function<void()>) override {}
    void updateBar(int, const QString&) override {}
    void announce(const QString&, int) override {}
    void beep() override { ++*beeps; }
    void close() override {}
};

struct Toasts : CopyToastView {
    std::vector<std::pair<QString, QString>>* shown;
    explicit Toasts(std::vector<std::pair<QString, QString>>* s) : shown(s) {}
    void show(const QString& value, const std::optional<ColorValue>&, const QString& title, bool failed, QPointF) override {
        shown->push_back({failed ? QString("Not Copied") : title, value});
    }
};

struct LoupeFlowTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    SimPasteboard pasteboard;
    SimDisplays displays{loop, kScenario};
    SimWindows windows{loop, &displays, kScenario};
    SimScreenCapture capture{loop, displays, &windows, kScenario};
    SimColorSampler sampler{loop, nlohmann::json::object()};
    SimEventTaps taps;
    SimPointerMonitor pointer{loop, taps, QPointF(5, 5), [] { return 50.0; }};
    SimCursorControl cursor{pointer};
    SimSystemPermissions permissions;
    Platform platform;
    std::vector<std::pair<QString, QString>> toasts;
    int beeps = 0;
    std::unique_ptr<ColorPickerStore> store;

    void SetUp() override {
        platform.loop = &loop;
        platform.defaults = &defaults;
        platform.pasteboard = &pasteboard;
        platform.colorSampler = &sampler;
        platform.windowServer = &windows;
        platform.workspace = &windows;
        platform.displays = &displays;
        platform.screenCapture = &capture;
        platform.pointer = &pointer;
        platform.cursor = &cursor;
        platform.permissions = &permissions;
        permissions.setAllowed(SimSystemPermissions::Kind::screenRecording, true);
        permissions.relaunch();
        windows.setOwnProcessId(1000);
        store = std::make_unique<ColorPickerStore>(
            ColorPickerStore::Dependencies{&platform, &loop, dir.filePath("Color Picker"), nullptr, nullptr, false});
        store->setToast(std::make_unique<Toasts>(&toasts));
        store->makePickSurfaces = [this] { return std::make_unique<NullSurfaces>(&beeps); };
        store->ownPanelWindows = [] { return std::set<std::uint32_t>{9}; };
        OverlayWindowRegistry::shared().insert(8);
        loop.runPending();
    }
    void TearDown() override { OverlayWindowRegistry::shared().remove(8); }

    // Starts a pick and waits for the capture; the session is then running.
    PickSession& begin(PickMode mode) {
        store->startPick(mode, false);
        loop.advance(0.5);
        loop.runPending();
        EXPECT_TRUE(store->session());
        return *store->session();
    }
    // Screen point of a global (top-left) point, the primary being 50 high.
    static QPointF at(double x, double y) { return {x, 50 - y}; }
};

} // namespace

TEST_F(LoupeFlowTest, CopyReadsTheFrozenCaptureWithoutOurOwnPanels) {
    PickSession& session = begin(PickMode::copy);
    EXPECT_EQ(capture.stillsTaken(), 3) << "two sRGB stills and one Display P3 still";
    // What changes on screen after the capture is not what the loupe picks.
    capture.setWindowFill(7, QColor(0, 0, 255));
    session.moveTo(at(15, 15));
    session.handleKey({36, {}, false, false, false}); // Return
    loop.runPending();
    EXPECT_FALSE(store->isPicking());
    EXPECT_EQ(store->session(), nullptr);
    EXPECT_EQ(pasteboard.text(), "#00FF00");
    ASSERT_EQ(store->history().entries().size(), 1u);
    EXPECT_EQ(store->history().entries()[0].origin.kind, ColorOrigin::Kind::screen);
    EXPECT_EQ(toasts.back(), std::make_pair(QString("Copied"), QString("#00FF00")));
    EXPECT_TRUE(store->library().palettes().empty());

    // Our own panels and the overlays are left out of the capture.
    begin(PickMode::copy).moveTo(at(45, 15));
    store->session()->pick(false);
    loop.runPending();
    EXPECT_EQ(pasteboard.text(), "#336699");
    begin(PickMode::copy).moveTo(at(65, 15));
    store->session()->pick(false);
    loop.runPending();
    EXPECT_EQ(pasteboard.text(), "#336699");
}

TEST_F(LoupeFlowTest, OptionClickAddsTabChangesTheFormatZoomIsSaved) {
    PickSession& session = begin(PickMode::copy);
    session.moveTo(at(150, 20)); // the wide display: P3 red
    session.handleKey({48, {}, false, false, false}); // Tab: the next favourite after HEX
    session.handleKey({24, {}, false, false, false}); // zoom in: saved as the setting
    EXPECT_EQ(store->settings().loupeCells, 9);
    const FormatChoice chosen = *session.chosenFormat();
    session.pick(true);
    loop.runPending();
    EXPECT_EQ(pasteboard.text(), store->settings().render(store->history().entries().at(0).color, chosen));
    EXPECT_EQ(store->history().entries().at(0).color.space, RGBSpace::displayP3);
    ASSERT_EQ(store->library().palettes().size(), 1u);
    EXPECT_EQ(store->library().palettes()[0].name, "My Colours");
    EXPECT_EQ(store->library().palettes()[0].swatches.size(), 1u);
}

TEST_F(LoupeFlowTest, MultiPickDCopiesEveryLineEscapeCopiesNothingUndoRemoves) {
    PickSession& session = begin(PickMode::multiple);
    EXPECT_EQ(session.configuration().paletteName, "My Colours");
    for (QPointF g : {QPointF(15, 15), QPointF(45, 15), QPointF(150, 20)}) {
        session.moveTo(at(g.x(), g.y()));
        session.pick(false);
    }
    EXPECT_EQ(session.count(), 3);
    EXPECT_EQ(store->library().palettes().at(0).swatches.size(), 3u);
    EXPECT_EQ(store->history().entries().size(), 3u);
    session.handleKey({6, "z", false, false, true}); // ⌘Z
    EXPECT_EQ(session.count(), 2);
    EXPECT_EQ(store->library().palettes().at(0).swatches.size(), 2u);
    EXPECT_EQ(store->history().entries().size(), 2u);
    EXPECT_EQ(pasteboard.log().size(), 0) << "single picks copy nothing";
    session.handleKey({2, "d", false, false, false});
    loop.runPending();
    EXPECT_EQ(pasteboard.text(), "#00FF00\n#336699");
    EXPECT_EQ(toasts.back(), std::make_pair(QString("Copied"), QString("2 colours")));

    PickSession& again = begin(PickMode::multiple);
    again.moveTo(at(15, 15));
    again.pick(false);
    const int writes = int(pasteboard.log().size());
    again.handleKey({53, {}, false, false, false}); // Escape
    loop.runPending();
    EXPECT_EQ(int(pasteboard.log().size()), writes);
    EXPECT_EQ(store->library().palettes().at(0).swatches.size(), 3u) << "the swatch stays";
    EXPECT_FALSE(store->isPicking());
}

TEST_F(LoupeFlowTest, OneColourSaysOneColour) {
    PickSession& session = begin(PickMode::multiple);
    session.moveTo(at(15, 15));
    session.pick(false);
    session.handleKey({2, "d", false, false, false});
    loop.runPending();
    EXPECT_EQ(toasts.back(), std::make_pair(QString("Copied"), QString("1 colour")));
}

TEST_F(LoupeFlowTest, CaptureFailureFallsBackToTheSamplerWithTheMessage) {
    capture.setFails(true);
    sampler.enqueue(SampledColor{QString("sRGB IEC61966-2.1"), "sRGB", true, {1, 0, 0, 1}});
    store->startPick(PickMode::copy, false);
    loop.advance(0.5);
    loop.runPending();
    EXPECT_FALSE(store->isPicking());
    ASSERT_TRUE(store->problem());
    EXPECT_TRUE(store->problem()->startsWith("Vantrel's loupe couldn't see the screen ("));
    EXPECT_TRUE(store->problem()->endsWith("). macOS's colour sampler was used instead."));
    EXPECT_EQ(pasteboard.text(), "#FF0000");
    EXPECT_EQ(store->history().entries().at(0).origin.kind, ColorOrigin::Kind::systemSampler);
}

TEST_F(LoupeFlowTest, DisplaysChangingDuringTheCapturePickNothing) {
    std::vector<std::optional<ColorValue>> got;
    store->startPick(PickMode::copy, false, [&](std::optional<ColorValue> c) { got.push_back(c); });
    loop.advance(0.05);
    displays.reconfigure(SimDisplays::makeDisplay(2, QRectF(100, 0, 120, 60)));
    loop.advance(0.5);
    loop.runPending();
    EXPECT_FALSE(store->isPicking());
    EXPECT_EQ(store->session(), nullptr);
    EXPECT_EQ(store->problem(),
              QString("The displays changed while the screen was being read, so nothing was picked. Pick again."));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0]);
}

TEST_F(LoupeFlowTest, ADisplayChangeDuringTheLoupeEndsIt) {
    begin(PickMode::copy);
    displays.disconnect(2);
    loop.runPending();
    EXPECT_FALSE(store->isPicking());
    EXPECT_EQ(store->session(), nullptr);
    EXPECT_EQ(pasteboard.log().size(), 0);
}

TEST_F(LoupeFlowTest, TurningTheToolOffEndsTheSession) {
    begin(PickMode::multiple).moveTo(at(15, 15));
    store->session()->pick(false);
    ColorPickerSettings off = store->settings();
    off.isOn = false;
    store->setSettings(off);
    loop.runPending();
    EXPECT_FALSE(store->isPicking());
    EXPECT_EQ(pasteboard.log().size(), 0) << "finished without copying";
}

TEST_F(LoupeFlowTest, WithoutPermissionOrWithTheSystemEngineTheSamplerOpens) {
    ColorPickerSettings s = store->settings();
    s.engine = PickerEngine::system;
    store->setSettings(s);
    sampler.enqueue(std::nullopt);
    store->startPick(PickMode::copy, false);
    loop.runPending();
    EXPECT_EQ(capture.stillsTaken(), 0);
    EXPECT_EQ(sampler.shown(), 1);
    EXPECT_FALSE(store->problem());
}

namespace {

// A capture that shows every window, as the X11 root window does.
struct ShowsEverything : ScreenCapture {
    ScreenCapture& inner;
    std::vector<std::string>* log;
    ShowsEverything(ScreenCapture& i, std::vector<std::string>* l) : inner(i), log(l) {}
    void shareableContent(std::function<void(Result<ShareableContent, CaptureError>)> done) override {
        inner.shareableContent(std::move(done));
    }
    void captureStill(std::uint32_t id, const std::set<std::uint32_t>&, const CaptureConfiguration& configuration,
                      std::function<void(Result<QImage, CaptureError>)> done) override {
        log->push_back("still");
        inner.captureStill(id, {}, configuration, std::move(done));
    }
    bool leavesOutWindows() const override { return false; }
};

} // namespace

TEST_F(LoupeFlowTest, WhereCapturesShowEveryWindowOurPanelsStepAsideFirst) {
    std::vector<std::string> log;
    ShowsEverything rootCapture(capture, &log);
    platform.screenCapture = &rootCapture;
    store->withdrawOwnPanels = [&](bool withdrawn) { log.push_back(withdrawn ? "withdraw" : "restore"); };
    begin(PickMode::copy);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "withdraw");
    EXPECT_EQ(log.back(), "restore");
    EXPECT_EQ(std::count(log.begin(), log.end(), "still"), int(log.size()) - 2);
    store->session()->endEarly();
    loop.runPending();

    // Captures that leave windows out need no withdrawal.
    log.clear();
    platform.screenCapture = &capture;
    begin(PickMode::copy);
    EXPECT_TRUE(log.empty());
}
