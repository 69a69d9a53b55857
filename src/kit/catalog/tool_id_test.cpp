#include "kit/catalog/tool_id.h"

#include <gtest/gtest.h>

#include "kit/base/json.h"

namespace vantrel {
namespace {

using T = ToolID;

TEST(ToolCatalogue, ToolsComeInCatalogueOrderWithByteValues) {
    const auto& all = allTools();
    ASSERT_EQ(all.size(), 35u);
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(all[i]), i);
    EXPECT_EQ(all.front(), T::diskCleanup);
    EXPECT_EQ(all.back(), T::autoQuit);
    EXPECT_EQ(sizeof(ToolID), 1u);
}

TEST(ToolCatalogue, RawValuesRoundTripAndCaptureIsScreenshots) {
    for (ToolID tool : allTools()) EXPECT_EQ(toolFromRawValue(rawValue(tool)), tool);
    EXPECT_EQ(rawValue(T::capture), "screenshots");
    EXPECT_EQ(toolFromRawValue("screenshots"), T::capture);
    EXPECT_FALSE(toolFromRawValue("capture"));
    EXPECT_FALSE(toolFromRawValue(""));
    EXPECT_FALSE(toolFromRawValue("DiskCleanup"));
    EXPECT_EQ(rawValue(T::hyperKey), "hyperKey");
}

TEST(ToolCatalogue, DisplayDataOfSampleTools) {
    const ToolInfo& disk = info(T::diskCleanup);
    EXPECT_EQ(disk.name, "Disk Cleanup");
    EXPECT_EQ(disk.summary, "See what fills your disk and clear what's safe to remove.");
    EXPECT_EQ(disk.symbol, "trash");
    EXPECT_EQ(disk.color, 0x248A3Du);
    EXPECT_EQ(disk.category, ToolCategory::storage);
    EXPECT_EQ(tagline(T::diskCleanup), "Free up space");

    EXPECT_EQ(info(T::shortcutCheatSheet).summary,
              QString::fromUtf8("Hold \u2318 to see every shortcut in the app you're using."));
    EXPECT_EQ(info(T::hyperKey).name, "Keyboard Remapping");
    EXPECT_EQ(info(T::menuBarStats).symbol, "gauge.with.dots.needle.33percent");
    EXPECT_EQ(info(T::notchHub).color, 0x0B1430u);
    EXPECT_EQ(tagline(T::audioSwitcher), "Manage devices and app sound");
    EXPECT_EQ(power(T::autoQuit), ToolPower::cares);
}

TEST(ToolCatalogue, KeywordsAreLowerCaseAndOrdered) {
    EXPECT_EQ(keywords(T::widgetDock), (QStringList{"widgets", "dock", "bottom"}));
    const QStringList& audio = keywords(T::audioSwitcher);
    ASSERT_EQ(audio.size(), 20);
    EXPECT_EQ(audio.first(), "audio switcher");
    EXPECT_EQ(audio.last(), "setups");
    for (ToolID tool : allTools()) {
        EXPECT_FALSE(keywords(tool).isEmpty()) << rawValue(tool).toStdString();
        for (const QString& k : keywords(tool)) EXPECT_EQ(k, k.toLower());
    }
}

TEST(ToolCatalogue, CategoriesHoldTheirToolsInCatalogueOrder) {
    struct Case {
        ToolCategory category;
        const char* raw;
        const char* title;
        std::uint32_t light, dark;
        std::vector<ToolID> tools;
    };
    const Case cases[] = {
        {ToolCategory::storage, "storage", "Storage", 0x78869A, 0x9AA7B8, {T::diskCleanup, T::fileConverter}},
        {ToolCategory::capture, "capture", "Capture", 0x377CDA, 0x5C9BEF,
         {T::capture, T::textFromScreen, T::colorPicker, T::screenRuler}},
        {ToolCategory::notchAndMenuBar, "notchAndMenuBar", "Notch & Widgets", 0x9271CE, 0xAD92E0,
         {T::notchHub, T::widgetDock, T::menuBarOrganizer, T::menuBarStats, T::menuBarCalendar}},
        {ToolCategory::windows, "windows", "Windows", 0x407DD5, 0x6A9CE6,
         {T::windowManager, T::windowSnapping, T::scrollingWindows, T::windowSwitcher}},
        {ToolCategory::productivity, "productivity", "Productivity", 0xD18A30, 0xE3A552,
         {T::commandBar, T::clipboardHistory, T::fileShelf, T::textSnippets, T::appHotkeys,
          T::shortcutCheatSheet}},
        {ToolCategory::keyboardAndTrackpad, "keyboardAndTrackpad", "Keyboard & Trackpad", 0x7B879A,
         0x9CA8BA,
         {T::keyboardSounds, T::keyboardCleanMode, T::mouseAndCursor, T::mouseFixes, T::middleClick,
          T::gestures, T::cursorSpotlight, T::hyperKey}},
        {ToolCategory::displayAndSound, "displayAndSound", "Display & Sound", 0x388F9D, 0x5CB0BD,
         {T::displayControl, T::audioSwitcher}},
        {ToolCategory::privacyAndPower, "privacyAndPower", "Privacy & Power", 0x29936A, 0x4DB88E,
         {T::screenShareShield, T::keepAwake, T::batteryCare, T::autoQuit}},
    };
    ASSERT_EQ(allCategories().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allCategories()[i], c.category);
        EXPECT_EQ(rawValue(c.category), c.raw);
        EXPECT_EQ(toolCategoryFromRawValue(c.raw), c.category);
        EXPECT_EQ(title(c.category), QString::fromUtf8(c.title));
        EXPECT_EQ(color(c.category, false), c.light);
        EXPECT_EQ(color(c.category, true), c.dark);
        EXPECT_EQ(tools(c.category), c.tools);
    }
    EXPECT_EQ(symbol(ToolCategory::privacyAndPower), "checkmark.shield");
    EXPECT_FALSE(toolCategoryFromRawValue("Storage"));
}

TEST(ToolCatalogue, PowersGroupTools) {
    EXPECT_EQ(tools(ToolPower::doors), (std::vector<ToolID>{T::notchHub, T::widgetDock, T::commandBar}));
    EXPECT_EQ(tools(ToolPower::sees), (std::vector<ToolID>{T::capture, T::textFromScreen, T::colorPicker,
                                                            T::screenRuler, T::cursorSpotlight}));
    std::size_t total = 0;
    for (ToolPower p : allPowers()) {
        total += tools(p).size();
        EXPECT_EQ(toolPowerFromRawValue(rawValue(p)), p);
    }
    EXPECT_EQ(total, 35u);
    EXPECT_EQ(rawValue(ToolPower::keeps), "keeps");
    EXPECT_FALSE(toolPowerFromRawValue("door"));
}

TEST(ToolCatalogue, ParentsAndParts) {
    EXPECT_EQ(parts(T::windowManager), (std::vector<ToolID>{T::windowSnapping, T::scrollingWindows}));
    EXPECT_EQ(parts(T::mouseAndCursor), (std::vector<ToolID>{T::mouseFixes, T::cursorSpotlight}));
    EXPECT_EQ(parent(T::scrollingWindows), T::windowManager);
    EXPECT_EQ(parent(T::cursorSpotlight), T::mouseAndCursor);
    for (ToolID tool : allTools()) {
        if (tool == T::windowManager || tool == T::mouseAndCursor) continue;
        EXPECT_TRUE(parts(tool).empty()) << rawValue(tool).toStdString();
    }
    EXPECT_FALSE(parent(T::windowManager));
    EXPECT_FALSE(parent(T::diskCleanup));
}

TEST(ToolCatalogue, OrderedWithParts) {
    struct Case {
        std::vector<ToolID> input, expected;
    };
    const Case cases[] = {
        {{T::scrollingWindows, T::diskCleanup, T::windowManager},
         {T::diskCleanup, T::windowManager, T::scrollingWindows}},
        {{T::scrollingWindows, T::diskCleanup}, {T::scrollingWindows, T::diskCleanup}},
        {{T::cursorSpotlight, T::mouseAndCursor, T::mouseFixes, T::keepAwake},
         {T::mouseAndCursor, T::mouseFixes, T::cursorSpotlight, T::keepAwake}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(orderedWithParts(c.input), c.expected);

    const auto all = orderedWithParts(allTools());
    EXPECT_EQ(all.size(), allTools().size());
}

TEST(ToolCatalogue, HeldBackSet) {
    const std::set<ToolID> expected{T::capture,          T::textFromScreen, T::colorPicker,
                                    T::screenRuler,      T::menuBarOrganizer, T::menuBarStats,
                                    T::menuBarCalendar};
    EXPECT_EQ(unreleasedTools(), expected);
    for (ToolID tool : {T::windowManager, T::keepAwake, T::batteryCare})
        EXPECT_FALSE(isUnreleased(tool));
    EXPECT_TRUE(isUnreleased(T::menuBarStats));
}

TEST(ToolCatalogue, JsonUsesRawValuesAndRejectsUnknownText) {
    nlohmann::json j = std::vector<ToolID>{T::capture, T::keepAwake};
    EXPECT_EQ(j.dump(), R"(["screenshots","keepAwake"])");
    EXPECT_EQ(j.get<std::vector<ToolID>>(), (std::vector<ToolID>{T::capture, T::keepAwake}));
    EXPECT_THROW(nlohmann::json("capture").get<ToolID>(), nlohmann::json::type_error);
    EXPECT_THROW(nlohmann::json(3).get<ToolID>(), nlohmann::json::type_error);

    auto mixed = nlohmann::json::parse(R"(["keepAwake","retiredTool",7,"autoQuit"])");
    EXPECT_EQ(json::lenientList<ToolID>(mixed), (std::vector<ToolID>{T::keepAwake, T::autoQuit}));
}

} // namespace
} // namespace vantrel
