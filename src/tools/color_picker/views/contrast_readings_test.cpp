#include "tools/color_picker/views/contrast_readings.h"

#include "tools/color_picker/picking/color_picker_settings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

ColorValue grey(int byte) { return {RGBSpace::sRGB, byte / 255.0, byte / 255.0, byte / 255.0, 1}; }

TEST(ContrastReadings, InitialPairIsTruncatedAndPassesEverything) {
    ContrastState state;
    const PairReading r = measure(state);
    EXPECT_NEAR(r.ratio, 16.829, 1e-3);
    EXPECT_EQ(ratioText(r.ratio), QStringLiteral("16.82:1"));
    for (const auto& c : contrastCriteria())
        EXPECT_TRUE(passes(c, r.ratio)) << c.name;
    EXPECT_EQ(lcText(r.lc), QStringLiteral("Lc 103.8"));
    EXPECT_EQ(bandText(r.lc), QStringLiteral("Enough for any text, including thin body text."));
}

TEST(ContrastReadings, DisplayNeverRoundsUpAndMarksAgree) {
    const auto& aaNormal = contrastCriteria()[0];
    struct Case { double ratio; const char* shown; bool passesAA; };
    for (const Case& c : {Case{4.4999, "4.49:1", false}, Case{4.5, "4.50:1", true}, Case{6.999, "6.99:1", true},
                          Case{1, "1.00:1", false}, Case{21, "21.00:1", true}}) {
        EXPECT_EQ(ratioText(c.ratio), QString::fromUtf8(c.shown));
        EXPECT_EQ(passes(aaNormal, c.ratio), c.passesAA) << c.ratio;
    }
    EXPECT_FALSE(passes(contrastCriteria()[1], 6.999));
    EXPECT_EQ(markAccessibilityLabel(aaNormal, 4.4999), QStringLiteral("AA normal text, 4.5:1: fails"));
}

TEST(ContrastReadings, ExtremesAndSwap) {
    const PairReading bw = measurePair(ColorValue::black(), ColorValue::white(), ColorValue::white());
    EXPECT_EQ(ratioText(bw.ratio), QStringLiteral("21.00:1"));
    EXPECT_EQ(lcText(bw.lc), QStringLiteral("Lc 106"));
    const PairReading wb = measurePair(ColorValue::white(), ColorValue::black(), ColorValue::white());
    EXPECT_DOUBLE_EQ(wb.ratio, bw.ratio);
    EXPECT_EQ(lcText(wb.lc), QStringLiteral("Lc -107.9"));
    const PairReading same = measurePair(grey(0x80), grey(0x80), ColorValue::white());
    EXPECT_DOUBLE_EQ(same.ratio, 1);
    EXPECT_EQ(bandText(same.lc), QStringLiteral("Too low for anything readable."));
}

TEST(ContrastReadings, BandsByMagnitude) {
    struct Case { double lc; const char* band; };
    for (const Case& c : {Case{-90, "Enough for any text, including thin body text."}, Case{75, "Enough for body text."},
                          Case{-60.1, "Enough for text that isn't body text, such as labels."},
                          Case{45, "Enough for large or bold text, like headings."},
                          Case{30, "Only for incidental text, placeholders and disabled controls."},
                          Case{-15, "Only for non-text, such as dividers."}, Case{14.9, "Too low for anything readable."}})
        EXPECT_EQ(bandText(c.lc), QString::fromUtf8(c.band)) << c.lc;
}

TEST(ContrastReadings, TranslucentBackgroundUsesTheColourBehindOnlyWhileTranslucent) {
    ColorValue bg = grey(0xC0);
    const ColorValue under = ColorValue::black();
    const double opaque = measurePair(ColorValue::black(), bg, under).ratio;
    EXPECT_DOUBLE_EQ(opaque, measurePair(ColorValue::black(), bg, ColorValue::white()).ratio);
    bg.alpha = 0.5;
    const PairReading half = measurePair(ColorValue::black(), bg, under);
    EXPECT_LT(half.ratio, opaque);
    EXPECT_EQ(half.background, bg.composited(under));
    ColorValue text = ColorValue::black();
    text.alpha = 0.5;
    EXPECT_LT(measurePair(text, ColorValue::white(), ColorValue::white()).ratio, 21);
}

TEST(ContrastReadings, FixRowsForTheTargets) {
    ColorPickerSettings settings;
    ContrastState state;
    state.setText(grey(0x77));
    state.setTarget(ContrastTarget::aaNormal);
    auto rows = fixRows(state, settings);
    ASSERT_TRUE(rows[0].repair);
    EXPECT_EQ(*rows[0].repair, grey(0x76));
    EXPECT_EQ(rows[0].text, QStringLiteral("Text: #767676 gives 4.54:1"));
    EXPECT_EQ(rows[0].useLabel, QStringLiteral("Use #767676 for the text"));
    ASSERT_TRUE(rows[1].repair);
    EXPECT_EQ(*rows[1].repair, grey(0x06));

    state.setText(grey(0x80));
    state.setTarget(ContrastTarget::aaaNormal);
    rows = fixRows(state, settings);
    ASSERT_TRUE(rows[0].repair);
    EXPECT_EQ(*rows[0].repair, grey(0x59));
    EXPECT_GE(rows[0].repaired->ratio, 7);
    EXPECT_FALSE(rows[1].repair);
    EXPECT_EQ(rows[1].text, QStringLiteral("Background: no lightness reaches it with this text."));
    EXPECT_TRUE(rows[1].useLabel.isEmpty());

    // Using the text fix reaches the target, so there is no repair left to offer.
    state.setText(*rows[0].repair);
    EXPECT_GE(measure(state).ratio, ratio(state.target()));
    EXPECT_FALSE(fixRows(state, settings)[0].repair);
}

TEST(ContrastReadings, EqualWritesWakeNoOne) {
    ContrastState state;
    QSignalSpy spy(&state, &ContrastState::changed);
    state.setText(grey(0x10));
    state.setText(grey(0x10));
    state.setTarget(ContrastTarget::aaNormal);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(contrastTargetFromRaw(QStringLiteral("aaaNormal")), ContrastTarget::aaaNormal);
    EXPECT_FALSE(contrastTargetFromRaw(QStringLiteral("AAA")));
    EXPECT_EQ(title(ContrastTarget::aaLarge), QStringLiteral("AA Large Text (3:1)"));
}

} // namespace
