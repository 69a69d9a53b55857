#include "kit/ui/page_tab_memory.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/view_test_support.h"
#include "tools/color_picker/page/color_picker_view.h"
#include "tools/color_picker/page/color_picking_block.h"
#include "tools/color_picker/views/color_picker_test_support.h"
#include "tools/color_picker/views/color_settings_blocks.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void shoot(QWidget* view) {
    view->setPalette(makePalette(ColorScheme::light));
    view->resize(980, 1300);
    view->show();
    settle();
    saveScreenshot(view, nextScreenshotName());
}

SettingsRow* rowTitled(QWidget* root, const QString& title) {
    for (auto* row : root->findChildren<SettingsRow*>())
        if (row->titleLabel()->text() == title && row->isVisibleTo(root))
            return row;
    return nullptr;
}

struct ColorSettingsTest : ::testing::Test {
    ColorPickerTestSupport t;
    ColorPickerStore& store = *t.store;
    PageTabMemory tabs{t.defaults};
    std::unique_ptr<ColorPickerView> make(PageTabID tab) {
        tabs.remember(tab, ToolID::colorPicker);
        ColorPickerPageServices services;
        services.defaults = &t.defaults;
        services.environment.tabMemory = &tabs;
        services.owners = &t.owners;
        return std::make_unique<ColorPickerView>(store, services);
    }
};

TEST(ColorSettingsTexts, LoupeZoomAndShortcutRows) {
    EXPECT_EQ(loupeDetail(PickerEngine::system), QStringLiteral("macOS's own sampler, which needs no permission."));
    EXPECT_EQ(loupeInfo(PickerEngine::system), QStringLiteral("It can't switch formats, nudge or count picks."));
    EXPECT_EQ(loupeDetail(PickerEngine::automatic), QStringLiteral("Vantrel's loupe, with formats, nudging and counting."));
    EXPECT_EQ(zoomTitle(9), QStringLiteral("9 × 9 pixels"));
    EXPECT_EQ(historyLimitTitle(25), QStringLiteral("25 colours"));
    std::map<ColorShortcut, QString> problems;
    EXPECT_EQ(shortcutRowDetail(ColorShortcut::pick, problems), QStringLiteral("Works from any app, with Vantrel's window closed."));
    EXPECT_FALSE(shortcutRowDetail(ColorShortcut::floatingPalette, problems));
    problems[ColorShortcut::floatingPalette] = QStringLiteral("Taken by another app.");
    EXPECT_EQ(shortcutRowDetail(ColorShortcut::floatingPalette, problems), QStringLiteral("Taken by another app."));
}

TEST_F(ColorSettingsTest, SettingsTabFollowsTheEngineAndHistorySwitch) {
    auto view = make(PageTabID::settings);
    shoot(view.get());
    auto* loupe = rowTitled(view.get(), QStringLiteral("Loupe"));
    ASSERT_TRUE(loupe);
    auto* engine = qobject_cast<QComboBox*>(loupe->control());
    ASSERT_TRUE(engine);
    engine->setCurrentIndex(1);
    Q_EMIT engine->activated(1);
    settle();
    EXPECT_EQ(store.settings().engine, PickerEngine::system);
    EXPECT_EQ(rowTitled(view.get(), QStringLiteral("Loupe"))->detailLabel()->text(),
              QStringLiteral("macOS's own sampler, which needs no permission."));

    ColorPickerSettings s = store.settings();
    s.keepsHistory = false;
    s.historyLimit = 100;
    store.setSettings(s);
    settle();
    auto* limit = view->findChild<QComboBox*>(QStringLiteral("historyLimit"));
    ASSERT_TRUE(limit);
    EXPECT_FALSE(limit->isEnabled());
    EXPECT_EQ(limit->currentText(), QStringLiteral("100 colours"));
    shoot(view.get());
}

TEST(CopyFormatTexts, TabOrderAndDecimals) {
    ColorPickerSettings s;
    s.favourites = {FormatChoice::builtIn(ColorFormat::hex), FormatChoice::builtIn(ColorFormat::hsl),
                    FormatChoice::fromTemplate(QUuid::createUuid())};
    EXPECT_EQ(tabOrderDetail(s), QStringLiteral("HEX → HSL → Deleted Format"));
    // Off and on again moves it to the end.
    s = withFavourite(withFavourite(s, FormatChoice::builtIn(ColorFormat::hsl), false), FormatChoice::builtIn(ColorFormat::hsl), true);
    EXPECT_EQ(s.favourites.back(), FormatChoice::builtIn(ColorFormat::hsl));
    EXPECT_EQ(s.favourites.size(), 3u);
    s.favourites.clear();
    EXPECT_EQ(tabOrderDetail(s), QString());
    for (auto [precision, shown] : {std::pair{0, 0}, {2, 0}, {3, 1}, {6, 4}})
        EXPECT_EQ(decimalPlacesDetail(precision),
                  QStringLiteral("For 0–1 values. Percentages and degrees get %1.").arg(shown));
}

TEST(AppRules, AddRemoveAndFormat) {
    ColorPickerSettings s;
    auto added = withNewRule(s, QStringLiteral("com.example.a"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->appRules.back().format, FormatChoice::builtIn(ColorFormat::swiftUI));
    EXPECT_FALSE(withNewRule(*added, QStringLiteral("com.example.a"))) << "an app with a rule is skipped";
    added = withNewRule(*added, QStringLiteral("com.example.b"));
    auto changed = withRuleFormat(*added, QStringLiteral("com.example.b"), FormatChoice::builtIn(ColorFormat::oklch));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->appRules[0].format, FormatChoice::builtIn(ColorFormat::swiftUI));
    EXPECT_EQ(changed->appRules[1].format, FormatChoice::builtIn(ColorFormat::oklch));
    EXPECT_FALSE(withRuleFormat(*changed, QStringLiteral("com.example.gone"), FormatChoice::builtIn(ColorFormat::hex)));
    // Removing goes by bundle identifier: a doubled rule goes with it.
    changed->appRules.push_back({QStringLiteral("com.example.a"), FormatChoice::builtIn(ColorFormat::hex)});
    const auto removed = withoutRule(*changed, QStringLiteral("com.example.a"));
    ASSERT_EQ(removed.appRules.size(), 1u);
    EXPECT_EQ(removed.appRules[0].bundleID, QStringLiteral("com.example.b"));
    EXPECT_EQ(ruleTitle(nullptr, QStringLiteral("com.example.gone")), QStringLiteral("com.example.gone"));
}

TEST_F(ColorSettingsTest, AddAppThroughTheChooser) {
    tabs.remember(PageTabID::settings, ToolID::colorPicker);
    ColorPickerPageServices services;
    services.defaults = &t.defaults;
    services.environment.tabMemory = &tabs;
    QStringList chosen{QStringLiteral("com.example.editor")};
    services.chooseApps = [&] { return chosen; };
    ColorPickerView view(store, services);
    shoot(&view);
    auto* add = view.findChild<QAbstractButton*>(QStringLiteral("addApp"));
    ASSERT_TRUE(add);
    click(add);
    settle();
    ASSERT_EQ(store.settings().appRules.size(), 1u);
    EXPECT_TRUE(rowTitled(&view, QStringLiteral("com.example.editor")));
    click(view.findChild<QAbstractButton*>(QStringLiteral("addApp")));
    settle();
    EXPECT_EQ(store.settings().appRules.size(), 1u);
    shoot(&view);
}

TEST_F(ColorSettingsTest, ShortcutsTab) {
    auto view = make(PageTabID::shortcuts);
    shoot(view.get());
    for (ColorShortcut which : kColorShortcuts)
        EXPECT_TRUE(rowTitled(view.get(), shortcutRowTitle(which))) << shortcutRowTitle(which).toStdString();
    EXPECT_EQ(rowTitled(view.get(), QStringLiteral("Pick a colour"))->detailLabel()->text(),
              QStringLiteral("Works from any app, with Vantrel's window closed."));
}

} // namespace
