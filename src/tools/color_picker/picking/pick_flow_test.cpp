#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/picking/system_sampler.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/capture/sim_color_sampler.h"
#include "platform/core/user_defaults.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "platform/platform.h"
#include "platform/windows/sim_windows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

SampledColor srgb(double r, double g, double b, double a = 1) { return {QString("sRGB IEC61966-2.1"), "sRGB", true, {r, g, b, a}}; }

struct CountingToast : CopyToastView {
    std::vector<std::pair<QString, QString>>* shown;
    explicit CountingToast(std::vector<std::pair<QString, QString>>* s) : shown(s) {}
    void show(const QString& value, const std::optional<ColorValue>&, const QString& title, bool failed, QPointF) override {
        shown->push_back({failed ? QString("Not Copied") : title, value});
    }
};

struct PickFlowTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    SimPasteboard pasteboard;
    SimColorSampler sampler{loop, nlohmann::json::object()};
    SimWindows windows{loop, nullptr, nlohmann::json::parse(R"({"apps": [
        {"pid": 77, "name": "Figma", "bundleId": "com.figma.Desktop", "frontmost": true},
        {"pid": 1000, "name": "Vantrel", "bundleId": "com.vantrel.Vantrel"}]})")};
    Platform platform;
    std::vector<std::pair<QString, QString>> toasts;
    std::unique_ptr<ColorPickerStore> store;

    void SetUp() override {
        platform.loop = &loop;
        platform.defaults = &defaults;
        platform.pasteboard = &pasteboard;
        platform.colorSampler = &sampler;
        platform.windowServer = &windows;
        platform.workspace = &windows;
        windows.setOwnProcessId(1000);
        store = std::make_unique<ColorPickerStore>(
            ColorPickerStore::Dependencies{&platform, &loop, dir.filePath("Color Picker"), nullptr, nullptr, false});
        store->setToast(std::make_unique<CountingToast>(&toasts));
        loop.runPending();
    }
};

} // namespace

TEST(SystemSampler, ConvertsOpaqueWithItsSourceAndTolerance) {
    const auto picked = SystemSampler::convert(srgb(0.2, 0.4, 0.6, 0.5));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->color.alpha, 1);
    EXPECT_EQ(picked->origin.kind, ColorOrigin::Kind::systemSampler);
    EXPECT_EQ(picked->origin.sourceComponents, (std::vector<double>{0.2, 0.4, 0.6, 0.5}));
    EXPECT_TRUE(picked->origin.isProfileVerified);

    // 5/255 past white: clamped into sRGB with a generic name, Display P3 with an sRGB one.
    const double over = 1 + 5 / 255.0;
    SampledColor generic{QString("Generic RGB"), "sRGB", false, {over, 0.5, 0.5, 1}};
    EXPECT_EQ(SystemSampler::convert(generic)->color.space, RGBSpace::sRGB);
    EXPECT_FALSE(SystemSampler::convert(generic)->origin.isProfileVerified);
    EXPECT_EQ(SystemSampler::convert(srgb(over, 0.5, 0.5))->color.space, RGBSpace::displayP3);
    EXPECT_FALSE(SystemSampler::convert(SampledColor{std::nullopt, "lab", true, {50, 0, 0, 1}}));
}

TEST_F(PickFlowTest, CopyUsesTheFrontAppsRuleAndRecords) {
    ColorPickerSettings s = store->settings();
    s.appRules = {{"com.figma.Desktop", FormatChoice::builtIn(ColorFormat::rgb)}};
    store->setSettings(s);
    sampler.enqueue(srgb(1, 0, 0));
    store->startPick(PickMode::copy, false);
    EXPECT_TRUE(store->isPicking());
    loop.runPending();
    EXPECT_FALSE(store->isPicking());
    EXPECT_EQ(pasteboard.text(), QStringLiteral("rgb(255, 0, 0)"));
    ASSERT_EQ(store->history().entries().size(), 1u);
    EXPECT_EQ(store->history().entries()[0].origin.kind, ColorOrigin::Kind::systemSampler);
    EXPECT_NEAR(store->editorColor().red, 1, 1e-9);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], std::make_pair(QString("Copied"), QString("rgb(255, 0, 0)")));
    EXPECT_TRUE(store->library().palettes().empty()) << "a copy pick adds nothing to palettes";
}

TEST_F(PickFlowTest, ToPaletteMakesMyColoursAndRefusalsChangeNothing) {
    sampler.enqueue(srgb(0, 0, 1));
    store->startPick(PickMode::toPalette, false);
    loop.runPending();
    ASSERT_EQ(store->library().palettes().size(), 1u);
    EXPECT_EQ(store->library().palettes()[0].name, "My Colours");
    EXPECT_EQ(store->library().activeID(), store->library().palettes()[0].id);
    ASSERT_EQ(store->library().palettes()[0].swatches.size(), 1u);
    EXPECT_EQ(store->library().palettes()[0].swatches[0].name, suggestedSwatchName(store->library().palettes()[0].swatches[0].color));

    const ColorValue editorBefore = store->editorColor();
    pasteboard.refuseNextWrite();
    sampler.enqueue(srgb(0, 1, 0));
    store->startPick(PickMode::toPalette, false);
    loop.runPending();
    EXPECT_EQ(store->library().palettes()[0].swatches.size(), 1u);
    EXPECT_EQ(store->history().entries().size(), 1u);
    EXPECT_EQ(store->editorColor(), editorBefore);
    EXPECT_EQ(store->problem(), ColorPickerStore::clipboardProblem());
    EXPECT_EQ(toasts.back(), std::make_pair(QString("Not Copied"), QString("The clipboard refused it")));
}

TEST_F(PickFlowTest, MultiplePicksUntilCancelledThenCounts) {
    for (int i = 0; i < 3; ++i)
        sampler.enqueue(srgb(i / 4.0, 0.5, 0.5));
    sampler.enqueue(std::nullopt);
    store->startPick(PickMode::multiple, false);
    for (int i = 0; i < 5; ++i)
        loop.runPending();
    EXPECT_FALSE(store->isPicking());
    EXPECT_EQ(sampler.shown(), 4);
    EXPECT_EQ(store->library().palettes().at(0).swatches.size(), 3u);
    EXPECT_EQ(store->history().entries().size(), 3u);
    EXPECT_EQ(pasteboard.log().size(), 0) << "a sampler multi-pick copies nothing";
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], std::make_pair(QString("Added"), QString("3 to My Colours")));
}

TEST_F(PickFlowTest, CompletionsAndRefusals) {
    std::vector<std::optional<ColorValue>> got;
    auto collect = [&](std::optional<ColorValue> c) { got.push_back(c); };
    sampler.enqueue(srgb(0.5, 0.5, 0.5));
    store->startPick(PickMode::copy, true, collect);
    store->startPick(PickMode::copy, true, collect); // a pick is running
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0]);
    loop.runPending();
    ASSERT_EQ(got.size(), 2u);
    ASSERT_TRUE(got[1]);
    EXPECT_EQ(store->history().entries().size(), 1u) << "recorded";
    EXPECT_EQ(pasteboard.log().size(), 0) << "but not copied";

    store->startPick(PickMode::copy, true, collect); // the user cancels
    loop.runPending();
    EXPECT_FALSE(got.back());

    ColorPickerSettings off = store->settings();
    off.isOn = false;
    store->setSettings(off);
    store->startPick(PickMode::copy, false);
    EXPECT_FALSE(store->isPicking()) << "a hot key does nothing while the tool is off";
    EXPECT_EQ(sampler.shown(), 2);
}

TEST_F(PickFlowTest, TheAppInFrontBeforeAHotKeyPickComesBack) {
    for (bool fromAppWindow : {false, true}) {
        ASSERT_TRUE(windows.activateApp(77));
        loop.runPending();
        sampler.enqueue(srgb(0.1, 0.2, 0.3));
        store->startPick(PickMode::copy, fromAppWindow);
        ASSERT_TRUE(windows.activateApp(1000)); // the sampler brought this app forward
        loop.runPending();
        EXPECT_FALSE(store->isPicking());
        EXPECT_EQ(windows.frontmostProcessId(), fromAppWindow ? 1000 : 77) << fromAppWindow;
    }
}
