#include "kit/services/shortcuts/key_combo.h"

#include "kit/base/json.h"
#include "platform/input/key_codes.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace vantrel {
namespace {

using namespace modifier;

TEST(KeyCombo, DisplayStringOrdersTheGlyphs) {
    EXPECT_EQ((KeyCombo{keycode::kV, kCommand | kShift, "V"}.displayString()), QStringLiteral("⇧⌘V"));
    EXPECT_EQ((KeyCombo{keycode::k5, kControl | kOption | kCommand, "5"}.displayString()), QStringLiteral("⌃⌥⌘5"));
    EXPECT_EQ((KeyCombo{keycode::kA, kShift | kControl | kOption | kCommand, "A"}.displayString()),
              QStringLiteral("⌃⌥⇧⌘A"));
    EXPECT_EQ((KeyCombo{keycode::kF5, 0, "F5"}.displayString()), "F5");
}

TEST(KeyCombo, FromKeyDown) {
    struct Case {
        const char* name;
        std::uint32_t code;
        std::uint64_t flags;
        std::optional<QString> characters;
        std::optional<KeyCombo> expected;
    };
    const Case cases[] = {
        {"shift alone", keycode::kA, kShift, "a", std::nullopt},
        {"no modifier", keycode::kA, 0, "a", std::nullopt},
        {"shift-control-A", keycode::kA, kShift | kControl, "a", KeyCombo{0, 0x60000, "A"}},
        {"command-F5 from the table", keycode::kF5, kCommand, QString(QChar(0x10)), KeyCombo{96, kCommand, "F5"}},
        {"command-Return from the table", keycode::kReturn, kCommand, "\r", KeyCombo{36, kCommand, QStringLiteral("↩")}},
        {"dead key labelled by its own letter", keycode::kE, kOption | kCommand, "e",
         KeyCombo{keycode::kE, kOption | kCommand, "E"}},
        {"page down types a line break", keycode::kPageDown, kCommand, QString(QChar(0x0C)), std::nullopt},
        {"unicode line separator", 10, kCommand, QString(QChar(0x2028)), std::nullopt},
        {"no characters", 10, kCommand, std::nullopt, std::nullopt},
        {"empty characters", 10, kCommand, QString(), std::nullopt},
        {"caps lock, function and device bits dropped", keycode::kK, kControl | kCapsLock | kFunction | 0x8 | 0x100,
         "k", KeyCombo{keycode::kK, kControl, "K"}},
        {"umlaut upper-cased", keycode::kSemicolon, kOption | kCommand, QStringLiteral("ö"),
         KeyCombo{keycode::kSemicolon, kOption | kCommand, QStringLiteral("Ö")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyCombo::fromKeyDown(c.code, c.flags, c.characters), c.expected) << c.name;
    }
    EXPECT_EQ(KeyCombo::fromKeyDown(keycode::kReturn, kCommand, "\r")->displayString(), QStringLiteral("⌘↩"));
}

TEST(KeyCombo, KeyEquivalent) {
    struct Case {
        KeyCombo combo;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {{keycode::kF5, kCommand, "F5"}, std::nullopt},
        {{keycode::kSpace, kCommand, "Space"}, QStringLiteral(" ")},
        {{keycode::kA, kCommand, "A"}, QStringLiteral("a")},
        {{keycode::kReturn, kCommand, QStringLiteral("↩")}, QStringLiteral("\r")},
        {{keycode::kTab, kControl, "Tab"}, QStringLiteral("\t")},
        {{keycode::kDelete, kCommand, QStringLiteral("⌫")}, QString(QChar(0x08))},
        {{keycode::kUpArrow, kCommand, QStringLiteral("↑")}, QString(QChar(0xF700))},
        {{keycode::kDownArrow, kCommand, QStringLiteral("↓")}, QString(QChar(0xF701))},
        {{keycode::kLeftArrow, kCommand, QStringLiteral("←")}, QString(QChar(0xF702))},
        {{keycode::kRightArrow, kCommand, QStringLiteral("→")}, QString(QChar(0xF703))},
        {{keycode::kEscape, kCommand, QStringLiteral("⎋")}, QStringLiteral("⎋")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.combo.keyEquivalent(), c.expected) << c.combo.displayString().toStdString();
}

TEST(KeyCombo, CarbonModifiersKeepOnlyTheFourKeys) {
    EXPECT_EQ((KeyCombo{0, kCommand, "A"}.carbonModifiers()), 0x100u);
    EXPECT_EQ((KeyCombo{0, kShift, "A"}.carbonModifiers()), 0x200u);
    EXPECT_EQ((KeyCombo{0, kOption, "A"}.carbonModifiers()), 0x800u);
    EXPECT_EQ((KeyCombo{0, kControl, "A"}.carbonModifiers()), 0x1000u);
    EXPECT_EQ((KeyCombo{0, kControl | kCommand | kCapsLock | kFunction, "A"}.carbonModifiers()), 0x1100u);
}

TEST(KeyCombo, JsonRoundTripAndStrictDecoding) {
    const KeyCombo combo{keycode::kV, 1179648, "V"};
    const nlohmann::json encoded = combo;
    EXPECT_EQ(encoded, nlohmann::json::parse(R"({"keyCode": 9, "modifiers": 1179648, "key": "V"})"));
    EXPECT_EQ(encoded.get<KeyCombo>(), combo);

    const char* bad[] = {
        R"({"keyCode": 9, "modifiers": 1179648})",
        R"({"keyCode": 9, "key": "V"})",
        R"({"modifiers": 1179648, "key": "V"})",
        R"({"keyCode": "9", "modifiers": 1179648, "key": "V"})",
        R"({"keyCode": 9, "modifiers": 1179648, "key": 5})",
        R"({"keyCode": -1, "modifiers": 1179648, "key": "V"})",
        R"({"keyCode": 9, "modifiers": null, "key": "V"})",
        R"({"keyCode": 4294967296, "modifiers": 0, "key": "V"})",
        R"([9, 1179648, "V"])",
    };
    for (const char* text : bad) {
        EXPECT_THROW(nlohmann::json::parse(text).get<KeyCombo>(), nlohmann::json::exception) << text;
    }
    // Inside a tolerant settings record a bad combo reads as absent.
    std::optional<KeyCombo> field;
    EXPECT_FALSE(json::read(nlohmann::json::parse(R"({"shortcut": {"keyCode": 9}})"), "shortcut", field));
    EXPECT_FALSE(field);
}

TEST(KeyCombo, EqualityAndHashCoverAllThreeFields) {
    const KeyCombo a{1, kCommand, "S"};
    std::unordered_set<KeyCombo> set{a, KeyCombo{1, kCommand, "s"}, KeyCombo{1, kControl, "S"}, KeyCombo{2, kCommand, "S"}};
    EXPECT_EQ(set.size(), 4u);
    EXPECT_TRUE(set.count(KeyCombo{1, kCommand, "S"}));
    EXPECT_TRUE(a.sameKeys(KeyCombo{1, kCommand, "s"}));
}

TEST(KeyCombo, TypingProblems) {
    const QString apps = QStringLiteral(" switches between apps in macOS. Try a different one.");
    const QString cursor = QStringLiteral(" moves the cursor in text fields. Add ⌥ or ⌘ to it.");
    const QString types = QStringLiteral(" types a character, so you couldn't type it any more. Add ⌘ or ⌃ to it.");
    const QString inApps = QStringLiteral(" is used inside apps (most use ⌘ with a letter or number). Add ⌃ or ⌥ to it.");
    const QString inAppsShift = QStringLiteral(" is used inside apps (many use ⇧⌘ with a letter). Add ⌃ or ⌥ to it.");
    struct Case {
        KeyCombo combo;
        QString sentence; // empty: accepted
    };
    const Case cases[] = {
        {{keycode::kTab, kCommand, "Tab"}, apps},
        {{keycode::kTab, kShift | kCommand, "Tab"}, apps},
        {{keycode::kTab, kControl, "Tab"}, {}},
        {{keycode::kTab, kOption, "Tab"}, {}},
        {{keycode::kA, kControl, "A"}, cursor},
        {{keycode::kComma, kControl, ","}, cursor},
        {{keycode::k5, kControl, "5"}, {}},
        {{keycode::kF5, kControl, "F5"}, {}},
        {{keycode::kSpace, kOption, "Space"}, types},
        {{keycode::kA, kOption, "A"}, types},
        {{keycode::k5, kShift | kOption, "5"}, types},
        {{keycode::kF5, kOption, "F5"}, {}},
        {{keycode::kReturn, kOption, QStringLiteral("↩")}, {}},
        {{keycode::k5, kCommand, "5"}, inApps},
        {{keycode::kA, kCommand, "A"}, inApps},
        {{keycode::kF5, kCommand, "F5"}, {}},
        {{keycode::kSpace, kCommand, "Space"}, {}},
        {{keycode::kA, kShift | kCommand, "A"}, inAppsShift},
        {{keycode::k5, kShift | kCommand, "5"}, {}},
        {{keycode::kA, kShift | kControl, "A"}, {}},
        {{keycode::kA, kControl | kOption, "A"}, {}},
        {{keycode::kA, kControl | kCommand, "A"}, {}},
        {{keycode::kA, kOption | kCommand, "A"}, {}},
        {{keycode::kA, kControl | kOption | kCommand, "A"}, {}},
        {{keycode::kA, 0, "A"}, {}},
        {{keycode::kA, kShift, "A"}, {}},
    };
    for (const auto& c : cases) {
        const auto problem = c.combo.typingProblem();
        if (c.sentence.isEmpty()) {
            EXPECT_FALSE(problem) << c.combo.displayString().toStdString();
        } else {
            EXPECT_EQ(problem, QString(c.combo.displayString() + c.sentence)) << c.combo.displayString().toStdString();
        }
    }
}

} // namespace
} // namespace vantrel
