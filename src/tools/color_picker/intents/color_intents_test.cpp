#include "tools/color_picker/intents/color_intents.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/capture/sim_color_sampler.h"
#include "platform/core/user_defaults.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "platform/platform.h"
#include "tools/color_picker/model/color_parser.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

struct NoToast : CopyToastView {
    int* failures;
    explicit NoToast(int* f) : failures(f) {}
    void show(const QString&, const std::optional<ColorValue>&, const QString&, bool failed, QPointF) override { *failures += failed; }
};

struct IntentsTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    SimPasteboard pasteboard;
    SimColorSampler sampler{loop, nlohmann::json::object()};
    Platform platform;
    int failedToasts = 0;
    std::unique_ptr<ColorPickerStore> store;
    Swatch red{QUuid::createUuid(), "Red", "", {RGBSpace::sRGB, 1, 0, 0, 0.5}};
    Swatch unnamed{QUuid::createUuid(), "", "", {RGBSpace::sRGB, 0, 0, 1, 1}};
    Swatch otherRed{QUuid::createUuid(), "Red", "", {RGBSpace::sRGB, 0.8, 0, 0, 1}};

    void SetUp() override {
        platform.loop = &loop;
        platform.defaults = &defaults;
        platform.pasteboard = &pasteboard;
        platform.colorSampler = &sampler;
        store = std::make_unique<ColorPickerStore>(
            ColorPickerStore::Dependencies{&platform, &loop, dir.filePath("Color Picker"), nullptr, nullptr, false});
        store->setToast(std::make_unique<NoToast>(&failedToasts));
        store->library().setPalettes({{QUuid::createUuid(), "Brand", "", {red, unnamed}, {}},
                                      {QUuid::createUuid(), "Untitled ideas", "", {otherRed}, {}}});
    }
    ColorIntents intents() { return ColorIntents(false, [this] { return store.get(); }); }
};

} // namespace

TEST_F(IntentsTest, SavedColoursAreListedFoundAndNamed) {
    const auto all = intents().suggestedEntities();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].subtitle(), QString::fromUtf8("Brand · #FF000080"));
    EXPECT_EQ(all[1].title(), "Untitled");
    EXPECT_EQ(intents().entities({otherRed.id, red.id}).front().id, red.id) << "in listing order";
    const auto untitled = intents().entitiesMatching("untitled");
    ASSERT_EQ(untitled.size(), 1u) << "stored names are searched, not the shown Untitled";
    EXPECT_EQ(untitled[0].id, otherRed.id);
    EXPECT_EQ(intents().entitiesMatching("RED").size(), 2u);
    EXPECT_TRUE(ColorIntents(true, [this] { return store.get(); }).suggestedEntities().empty());
}

TEST_F(IntentsTest, EveryActionMessage) {
    const ColorIntents held(true, [this] { return store.get(); });
    const ColorIntents gone(false, [] { return static_cast<ColorPickerStore*>(nullptr); });
    const SwatchEntity entity = intents().suggestedEntities()[1];
    EXPECT_EQ(held.getRecentColors().error().message, "Color Picker isn't part of this version of Vantrel.");
    EXPECT_EQ(held.formatColor("#fff").error().message, "Color Picker isn't part of this version of Vantrel.");
    EXPECT_EQ(gone.getSavedColor(entity).error().message, "Vantrel's Color Picker isn't ready yet. Try again.");
    EXPECT_TRUE(gone.formatColor("#1A68EA").ok()) << "formatting needs no store";
    EXPECT_EQ(intents().formatColor("nope").error().message, ColorParser::parse("nope").error().message);

    store->library().setPalettes({});
    EXPECT_EQ(intents().getSavedColor(entity).error().message, QString::fromUtf8("“Untitled” isn't in your palettes any more."));

    std::optional<Result<QString, ColorIntentError>> picked;
    intents().pickColor(std::nullopt, [&](auto r) { picked = r; });
    loop.runPending();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->error().message, "No colour was picked.");
}

TEST_F(IntentsTest, FormatsCopiesAndLists) {
    EXPECT_EQ(intents().formatColor("#1A68EA", ColorFormat::hex).value(), "#1A68EA");
    EXPECT_EQ(intents().getSavedColor(intents().suggestedEntities()[0], ColorFormat::rgb).value(),
              store->settings().render(red.color, FormatChoice::builtIn(ColorFormat::rgb)));

    ColorPickerSettings s = store->settings();
    s.keepsHistory = false;
    store->setSettings(s);
    EXPECT_TRUE(intents().copySavedColor(intents().suggestedEntities()[1]).ok());
    EXPECT_EQ(pasteboard.text(), QStringLiteral("#0000FF"));
    EXPECT_TRUE(store->history().entries().empty());

    s.keepsHistory = true;
    store->setSettings(s);
    EXPECT_EQ(intents().copySavedColor(intents().suggestedEntities()[2]).value(), "#CC0000");
    ASSERT_EQ(store->history().entries().size(), 1u);
    EXPECT_EQ(store->history().entries()[0].origin, ColorPickerStore::typedOrigin());

    pasteboard.refuseNextWrite();
    EXPECT_EQ(intents().copySavedColor(intents().suggestedEntities()[0]).error().message, "The clipboard didn't accept the colour.");
    EXPECT_EQ(store->problem(), ColorPickerStore::clipboardProblem());
    EXPECT_EQ(failedToasts, 1);
    EXPECT_EQ(store->history().entries().size(), 1u);

    for (int i = 0; i < 7; ++i)
        store->history().add({RGBSpace::sRGB, i / 10.0, 0, 0, 1}, ColorPickerStore::typedOrigin(), 50);
    EXPECT_EQ(intents().getRecentColors().value().size(), 5);
    EXPECT_EQ(intents().getRecentColors(100).value().size(), 8);
    EXPECT_EQ(intents().getRecentColors(2, ColorFormat::hex).value().front(), "#990000");

    sampler.enqueue(SampledColor{QString("sRGB"), "sRGB", true, {0, 1, 0, 1}});
    std::optional<Result<QString, ColorIntentError>> picked;
    intents().pickColor(ColorFormat::rgb, [&](auto r) { picked = r; });
    loop.runPending();
    ASSERT_TRUE(picked && picked->ok());
    EXPECT_EQ(picked->value(), "rgb(0, 255, 0)");
}
