#include "kit/ui/settings_rows.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/ui_test_doubles.h"
#include "kit/ui/view_test_support.h"

#include <QVBoxLayout>
#include <gmock/gmock.h>

namespace vantrel {
namespace {

TEST(SettingsRow, DetailColourInfoButtonAndWrapping) {
    struct Row {
        std::optional<QString> detail;
        bool warning;
        std::optional<QString> info;
    };
    const Row rows[] = {
        {std::nullopt, true, std::nullopt},
        {QString("Plain detail"), false, std::nullopt},
        {QString("Warning detail"), true, QString("More about it.")},
    };
    for (const auto& r : rows) {
        QWidget parent;
        parent.setPalette(makePalette(ColorScheme::light));
        auto* row = new SettingsRow("Title", r.detail, r.warning, r.info, new ToggleSwitch(), &parent);
        EXPECT_EQ(row->titleLabel()->currentColor(), toneColor(Tone::primary, ColorScheme::light)) << "never coloured";
        EXPECT_EQ(row->detailLabel() != nullptr, r.detail.has_value());
        if (row->detailLabel()) {
            QColor expected = r.warning ? brand::warning().light : toneColor(Tone::secondary, ColorScheme::light);
            EXPECT_EQ(row->detailLabel()->currentColor(), expected);
        }
        EXPECT_EQ(row->infoButton() != nullptr, r.info.has_value());
        if (row->infoButton()) {
            testing::showAt(&parent, 500);
            row->resize(500, row->heightForWidth(500));
            QApplication::processEvents();
            int gap = row->infoButton()->x() - (row->titleLabel()->x() + row->titleLabel()->width());
            EXPECT_EQ(gap, 4);
            EXPECT_EQ(row->infoButton()->toolTip(), "About Title");
            EXPECT_EQ(row->infoButton()->accessibleName(), "About Title");
        }
    }
}

TEST(SettingsRow, LongDetailWrapsAndGrowsTheRow) {
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    auto* shortRow = new SettingsRow("Short", QString("One line."), false, std::nullopt, nullptr);
    auto* longRow = new SettingsRow("Long", QString("A long explanation that keeps going. ").repeated(8), false,
                                    std::nullopt, nullptr);
    layout->addWidget(shortRow);
    layout->addWidget(longRow);
    testing::showAt(&parent, 400);
    EXPECT_GT(longRow->heightForWidth(400), shortRow->heightForWidth(400) + 20);
    EXPECT_TRUE(longRow->detailLabel()->wordWrap());
}

TEST(SettingsToggleRow, SwitchIsBoundAndLabelledForAssistiveTech) {
    testing::FakeSetting setting;
    SettingsToggleRow row("Play sounds", std::nullopt, setting.binding());
    EXPECT_EQ(row.toggle()->accessibleName(), "Play sounds");
    EXPECT_FALSE(row.toggle()->isChecked());
    testing::showAt(&row, 400);
    testing::click(row.toggle());
    EXPECT_TRUE(setting.value);
    setting.set(false);
    EXPECT_FALSE(row.toggle()->isChecked());
}

TEST(InfoButton, TogglesPopoverAndOutsideCloseResetsFlag) {
    QWidget window;
    auto* button = new InfoButton("Sailing", "The battery may drift below the limit before charging resumes.", &window);
    testing::showAt(&window, 300);
    testing::click(button);
    EXPECT_TRUE(button->isShowingExplanation());
    ASSERT_NE(button->popover(), nullptr);
    EXPECT_TRUE(button->popover()->isVisible());
    testing::saveScreenshot(button->popover(), "info_popover");
    button->popover()->close(); // as a click elsewhere does
    EXPECT_FALSE(button->isShowingExplanation());
}

TEST(SettingsColumn, CapsAtSixHundredEightyAndCentres) {
    struct Row {
        int width;
        int columnWidth;
        int left;
    };
    const Row rows[] = {{500, 500, 0}, {1000, 680, 160}};
    for (const auto& r : rows) {
        SettingsColumn column;
        auto* block = new SettingsBlock("General");
        block->addRow(new SettingsRow("A", std::nullopt, false, std::nullopt, nullptr));
        column.addWidget(block);
        testing::showAt(&column, r.width);
        EXPECT_EQ(column.column()->width(), r.columnWidth);
        EXPECT_EQ(column.column()->x(), r.left);
    }
}

TEST(SettingsBlock, RendersInBothAppearances) {
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        testing::FakeSetting a, b;
        SettingsBlock block("Typing");
        block.addRow(new SettingsToggleRow("Keyboard sounds", QString("Plays a click for each key."), a.binding(),
                                           QString("Uses the selected sound pack.")));
        block.addRow(new SettingsRow("Volume", QString("Louder than the system volume allows."), true, std::nullopt,
                                     new KitButton("Test", ButtonStyle::standard)));
        testing::showAt(&block, 560, scheme);
        EXPECT_EQ(block.box()->radius(), 12);
        testing::saveScreenshot(&block, scheme == ColorScheme::dark ? "settings_block_dark" : "settings_block_light");
    }
}

} // namespace
} // namespace vantrel
