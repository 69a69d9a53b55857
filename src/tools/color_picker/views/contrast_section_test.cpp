#include "tools/color_picker/views/contrast_section.h"

#include "kit/ui/view_test_support.h"
#include "tools/color_picker/views/color_picker_test_support.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

ColorValue grey(int byte) { return {RGBSpace::sRGB, byte / 255.0, byte / 255.0, byte / 255.0, 1}; }

struct ContrastSectionTest : ::testing::Test {
    ColorPickerTestSupport t;
    ContrastState& contrast = t.store->contrast();
    std::unique_ptr<ContrastSection> section = std::make_unique<ContrastSection>(*t.store);
    void settle() { QApplication::processEvents(); QApplication::processEvents(); }
    QString textOf(const QString& name) {
        auto* l = section->findChild<QLabel*>(name);
        return l && l->isVisibleTo(section.get()) ? l->text() : QString();
    }
};

TEST_F(ContrastSectionTest, OpaquePairShowsReadingsAndReachedTarget) {
    showAt(section.get(), 900);
    EXPECT_EQ(textOf(QStringLiteral("ratio")), QStringLiteral("16.82:1"));
    EXPECT_EQ(textOf(QStringLiteral("lc")), QStringLiteral("Lc 103.8"));
    EXPECT_EQ(textOf(QStringLiteral("reached")), QStringLiteral("These colours already reach AA Text (4.5:1)."));
    EXPECT_FALSE(showsText(section.get(), QStringLiteral("Behind the Background")));
}

TEST_F(ContrastSectionTest, TranslucentPairShowsTheColourBehindAndCaptions) {
    ColorValue bg = grey(0x30);
    bg.alpha = 0.5;
    ColorValue text = ColorValue::white();
    text.alpha = 0.8;
    contrast.setBackground(bg);
    contrast.setText(text);
    settle();
    showAt(section.get(), 900);
    EXPECT_TRUE(showsText(section.get(), QStringLiteral("Behind the Background")));
    EXPECT_TRUE(showsText(section.get(), QStringLiteral("The background is translucent, so it's measured over this colour.")));
    EXPECT_TRUE(showsText(section.get(),
                          QStringLiteral("The text is translucent: it's blended over the background before measuring.")));
}

TEST_F(ContrastSectionTest, FixRowsAndUse) {
    contrast.setText(grey(0x80));
    contrast.setTarget(ContrastTarget::aaaNormal);
    settle();
    showAt(section.get(), 900);
    EXPECT_TRUE(textOf(QStringLiteral("fix0")).startsWith(QStringLiteral("Text: #595959 gives 7.")));
    EXPECT_EQ(textOf(QStringLiteral("fix1")), QStringLiteral("Background: no lightness reaches it with this text."));
    auto* use = section->findChild<QAbstractButton*>(QStringLiteral("use0"));
    ASSERT_TRUE(use);
    EXPECT_EQ(use->accessibleName(), QStringLiteral("Use #595959 for the text"));
    click(use);
    settle();
    EXPECT_EQ(contrast.text(), grey(0x59));
    EXPECT_EQ(contrast.background(), ColorValue::white());
    EXPECT_EQ(textOf(QStringLiteral("reached")), QStringLiteral("These colours already reach AAA Text (7:1)."));
}

TEST_F(ContrastSectionTest, BadEntryKeepsColourAndTypedText) {
    settle();
    section->commitSlot(QStringLiteral("Text"), QStringLiteral("#12"));
    settle();
    showAt(section.get(), 900);
    auto* field = section->findChild<QLineEdit*>(QStringLiteral("Text field"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("#12"));
    auto* problem = section->findChild<QLabel*>(QStringLiteral("Text problem"));
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->text().endsWith(QStringLiteral(" Still using the colour above."))) << problem->text().toStdString();
    EXPECT_EQ(contrast.text(), (ColorValue{RGBSpace::sRGB, 29 / 255.0, 29 / 255.0, 31 / 255.0, 1}));
    // A good entry clears the message.
    section->commitSlot(QStringLiteral("Text"), QStringLiteral("#000000"));
    settle();
    EXPECT_EQ(contrast.text(), ColorValue::black());
    EXPECT_FALSE(section->findChild<QLabel*>(QStringLiteral("Text problem")));
}

TEST_F(ContrastSectionTest, SwapTwiceRestores) {
    const ColorValue text = contrast.text();
    auto* swap = findButton(section.get(), QStringLiteral("Swap"));
    showAt(section.get(), 900);
    swap = findButton(section.get(), QStringLiteral("Swap"));
    ASSERT_TRUE(swap);
    click(swap);
    settle();
    EXPECT_EQ(contrast.text(), ColorValue::white());
    EXPECT_EQ(contrast.background(), text);
    click(findButton(section.get(), QStringLiteral("Swap")));
    settle();
    EXPECT_EQ(contrast.text(), text);
}

} // namespace
