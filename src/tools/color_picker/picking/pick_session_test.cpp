#include "tools/color_picker/picking/pick_session.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/devices/sim_session_events.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_cursor_control.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/sim_pointer_monitor.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"
#include "platform/system/sim_workspace_notices.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/picking/loupe_geometry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

// Two displays with a 20-point gap: the primary 100 × 50 pt at scale 2, the second 80 × 40 pt.
const nlohmann::json kDisplays = nlohmann::json::parse(R"({"displays": [
    {"id": 1, "bounds": [0, 0, 100, 50], "scale": 2},
    {"id": 2, "bounds": [120, 0, 80, 40]}]})");

struct Surfaces : PickSurfaces {
    struct Log {
        std::vector<CoveredScreen> overlays;
        std::optional<std::uint32_t> key;
        std::vector<std::pair<std::uint32_t, LoupeContent>> loupes;
        std::optional<QPointF> loupeOrigin;
        bool bar = false;
        std::vector<std::pair<int, QString>> barUpdates;
        std::function<void()> barUndo, barDone;
        std::vector<std::pair<QString, int>> spoken;
        int beeps = 0;
        bool closed = false;
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();
    void showOverlays(const std::vector<CoveredScreen>& screens, std::optional<std::uint32_t> key) override {
        log->overlays = screens;
        log->key = key;
    }
    QSizeF applyLoupe(std::uint32_t display, double zoom, const LoupeContent& content) override {
        log->loupes.emplace_back(display, content);
        return {zoom + 16, zoom + 82};
    }
    void placeLoupe(std::uint32_t, QPointF origin) override { log->loupeOrigin = origin; }
    void showBar(const Screen&, std::function<void()> undo, std::function<void()> done) override {
        log->bar = true;
        log->barUndo = std::move(undo);
        log->barDone = std::move(done);
    }
    void updateBar(int count, const QString& name) override { log->barUpdates.emplace_back(count, name); }
    void announce(const QString& text, int priority) override { log->spoken.emplace_back(text, priority); }
    void beep() override { ++log->beeps; }
    void close() override { log->closed = true; }
};

QImage gradient(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    return image;
}

struct PickSessionTest : ::testing::Test {
    VirtualMainLoop loop;
    SimDisplays displays{loop, kDisplays};
    SimEventTaps taps;
    SimPointerMonitor pointer{loop, taps, QPointF(10, 10), [] { return 50.0; }};
    SimCursorControl cursor{pointer};
    SimSystemPermissions permissions;
    SimSessionEvents sessionEvents;
    SimWorkspaceNotices notices;
    Platform platform;
    std::shared_ptr<Surfaces::Log> log;
    std::unique_ptr<PickSession> session;
    std::vector<PickSession::Outcome> outcomes;
    std::vector<PickSession::Pick> picks;
    std::vector<int> zooms;
    int undos = 0;

    void SetUp() override {
        platform.loop = &loop;
        platform.displays = &displays;
        platform.pointer = &pointer;
        platform.cursor = &cursor;
        platform.permissions = &permissions;
        platform.sessionEvents = &sessionEvents;
        platform.workspaceNotices = &notices;
        permissions.setAllowed(SimSystemPermissions::Kind::screenRecording, true);
        permissions.relaunch();
    }

    static std::map<std::uint32_t, ColorCapture::Frame> frames() {
        std::map<std::uint32_t, ColorCapture::Frame> f;
        f[1] = {1, {gradient(200, 100), PixelColorSpace::named(kCGColorSpaceSRGB)}, std::nullopt};
        // The second display is wide: pure P3 red, outside sRGB.
        QImage srgb(80, 40, QImage::Format_ARGB32), p3(80, 40, QImage::Format_ARGB32);
        srgb.fill(qRgb(255, 0, 0));
        p3.fill(qRgb(255, 0, 0));
        f[2] = {2, {srgb, PixelColorSpace::named(kCGColorSpaceSRGB)}, PixelImage{p3, PixelColorSpace::named(kCGColorSpaceDisplayP3)}};
        return f;
    }

    PickSession& start(PickMode mode, ColorPickerSettings settings = {}, std::optional<FormatChoice> format = std::nullopt,
                       bool other = false) {
        Surfaces* surfaces = new Surfaces;
        log = surfaces->log;
        PickSession::Configuration config{mode, settings, format.value_or(settings.format), QStringLiteral("Brand"), {}};
        session = std::make_unique<PickSession>(platform, loop, frames(), config, std::unique_ptr<PickSurfaces>(surfaces));
        session->onPick = [this](const PickSession::Pick& p) { picks.push_back(p); };
        session->onUndo = [this] { ++undos; };
        session->onZoomChange = [this](int cells) { zooms.push_back(cells); };
        session->run([this](PickSession::Outcome o) { outcomes.push_back(std::move(o)); }, other);
        return *session;
    }

    const LoupeContent& loupe() const { return log->loupes.back().second; }
    void key(int code, QString chars = {}, bool shift = false, bool option = false, bool command = false) {
        session->handleKey({code, chars, shift, option, command});
    }
};

} // namespace

TEST_F(PickSessionTest, CoversEachDisplayAndFollowsThePointer) {
    pointer.warp(QPointF(10, 10)); // screen point (10, 40): pixel (20, 20) of the 2× frame
    start(PickMode::copy);
    ASSERT_EQ(log->overlays.size(), 2u);
    EXPECT_EQ(log->key, 1u);
    EXPECT_EQ(PickSession::current(), session.get());
    EXPECT_EQ(session->location(), (PixelLocation{1, 20, 20}));
    EXPECT_EQ(loupe().value, "#141480");
    EXPECT_EQ(loupe().detail, "HEX · 20, 20");
    EXPECT_EQ(loupe().hint, "Click: copy · ⇥ format · ⌥ palette · ⎋ cancel");
    EXPECT_EQ(loupe().patch.size(), QSize(15, 15));
    // The pixel's centre (10.25, 39.75) in the overlay; the loupe beside it, above the bottom edge.
    EXPECT_EQ(*log->loupeOrigin, LoupeGeometry::origin({10.25, 39.75}, {166, 232}, QRectF(0, 0, 100, 50)));

    loop.advance(0);
    ASSERT_EQ(log->spoken.size(), 1u);
    EXPECT_EQ(log->spoken[0].second, kAnnounceHigh);
    EXPECT_TRUE(log->spoken[0].first.startsWith("Color Picker. Move the pointer"));
}

TEST_F(PickSessionTest, GapsGoToTheNearestDisplayEarlierOnATie) {
    start(PickMode::copy);
    struct Case {
        QPointF at;
        PixelLocation pixel;
    };
    // Display 2's screen frame is (120, 10, 80, 40).
    for (const Case& c : {Case{{110, 30}, {1, 199, 40}}, Case{{115, 30}, {2, 0, 20}}, Case{{300, 100}, {2, 79, 0}},
                          Case{{-5, -5}, {1, 0, 99}}}) {
        session->moveTo(c.at);
        EXPECT_EQ(session->location(), c.pixel) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(PickSessionTest, WideDisplayReadsDisplayP3AndSaysSo) {
    start(PickMode::copy);
    session->moveTo({150, 30});
    EXPECT_EQ(loupe().detail, "HEX · mapped to sRGB · 30, 20");
    session->pick(false);
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].pick);
    EXPECT_EQ(outcomes[0].pick->color.space, RGBSpace::displayP3);
    EXPECT_EQ(outcomes[0].pick->color.alpha, 1);
    EXPECT_EQ(outcomes[0].pick->origin.kind, ColorOrigin::Kind::screen);
    EXPECT_EQ(outcomes[0].pick->point, QPointF(150.5, 29.5));
}

TEST_F(PickSessionTest, ArrowsNudgeToTheEdgeAndTinyMovesKeepThePixel) {
    pointer.warp(QPointF(97.7, 10)); // pixel (195, 20)
    start(PickMode::copy);
    ASSERT_EQ(session->location(), (PixelLocation{1, 195, 20}));
    key(124, {}, /*shift*/ true);
    EXPECT_EQ(session->location(), (PixelLocation{1, 199, 20}));
    EXPECT_TRUE(session->isNudged());
    // The pointer jumped to the pixel's centre (99.75, 39.75), top-left global (99.75, 10.25).
    EXPECT_EQ(pointer.globalLocation(), QPointF(99.75, 10.25));
    EXPECT_EQ(cursor.associations(), 1);
    pointer.warp(QPointF(50, 10));
    session->pointerMoved({0.004, 0.005});
    EXPECT_EQ(session->location(), (PixelLocation{1, 199, 20}));
    session->pointerMoved({1, 0});
    EXPECT_EQ(session->location(), (PixelLocation{1, 100, 20}));
    EXPECT_FALSE(session->isNudged());

    // The nudge speaks late and low, only the newest of quick repeats.
    log->spoken.clear();
    key(125);
    key(125);
    loop.advance(0.34);
    EXPECT_TRUE(log->spoken.empty());
    loop.advance(0.02);
    ASSERT_EQ(log->spoken.size(), 1u);
    EXPECT_TRUE(log->spoken[0].first.startsWith("100, 22: ")) << log->spoken[0].first.toStdString();
    EXPECT_EQ(log->spoken[0].second, kAnnounceLow);
}

TEST_F(PickSessionTest, EdgePixelsArePaddedWithGreyAroundTheMiddle) {
    const QImage image = gradient(10, 10);
    const QImage p = PickSession::patch(image, 9, 0, 5);
    ASSERT_EQ(p.size(), QSize(5, 5));
    EXPECT_EQ(QColor(p.pixel(2, 2)), QColor(image.pixel(9, 0))); // the picked pixel stays in the middle
    EXPECT_EQ(QColor(p.pixel(1, 3)), QColor(image.pixel(8, 1)));
    EXPECT_EQ(qRed(p.pixel(4, 4)), 31); // beyond the right edge
    EXPECT_EQ(qRed(p.pixel(0, 0)), 31); // above the top
    EXPECT_EQ(PickSession::patch(image, 5, 5, 5), image.copy(3, 3, 5, 5));
    EXPECT_TRUE(PickSession::patch(image, 40, 40, 5).isNull());
}

TEST_F(PickSessionTest, ZoomStepsKeysAndScrolling) {
    ColorPickerSettings s;
    s.loupeCells = 17; // not a step: counts as 15
    start(PickMode::copy, s);
    key(24);
    EXPECT_EQ(session->cells(), 9);
    key(69);
    EXPECT_EQ(zooms, (std::vector<int>{9})) << "zooming in at 9 changes nothing";
    key(27);
    key(78);
    key(27);
    key(27);
    EXPECT_EQ(zooms, (std::vector<int>{9, 15, 21, 31}));
    EXPECT_EQ(loupe().cells, 31);

    session->handleScroll(1.6, false); // in once, the sum starts again
    EXPECT_EQ(session->cells(), 21);
    session->handleScroll(1.4, false);
    EXPECT_EQ(session->cells(), 21);
    session->handleScroll(-1.4, false);
    EXPECT_DOUBLE_EQ(session->scrollAccumulator(), 0);
    // A trackpad needs ten times the distance.
    session->handleScroll(-10, true);
    EXPECT_EQ(session->cells(), 21);
    session->handleScroll(-6, true);
    EXPECT_EQ(session->cells(), 31);
}

TEST_F(PickSessionTest, TabCyclesFavouritesAndAnnounces) {
    ColorPickerSettings s;
    const auto A = FormatChoice::builtIn(ColorFormat::rgb), B = FormatChoice::builtIn(ColorFormat::hsl),
               C = FormatChoice::builtIn(ColorFormat::oklch);
    s.favourites = {A, B, C, FormatChoice::fromTemplate(QUuid::createUuid())};
    start(PickMode::copy, s, B);
    key(48, {}, true);
    EXPECT_EQ(session->chosenFormat(), A);
    key(48, {}, true);
    EXPECT_EQ(session->chosenFormat(), FormatChoice::builtIn(ColorFormat::hex)) << "a deleted template is HEX";
    loop.advance(0);
    EXPECT_EQ(log->spoken.back(), (std::pair<QString, int>{"Copy as HEX", kAnnounceMedium}));
    session->pick(false);
    EXPECT_TRUE(outcomes.at(0).pick->formatWasChosen);
    EXPECT_EQ(outcomes.at(0).pick->format, FormatChoice::builtIn(ColorFormat::hex));
}

TEST_F(PickSessionTest, TabWithoutFavouritesKeepsTheFormatButMarksItChosen) {
    ColorPickerSettings s;
    s.favourites.clear();
    const auto rule = FormatChoice::builtIn(ColorFormat::rgb);
    start(PickMode::copy, s, rule);
    EXPECT_EQ(loupe().detail.left(16), "RGB (app rule) ·") << loupe().detail.toStdString();
    key(48);
    EXPECT_EQ(session->chosenFormat(), rule);
    EXPECT_FALSE(loupe().detail.contains("app rule"));
    key(36);
    EXPECT_TRUE(outcomes.at(0).pick->formatWasChosen);
}

TEST_F(PickSessionTest, OptionChangesTheHintAndAddsToThePalette) {
    start(PickMode::copy);
    session->setOptionHeld(true);
    EXPECT_EQ(loupe().hint, "Click: copy and add to Brand");
    session->setOptionHeld(false);
    EXPECT_EQ(loupe().hint, "Click: copy · ⇥ format · ⌥ palette · ⎋ cancel");
    session->pick(true);
    EXPECT_TRUE(outcomes.at(0).pick->addsToPalette);
    EXPECT_EQ(PickSession::current(), nullptr);
    EXPECT_TRUE(log->closed);
}

TEST_F(PickSessionTest, KeysEndingOrBeepingByMode) {
    struct Case {
        PickMode mode;
        int code;
        QString chars;
        bool command;
        std::optional<PickSession::Outcome::Kind> ends;
        bool copyAll;
        int beeps;
    };
    using K = PickSession::Outcome::Kind;
    for (const Case& c : {Case{PickMode::copy, 2, "d", false, std::nullopt, false, 1},
                          Case{PickMode::copy, 53, {}, false, K::cancelled, false, 0},
                          Case{PickMode::multiple, 53, {}, false, K::finished, false, 0},
                          Case{PickMode::multiple, 2, "D", false, K::finished, true, 0},
                          Case{PickMode::multiple, 6, "z", false, std::nullopt, false, 1},
                          Case{PickMode::multiple, 6, "z", true, std::nullopt, false, 1}, // nothing to undo
                          Case{PickMode::toPalette, 0, "a", false, std::nullopt, false, 1},
                          Case{PickMode::toPalette, 6, "z", true, std::nullopt, false, 1}}) {
        outcomes.clear();
        start(c.mode);
        key(c.code, c.chars, false, false, c.command);
        EXPECT_EQ(log->beeps, c.beeps) << c.code << c.chars.toStdString();
        ASSERT_EQ(outcomes.size(), c.ends ? 1u : 0u) << c.code << c.chars.toStdString();
        if (c.ends) {
            EXPECT_EQ(outcomes[0].kind, *c.ends);
            EXPECT_EQ(outcomes[0].copyAll, c.copyAll);
        } else {
            session->endEarly();
        }
    }
}

TEST_F(PickSessionTest, MultiplePicksReportEachAndUndoNeedsACount) {
    start(PickMode::multiple);
    ASSERT_TRUE(log->bar);
    EXPECT_EQ(log->barUpdates.front(), (std::pair<int, QString>{0, "Brand"}));
    EXPECT_EQ(loupe().hint, "Click: add · ⌘Z undo · D done · ⎋ finish");
    key(36);
    session->pick(false);
    EXPECT_EQ(picks.size(), 2u);
    EXPECT_TRUE(outcomes.empty());
    loop.advance(0);
    EXPECT_TRUE(log->spoken.back().first.startsWith("Added ")) << log->spoken.back().first.toStdString();
    EXPECT_TRUE(log->spoken.back().first.endsWith(", #141480."));
    session->updateBar(2);
    EXPECT_EQ(log->barUpdates.back(), (std::pair<int, QString>{2, "Brand"}));
    key(6, "z", false, false, true);
    key(6, "z", false, false, true);
    EXPECT_EQ(undos, 2);
    log->barDone();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, PickSession::Outcome::Kind::finished);
    EXPECT_TRUE(outcomes[0].copyAll);
    // A second end is ignored; the first outcome stands.
    session->finish(PickSession::Outcome::cancelled());
    log->barUndo();
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(undos, 2);
}

TEST_F(PickSessionTest, TheSystemEndsItEarly) {
    struct Case {
        const char* name;
        std::function<void(PickSessionTest&)> act;
    };
    for (const Case& c : {Case{"display added", [](PickSessionTest& t) {
                                   t.displays.connect(SimDisplays::makeDisplay(3, QRectF(0, 50, 40, 40)));
                               }},
                          Case{"space changed", [](PickSessionTest& t) {
                                   t.notices.switchSpace();
                               }},
                          Case{"session resigned", [](PickSessionTest& t) { t.sessionEvents.post(SessionEvent::sessionResigned); }},
                          Case{"permission lost", [](PickSessionTest& t) {
                                   t.permissions.setAllowed(SimSystemPermissions::Kind::screenRecording, false);
                                   t.permissions.relaunch();
                                   t.loop.advance(1.0);
                               }}}) {
        for (PickMode mode : {PickMode::copy, PickMode::multiple}) {
            outcomes.clear();
            start(mode);
            loop.advance(0);
            c.act(*this);
            loop.advance(0);
            ASSERT_EQ(outcomes.size(), 1u) << c.name;
            EXPECT_EQ(outcomes[0].kind,
                      mode == PickMode::copy ? PickSession::Outcome::Kind::cancelled : PickSession::Outcome::Kind::finished)
                << c.name;
            EXPECT_FALSE(outcomes[0].copyAll);
            permissions.setAllowed(SimSystemPermissions::Kind::screenRecording, true);
            permissions.relaunch();
        }
        displays.disconnect(3);
        loop.advance(0);
    }
}

TEST_F(PickSessionTest, RefusedWhileAnotherPickOrOverlayRuns) {
    start(PickMode::copy);
    auto first = std::move(session);
    start(PickMode::copy);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, PickSession::Outcome::Kind::cancelled);
    EXPECT_TRUE(log->overlays.empty()) << "nothing shown";
    EXPECT_EQ(PickSession::current(), first.get()) << "the running one is not disturbed";
    first->endEarly();
    outcomes.clear();
    start(PickMode::copy, {}, std::nullopt, /*other overlay*/ true);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(log->overlays.empty());
}
