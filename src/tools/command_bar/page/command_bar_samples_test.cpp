#include "tools/command_bar/page/command_bar_samples.h"

#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"
#include "tools/command_bar/page/command_bar_page_state.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

QStringList titles(const std::vector<CommandBarSample>& samples) {
    QStringList out;
    for (const auto& s : samples) out << s.title;
    return out;
}

TEST(CommandBarSamples, TypedSamplesFollowTheWordLists) {
    struct Case {
        const char* query;
        QStringList titles;
    };
    const Case cases[] = {
        {"25", {"Start a Timer for 25 minutes"}},
        {"awake 1h", {"Keep Awake for 1 hour"}},
        {"aw 1h", {"Keep Awake for 1 hour"}},
        {"keep awake 2h", {"Keep Awake for 2 hours"}},
        {"caffeinate 30m", {"Keep Awake for 30 minutes"}},
        {"coffee 20", {"Keep Awake for 20 minutes"}},
        {"wake 1h", {}},
        {"timer 10", {"Start a Timer for 10 minutes"}},
        {"countdown 5m", {"Start a Timer for 5 minutes"}},
        {"remind 1h", {"Start a Timer for 1 hour"}},
        {"t 5", {"Start a Timer for 5 minutes"}},
        {"tea 5", {"Start a Timer for 5 minutes"}},
        {"timers 5", {"Start a Timer for 5 minutes"}},
        {"c 10", {"Start a Timer for 10 minutes", "Keep Awake for 10 minutes"}},
        {"ÁWAKE 1h", {"Keep Awake for 1 hour"}},
        {"awake 25h", {}},
        {"note buy milk", {"Add Note: buy milk"}},
        {"Add a note   Call the bank", {"Add Note: Call the bank"}},
        {"note", {}},
        {"note 5", {"Add Note: 5"}},
    };
    for (const Case& c : cases) EXPECT_EQ(titles(CommandBarSample::typedSamples(c.query)), c.titles) << c.query;
}

TEST(CommandBarPreview, SampleListsFollowTheSwitchesAndTheQuery) {
    CommandBarSettings settings;
    auto list = CommandBarPreview::sampleResults("", settings);
    EXPECT_EQ(titles(list.samples), (QStringList{"Safari", "Start Pomodoro", "Output: AirPods", "Window Snapping Settings",
                                                 "AI Agents", "Show Widget Dock"}));
    EXPECT_EQ(CommandBarPreview::groupTitle("   "), "Suggestions");
    settings.findsApps = false;
    EXPECT_EQ(titles(CommandBarPreview::sampleResults("", settings).samples),
              (QStringList{"Start Pomodoro", "Output: AirPods", "Window Snapping Settings", "AI Agents", "Show Widget Dock",
                           "Mute All Microphones"}));
    settings.findsApps = true;
    EXPECT_EQ(titles(CommandBarPreview::sampleResults("saf", settings).samples).value(0), "Safari");
    EXPECT_EQ(titles(CommandBarPreview::sampleResults("25", settings).samples), QStringList{"Start a Timer for 25 minutes"});

    // Files: hidden with a notice while Find files is off, never for one character.
    list = CommandBarPreview::sampleResults("beach", settings);
    EXPECT_TRUE(list.filesHidden);
    EXPECT_TRUE(list.samples.empty());
    EXPECT_FALSE(CommandBarPreview::sampleResults("b", settings).filesHidden);
    settings.findsFiles = true;
    list = CommandBarPreview::sampleResults("beach", settings);
    EXPECT_EQ(titles(list.samples), QStringList{"IMG_2041.jpg"});
    EXPECT_EQ(CommandBarPreview::chooseNote(list.samples[0]),
              "The real Command Bar would open \u201CIMG_2041.jpg\u201D. Nothing opens here.");
    EXPECT_EQ(CommandBarPreview::chooseNote(CommandBarSample::commandSamples()[0]),
              "The real Command Bar would run \u201CSafari\u201D. Nothing runs here.");
}

TEST(CommandBarPageState, KeepsTheSectionAndCountsSampleRequests) {
    struct Case {
        QVariant stored;
        CommandBarPageSection section;
    };
    const Case cases[] = {{QVariant(), CommandBarPageSection::overview},
                          {QString("Overview"), CommandBarPageSection::overview},
                          {QString(""), CommandBarPageSection::overview},
                          {QString("fileSearch"), CommandBarPageSection::fileSearch},
                          {QString("settings"), CommandBarPageSection::settings},
                          {42, CommandBarPageSection::overview}};
    for (const Case& c : cases) {
        MemoryUserDefaults defaults;
        if (c.stored.isValid()) defaults.setValue("page.section.commandBar", c.stored);
        EXPECT_EQ(CommandBarPageState(defaults).section(), c.section) << c.stored.toString().toStdString();
    }
    MemoryUserDefaults defaults;
    CommandBarPageState state(defaults);
    state.setSection(CommandBarPageSection::overview);
    EXPECT_FALSE(defaults.contains("page.section.commandBar")); // the tab already shown writes nothing
    state.setSection(CommandBarPageSection::settings);
    EXPECT_EQ(defaults.string("page.section.commandBar"), "settings");
    state.requestSample("awake 1h");
    state.requestSample("awake 1h");
    EXPECT_EQ(state.section(), CommandBarPageSection::overview);
    EXPECT_EQ(state.sampleQuery(), "awake 1h");
    EXPECT_EQ(state.sampleRequests(), 2);
}

} // namespace
} // namespace vantrel
