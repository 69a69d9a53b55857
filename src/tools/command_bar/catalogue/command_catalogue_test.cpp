#include "tools/command_bar/catalogue/catalogue_test_support.h"
#include "tools/command_bar/catalogue/command_usage.h"
#include "tools/command_bar/catalogue/duration_parser.h"

#include "platform/core/user_defaults.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::CatalogueDirectory;
using testing::ids;
using testing::plainCommand;
using testing::titles;

TEST(MatchScore, FollowsTheRuleTable) {
    struct Case {
        const char* title;
        QStringList keywords;
        const char* query;
        qint64 uses;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"Battery Care Settings", {}, "bat set", 0, 70},
        {"Battery Care Settings", {}, "battery care settings", 0, 100},
        {"Timers", {}, "timer", 0, 80},
        {"Start a Timer for 5 minutes", {}, "timer", 0, 60},
        {"Timers", {}, "mer", 0, 40},
        {"Clipboard", {"copied", "paste"}, "past", 0, 35},
        {"Clipboard", {"copied", "paste"}, "opie", 0, 20},
        {"Clipboard", {"copied"}, "clip zebra", 0, std::nullopt},
        {"Mute", {}, "mute", 10, 100 + 80 + 30},
        {"Mute", {}, "mute", 50, 100 + 80 + 30},
        {"Café Menu", {}, "CAFE", 0, 80},
        {"Add Note: milk", {}, "milk", 0, 60},
        {"Output \u00B7 Speakers", {}, "speak", 0, 60},
        {"Anything", {}, "   ", 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandCatalogue::matchScore(c.title, c.keywords, c.query, c.uses), c.expected) << c.query << " / " << c.title;
}

CommandSources extrasOnly(CatalogueDirectory* directory = nullptr) {
    CommandSources sources;
    sources.directory = directory;
    return sources;
}

TEST(CatalogueSearch, RanksStablyAndKeepsOneRowPerFoldedTitle) {
    const std::vector<VantrelCommand> extra = {
        plainCommand("a.first", "Mute"),   plainCommand("a.second", "mute"), plainCommand("a.third", "Muted Things"),
        plainCommand("a.fourth", "Emute"), plainCommand("a.fifth", "Mute"),
    };
    const auto result = CommandCatalogue::search("mute", extrasOnly(), extra, 9, {});
    EXPECT_EQ(ids(result), (QStringList{"a.first", "a.third", "a.fourth"}));
    // Uses move a command up; ten and fifty are worth the same.
    const auto used = CommandCatalogue::search("mute", extrasOnly(), extra, 9, {{"a.second", 50}});
    EXPECT_EQ(ids(used).first(), "a.second");
    EXPECT_EQ(CommandCatalogue::search("mute", extrasOnly(), extra, 0, {}).size(), 0u);
    EXPECT_EQ(CommandCatalogue::search("mute", extrasOnly(), extra, 2, {}).size(), 2u);
}

TEST(CatalogueSearch, ShortQueriesDropOnlyWhenSearchedAndEmptyQueriesListUsedCommands) {
    const std::vector<VantrelCommand> extra = {
        plainCommand("snippet.x", "Address", {}, true),
        plainCommand("b.one", "Alpha"),
        plainCommand("b.two", "Beta"),
        plainCommand("b.three", "Gamma"),
    };
    EXPECT_EQ(ids(CommandCatalogue::search("b", extrasOnly(), extra, 9, {})), (QStringList{"b.two"}));
    EXPECT_EQ(ids(CommandCatalogue::search("ad", extrasOnly(), extra, 9, {})), (QStringList{"snippet.x"}));
    EXPECT_TRUE(CommandCatalogue::search("", extrasOnly(), extra, 9, {}).empty());
    const std::map<QString, qint64> counts{{"b.two", 2}, {"b.three", 5}, {"snippet.x", 9}};
    EXPECT_EQ(ids(CommandCatalogue::search(" \t ", extrasOnly(), extra, 9, counts)), (QStringList{"b.three", "b.two"}));
}

TEST(CatalogueSearch, TypedCommandsComeFirstAheadOfAnExactTitle) {
    CatalogueDirectory directory;
    CommandSources sources;
    sources.directory = &directory;
    NotchHubCommandPort hub;
    std::vector<double> started;
    hub.startCountdown = [&started](double minutes) { started.push_back(minutes); };
    sources.notchHub = hub;
    const std::vector<VantrelCommand> extra = {plainCommand("x.exact", "5")};
    const auto result = CommandCatalogue::search("5", sources, extra, 9, {});
    ASSERT_GE(result.size(), 2u);
    EXPECT_EQ(result[0].id, "dynamic.timer");
    EXPECT_EQ(result[0].title, "Start a Timer for 5 minutes");
    EXPECT_EQ(result[1].id, "x.exact");
    result[0].run();
    EXPECT_EQ(started, (std::vector<double>{5.0}));
}

TEST(CatalogueSearch, WithoutADirectoryOnlyTheExtraCommandsMatch) {
    const std::vector<VantrelCommand> extra = {plainCommand("app.x", "Safari")};
    EXPECT_EQ(ids(CommandCatalogue::search("saf", extrasOnly(), extra, 9, {})), (QStringList{"app.x"}));
    EXPECT_TRUE(CommandCatalogue::toolCommands(extrasOnly()).empty());
}

TEST(DurationParser, ReadsSplitsAndLabels) {
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    const Case cases[] = {{"5", 300},      {"90s", 90},    {"1,5h", 5400}, {"2 hours", 7200}, {"25h", std::nullopt},
                          {"0", std::nullopt}, {"24h", 86400}, {"5 min", 300}, {"5 parsecs", std::nullopt},
                          {"ÁB", std::nullopt}, {" 10 ", 600}, {"-5", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(DurationParser::seconds(c.text), c.seconds) << c.text;

    EXPECT_EQ(DurationParser::split("keep awake 2 hours"), std::make_pair(QString("keep awake"), 7200.0));
    EXPECT_EQ(DurationParser::split("timer 10"), std::make_pair(QString("timer"), 600.0));
    EXPECT_FALSE(DurationParser::split("5 min"));
    EXPECT_FALSE(DurationParser::split("note"));

    const std::pair<double, const char*> labels[] = {{30, "30 seconds"},   {90, "2 minutes"},
                                                     {3600, "1 hour"},     {5400, "1 hour 30 minutes"},
                                                     {7200, "2 hours"},    {60, "1 minute"},
                                                     {3660, "1 hour 1 minute"}};
    for (const auto& [seconds, text] : labels) EXPECT_EQ(DurationParser::label(seconds), text);
}

struct TypedFixture {
    CatalogueDirectory directory;
    CommandSources sources;
    std::vector<double> timers;
    std::vector<std::optional<int>> awake;
    QStringList notes, reminders, focus;

    TypedFixture() {
        sources.directory = &directory;
        NotchHubCommandPort hub;
        hub.isOn = [] { return true; };
        hub.enabledSections = [] { return std::set<HubSection>{HubSection::timers, HubSection::reminders}; };
        hub.startCountdown = [this](double m) { timers.push_back(m); };
        hub.focusMinutes = [] { return 25; };
        hub.startFocus = [this](const QString& task) { focus << task; };
        hub.remindersFullAccess = [] { return true; };
        hub.parseReminder = [](const QString& text) -> std::optional<NotchHubCommandPort::ReminderDraft> {
            return NotchHubCommandPort::ReminderDraft{text, "Today"};
        };
        hub.addReminder = [this](const QString& text) { reminders << text; };
        sources.notchHub = hub;
        KeepAwakeSource keep;
        keep.startManual = [this](std::optional<int> m) { awake.push_back(m); };
        sources.keepAwake = keep;
        WidgetDockCommandPort dock;
        dock.isOn = [] { return true; };
        dock.widgets = [] { return QStringList{"notes"}; };
        dock.addNote = [this](const QString& text) { notes << text; };
        sources.widgetDock = dock;
    }
};

TEST(TypedCommands, FollowTheWordListsAndPrefixes) {
    TypedFixture f;
    struct Case {
        const char* query;
        QStringList titles;
    };
    const Case cases[] = {
        {"5", {"Start a Timer for 5 minutes"}},
        {"90s", {"Start a Timer for 2 minutes"}},
        {"1,5h", {"Start a Timer for 1 hour 30 minutes"}},
        {"timer 10", {"Start a Timer for 10 minutes"}},
        {"t 10", {"Start a Timer for 10 minutes"}},
        {"tea 10", {"Start a Timer for 10 minutes"}},
        {"count 10", {"Start a Timer for 10 minutes"}},
        {"rem 10", {"Start a Timer for 10 minutes"}},
        {"start timer 10", {}},
        {"5 min", {"Start a Timer for 5 minutes"}},
        {"c 1h", {"Start a Timer for 1 hour", "Keep Awake for 1 hour"}},
        {"keep awake 2 hours", {"Keep Awake for 2 hours"}},
        {"ÁWAKE 1h", {"Keep Awake for 1 hour"}},
        {"wake 1h", {}},
        {"25h", {}},
        {"focus on 25 min", {}},
        {"focus on the report", {"Start Focus: the report"}},
        {"Remind me to call Anna tomorrow", {"Add Reminder: call Anna tomorrow"}},
        {"note - buy milk", {"Add To-Do: buy milk"}},
        {"note buy milk", {"Add Note: buy milk"}},
        {"note", {}},
        {"reminder", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(titles(CommandCatalogue::typedCommands(c.query, f.sources)), c.titles) << c.query;

    const auto focus = CommandCatalogue::typedCommands("focus on the report", f.sources);
    EXPECT_EQ(focus[0].subtitle, QString("25 minutes"));
    const auto reminder = CommandCatalogue::typedCommands("remind me to call Anna", f.sources);
    EXPECT_EQ(reminder[0].subtitle, QString("Reminders \u00B7 Today"));
    reminder[0].run();
    EXPECT_EQ(f.reminders, QStringList{"call Anna"});

    CommandCatalogue::typedCommands("90s", f.sources)[0].run();
    EXPECT_DOUBLE_EQ(f.timers.back(), 1.5);
    CommandCatalogue::typedCommands("awake 30s", f.sources)[0].run();
    EXPECT_EQ(f.awake.back(), std::optional<int>(1));
}

TEST(TypedCommands, StayOutForToolsTheDirectoryDoesNotOffer) {
    TypedFixture f;
    f.directory.unbuilt = {ToolID::notchHub, ToolID::keepAwake, ToolID::widgetDock};
    for (const char* q : {"5", "awake 1h", "note milk", "focus on x"})
        EXPECT_TRUE(CommandCatalogue::typedCommands(q, f.sources).empty()) << q;
}

TEST(CommandUsage, SeedsOnlyWhenNothingIsStoredAndForgetSurvivesARelaunch) {
    MemoryUserDefaults defaults;
    {
        CommandUsage usage(defaults);
        usage.seed({{"timer.pomodoro", 4}});
        EXPECT_EQ(usage.counts().at("timer.pomodoro"), 4);
        usage.record("timer.pomodoro");
    }
    {
        CommandUsage usage(defaults);
        usage.seed({{"other", 9}});
        EXPECT_EQ(usage.counts(), (std::map<QString, qint64>{{"timer.pomodoro", 5}}));
        usage.forget();
    }
    CommandUsage relaunched(defaults);
    relaunched.seed({{"other", 9}});
    EXPECT_TRUE(relaunched.counts().empty());
    EXPECT_EQ(defaults.value("commandUsage").toMap(), QVariantMap());
}

TEST(CommandUsage, ABadValueIsDroppedAlone) {
    MemoryUserDefaults defaults;
    defaults.setValue("commandUsage", QVariantMap{{"good", 3}, {"bad", "three"}, {"worse", QVariantList{1}}, {"big", qint64(1) << 40}});
    CommandUsage usage(defaults);
    EXPECT_EQ(usage.counts(), (std::map<QString, qint64>{{"good", 3}, {"big", qint64(1) << 40}}));
    MemoryUserDefaults garbage;
    garbage.setValue("commandUsage", QString("nonsense"));
    CommandUsage fromGarbage(garbage);
    EXPECT_TRUE(fromGarbage.counts().empty());
    fromGarbage.record("x");
    EXPECT_EQ(garbage.value("commandUsage").toMap().value("x").toLongLong(), 1);
}

} // namespace
} // namespace vantrel
