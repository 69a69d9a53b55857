#include "kit/services/shortcuts/shortcut_registry.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "platform/input/key_codes.h"
#include "platform/input/sim_hot_key_service.h"

#include <QVariantMap>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace modifier;

const std::uint64_t kHyper = kControl | kOption | kCommand;

QVariantMap symbolic(QVariant code, QVariant mods, QVariant enabled) {
    QVariantMap map;
    if (code.isValid()) map.insert("kHISymbolicHotKeyCode", code);
    if (mods.isValid()) map.insert("kHISymbolicHotKeyModifiers", mods);
    if (enabled.isValid()) map.insert("kHISymbolicHotKeyEnabled", enabled);
    return map;
}

struct ShortcutRegistryTest : ::testing::Test {
    VirtualMainLoop loop;
    SimInputState state;
    std::unique_ptr<SimHotKeyService> service;
    std::unique_ptr<ShortcutRegistry> registry;
    std::optional<KeyCombo> keepAwake = KeyCombo{keycode::kK, kHyper, "K"};

    void SetUp() override {
        // Spotlight's ⌘Space is a macOS shortcut; a launcher app holds ⌃⌥Space.
        state.symbolicHotKeys.push_back({keycode::kSpace, kCommand, true, "Spotlight"});
        state.symbolicHotKeys.push_back({keycode::k3, kShift | kCommand, false, "Screenshot (off)"});
        state.heldHotKeys.push_back({keycode::kSpace, kControl | kOption, "Launcher"});
        service = std::make_unique<SimHotKeyService>(loop, state);
        registry = std::make_unique<ShortcutRegistry>(*service);
        registry->addOwner("Keep Awake", [this] { return keepAwake; });
        registry->addOwner("File Shelf", [] { return KeyCombo{keycode::kF, kHyper, "F"}; });
        registry->addOwner("Scan Code", [] { return std::optional<KeyCombo>(); });
        registry->addOwner("Held Back Tool", [] { return KeyCombo{keycode::kH, kHyper, "H"}; });
        registry->addGroupOwner("Window Snapping", [] {
            return std::vector<LabelledCombo>{{"Window Snapping Left Half", KeyCombo{keycode::kLeftArrow, kHyper, "←"}},
                                              {"Window Snapping Maximise", std::nullopt}};
        });
        registry->setHiddenOwners({"Held Back Tool"});
    }
};

TEST_F(ShortcutRegistryTest, EveryRefusalSentence) {
    struct Case {
        const char* name;
        KeyCombo candidate;
        std::vector<LabelledCombo> others;
        std::optional<QString> excluding;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"another tool's shortcut", {keycode::kK, kHyper, "K"}, {}, std::nullopt,
         QStringLiteral("⌃⌥⌘K is already Vantrel's Keep Awake shortcut. Try a different one.")},
        {"the caller's own shortcut", {keycode::kK, kHyper, "K"}, {}, QStringLiteral("Keep Awake"), std::nullopt},
        {"labels are not compared", {keycode::kF, kHyper, "x"}, {}, std::nullopt,
         QStringLiteral("⌃⌥⌘x is already Vantrel's File Shelf shortcut. Try a different one.")},
        {"a group owner's labelled shortcut", {keycode::kLeftArrow, kHyper, "←"}, {}, std::nullopt,
         QStringLiteral("⌃⌥⌘← is already Vantrel's Window Snapping Left Half shortcut. Try a different one.")},
        {"a group owner excluding itself", {keycode::kLeftArrow, kHyper, "←"}, {}, QStringLiteral("Window Snapping"),
         std::nullopt},
        {"a sibling shortcut of the caller", {keycode::kJ, kHyper, "J"},
         {{"Join Next Meeting", KeyCombo{keycode::kJ, kHyper, "J"}}}, QStringLiteral("Menu Bar Calendar"),
         QStringLiteral("⌃⌥⌘J is already Vantrel's Join Next Meeting shortcut. Try a different one.")},
        {"a sibling comes before the owners", {keycode::kK, kHyper, "K"},
         {{"Sibling", KeyCombo{keycode::kK, kHyper, "K"}}}, std::nullopt,
         QStringLiteral("⌃⌥⌘K is already Vantrel's Sibling shortcut. Try a different one.")},
        {"hidden owners are skipped", {keycode::kH, kHyper, "H"}, {}, std::nullopt, std::nullopt},
        {"app switching", {keycode::kTab, kCommand, "Tab"}, {}, std::nullopt,
         QStringLiteral("⌘Tab switches between apps in macOS. Try a different one.")},
        {"cursor movement", {keycode::kA, kControl, "A"}, {}, std::nullopt,
         QStringLiteral("⌃A moves the cursor in text fields. Add ⌥ or ⌘ to it.")},
        {"types a character", {keycode::kSpace, kOption, "Space"}, {}, std::nullopt,
         QStringLiteral("⌥Space types a character, so you couldn't type it any more. Add ⌘ or ⌃ to it.")},
        {"in-app shortcut", {keycode::k5, kCommand, "5"}, {}, std::nullopt,
         QStringLiteral("⌘5 is used inside apps (most use ⌘ with a letter or number). Add ⌃ or ⌥ to it.")},
        {"in-app shift shortcut", {keycode::kA, kShift | kCommand, "A"}, {}, std::nullopt,
         QStringLiteral("⇧⌘A is used inside apps (many use ⇧⌘ with a letter). Add ⌃ or ⌥ to it.")},
        {"macOS shortcut", {keycode::kSpace, kCommand, "Space"}, {}, std::nullopt,
         QStringLiteral("⌘Space is already used by macOS. Try a different one.")},
        {"disabled macOS shortcut is free", {keycode::k3, kShift | kCommand, "3"}, {}, std::nullopt, std::nullopt},
        {"another app's hot key", {keycode::kSpace, kControl | kOption, "Space"}, {}, std::nullopt,
         QStringLiteral("⌃⌥Space is already used by another app. Try a different one.")},
        {"free", {keycode::kP, kHyper, "P"}, {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(registry->problem(c.candidate, c.others, c.excluding), c.expected) << c.name;
}

TEST_F(ShortcutRegistryTest, ProvidersAreAskedAtCheckTime) {
    const KeyCombo candidate{keycode::kK, kHyper, "K"};
    EXPECT_TRUE(registry->problem(candidate));
    keepAwake.reset();
    EXPECT_FALSE(registry->problem(candidate));
}

TEST_F(ShortcutRegistryTest, AnOwnerNamedInOthersIsNotAskedTwice) {
    // The caller passes its own fresh value under its name: the stale stored one is ignored.
    const KeyCombo candidate{keycode::kK, kHyper, "K"};
    EXPECT_FALSE(registry->problem(candidate, {{"Keep Awake", std::nullopt}}));
}

TEST_F(ShortcutRegistryTest, TrialRegistrationLeavesNothingBehind) {
    EXPECT_FALSE(registry->problem(KeyCombo{keycode::kP, kHyper, "P"}));
    EXPECT_TRUE(service->registrations().empty());
}

TEST_F(ShortcutRegistryTest, TheAppsOwnRegisteredHotKeyCountsAsTaken) {
    HotKeyRegistry hotKeys(*service, loop);
    HotKey hotKey(hotKeys, 5);
    ASSERT_TRUE(hotKey.registerCombo(KeyCombo{keycode::kP, kHyper, "P"}, true, [] {}));
    EXPECT_EQ(registry->problem(KeyCombo{keycode::kP, kHyper, "P"}),
              QStringLiteral("⌃⌥⌘P is already used by another app. Try a different one."));
}

TEST_F(ShortcutRegistryTest, MacOSListIsReadTolerantly) {
    const std::uint32_t cmd = carbon::kCommand;
    struct Case {
        const char* name;
        std::optional<QVariantList> list;
        bool used;
    };
    const Case cases[] = {
        {"the call fails", std::nullopt, false},
        {"matching entry", QVariantList{symbolic(49, cmd, true)}, true},
        {"extra modifier bits are masked", QVariantList{symbolic(49, cmd | 0x10000 | 0x80, true)}, true},
        {"disabled", QVariantList{symbolic(49, cmd, false)}, false},
        {"enabled as a number", QVariantList{symbolic(49, cmd, 1)}, false},
        {"code as text", QVariantList{symbolic("49", cmd, true)}, false},
        {"missing modifiers", QVariantList{symbolic(49, QVariant(), true)}, false},
        {"not a dictionary, then a match", QVariantList{QVariant("junk"), symbolic(49, cmd, true)}, true},
        {"other modifiers", QVariantList{symbolic(49, carbon::kControl, true)}, false},
    };
    for (const auto& c : cases) {
        service->setSymbolicHotKeys(c.list);
        EXPECT_EQ(registry->isUsedByMacOS(keycode::kSpace, kCommand), c.used) << c.name;
    }
}

} // namespace
} // namespace vantrel
