#include "tools/color_picker/picking/color_picker_store.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/files/serial_file_writer.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/core/user_defaults.h"
#include "platform/input/sim_hot_key_service.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct Toast {
    QString value;
    std::optional<ColorValue> color;
    QString title;
    bool failed = false;
};

struct RecordingToast : CopyToastView {
    std::vector<Toast>* shown;
    explicit RecordingToast(std::vector<Toast>* s) : shown(s) {}
    void show(const QString& value, const std::optional<ColorValue>& color, const QString& title, bool failed, QPointF) override {
        shown->push_back({value, color, title, failed});
    }
};

ColorValue grey(int byte) { return {RGBSpace::sRGB, byte / 255.0, byte / 255.0, byte / 255.0, 1}; }

struct ColorPickerStoreTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    SimPasteboard pasteboard;
    SimSystemPermissions permissions;
    SimHotKeyService hotKeyService{loop};
    HotKeyRegistry hotKeys{hotKeyService, loop};
    ShortcutRegistry owners{hotKeyService};
    Platform platform;
    std::vector<Toast> toasts;
    std::unique_ptr<ColorPickerStore> store;

    void SetUp() override {
        platform.loop = &loop;
        platform.defaults = &defaults;
        platform.pasteboard = &pasteboard;
        platform.permissions = &permissions;
    }

    ColorPickerStore& make(bool heldBack = false) {
        store = std::make_unique<ColorPickerStore>(
            ColorPickerStore::Dependencies{&platform, &loop, dir.filePath("Color Picker"), &hotKeys, &owners, heldBack});
        store->setToast(std::make_unique<RecordingToast>(&toasts));
        loop.runPending();
        return *store;
    }
    QString historyFile() const { return QDir(dir.filePath("Color Picker")).filePath("history.json"); }
    void settle() {
        store->history().writer().waitForIdle();
        loop.runPending();
    }
};

} // namespace

TEST_F(ColorPickerStoreTest, StartsWithTheDefaultEditorColourAndTheDefaultShortcut) {
    ColorPickerStore& s = make();
    EXPECT_EQ(s.editorColor(), (ColorValue{RGBSpace::sRGB, 26 / 255.0, 104 / 255.0, 234 / 255.0, 1}));
    EXPECT_EQ(s.editorOrigin(), ColorPickerStore::typedOrigin());
    EXPECT_EQ(ColorPickerStore::current(), &s);
    ASSERT_TRUE(s.hotKey(ColorShortcut::pick));
    EXPECT_TRUE(s.hotKey(ColorShortcut::pick)->isRegistered()) << "registered just after start-up";
    EXPECT_EQ(s.hotKey(ColorShortcut::pick)->label(), 20u);
    EXPECT_EQ(s.hotKey(ColorShortcut::floatingPalette)->label(), 23u);
    EXPECT_FALSE(s.hotKey(ColorShortcut::pickSeveral)->isRegistered());
    store.reset();
    EXPECT_EQ(ColorPickerStore::current(), nullptr);
}

TEST_F(ColorPickerStoreTest, CopyColourWritesRecordsAndConfirms) {
    ColorPickerStore& s = make();
    s.copyColor(grey(0x80));
    EXPECT_EQ(pasteboard.text(), QStringLiteral("#808080"));
    ASSERT_EQ(s.history().entries().size(), 1u);
    EXPECT_EQ(s.history().entries()[0].origin, ColorPickerStore::typedOrigin());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].value, "#808080");
    EXPECT_EQ(toasts[0].title, "Copied");
    EXPECT_FALSE(toasts[0].failed);

    ColorPickerSettings quiet = s.settings();
    quiet.showsConfirmation = false;
    quiet.keepsHistory = false;
    s.setSettings(quiet);
    s.copyColor(grey(0x10), FormatChoice::builtIn(ColorFormat::rgb));
    EXPECT_EQ(pasteboard.text(), QStringLiteral("rgb(16, 16, 16)"));
    EXPECT_EQ(toasts.size(), 1u) << "no confirmation";
    EXPECT_TRUE(s.history().entries().empty());
}

TEST_F(ColorPickerStoreTest, RefusedPasteboardChangesNothingAndAlwaysShowsTheFailure) {
    ColorPickerStore& s = make();
    ColorPickerSettings quiet = s.settings();
    quiet.showsConfirmation = false;
    s.setSettings(quiet);
    for (int attempt = 0; attempt < 2; ++attempt) {
        pasteboard.refuseNextWrite();
        if (attempt == 0)
            s.copyColor(grey(0x40));
        else
            EXPECT_FALSE(s.copyToClipboard("--a: #fff;", "Palette", std::nullopt));
        EXPECT_TRUE(s.history().entries().empty());
        EXPECT_EQ(s.problem(), "The clipboard didn't accept the colour. Nothing was copied, and it wasn't added to History.");
        ASSERT_EQ(toasts.size(), static_cast<std::size_t>(attempt + 1));
        EXPECT_EQ(toasts.back().value, "The clipboard refused it");
        EXPECT_TRUE(toasts.back().failed);
        EXPECT_FALSE(toasts.back().color);
        s.setProblem(std::nullopt);
    }
    EXPECT_TRUE(s.copyToClipboard("--a: #fff;", "Palette", grey(255)));
    EXPECT_EQ(toasts.size(), 2u) << "confirmations are off";
}

TEST_F(ColorPickerStoreTest, SettingsAreSavedAndApplied) {
    ColorPickerStore& s = make();
    for (int i = 0; i < 30; ++i)
        s.copyColor(grey(i * 8));
    settle();
    ColorPickerSettings next = s.settings();
    next.historyLimit = 10;
    s.setSettings(next);
    ASSERT_EQ(s.history().entries().size(), 10u);
    EXPECT_EQ(s.history().entries()[0].color, grey(29 * 8)) << "the newest stay";
    next.historyLimit = 250;
    s.setSettings(next);
    EXPECT_EQ(s.history().entries().size(), 10u);
    EXPECT_EQ(ColorPickerSettings::load(defaults).historyLimit, 250) << "saved under colorPickerSettings";

    settle();
    ASSERT_TRUE(QFile::exists(historyFile()));
    next.keepsHistory = false;
    s.setSettings(next);
    EXPECT_TRUE(s.history().entries().empty());
    settle();
    EXPECT_FALSE(QFile::exists(historyFile()));
}

TEST_F(ColorPickerStoreTest, ShortcutProblemsFollowTheSettings) {
    hotKeyService.holdByOtherApp(8, 0x1C0000, "Other");
    ColorPickerStore& s = make();
    EXPECT_EQ(s.shortcutProblem(0), QStringLiteral("⌃⌥⌘C is already used by another app or by macOS. Choose a different shortcut."));

    ColorPickerSettings next = s.settings();
    next.multiShortcut = KeyCombo{0, 0x40000, "A"}; // ⌃A moves the cursor in text fields
    next.floatingShortcut = KeyCombo{3, 0x180000, "F"};
    s.setSettings(next);
    EXPECT_TRUE(s.shortcutProblem(2).has_value());
    EXPECT_FALSE(s.hotKey(ColorShortcut::pickSeveral)->isRegistered());
    EXPECT_TRUE(s.hotKey(ColorShortcut::floatingPalette)->isRegistered());
    s.setShortcut(2, std::nullopt, true);
    EXPECT_FALSE(s.shortcutProblem(2).has_value()) << "clearing the combination clears its problem";

    next = s.settings();
    next.isOn = false;
    s.setSettings(next);
    EXPECT_TRUE(s.shortcutProblems().empty());
    for (ColorShortcut sc : kColorShortcuts)
        EXPECT_FALSE(s.hotKey(sc)->isRegistered());
    next.isOn = true;
    s.setSettings(next);
    EXPECT_TRUE(s.hotKey(ColorShortcut::floatingPalette)->isRegistered());

    // The owner list names the colour picker for its combinations.
    bool named = false;
    for (const auto& owner : owners.labelledShortcuts())
        named = named || (owner.label == "Color Picker floating palette" && owner.combo == *next.floatingShortcut);
    EXPECT_TRUE(named);
}

TEST_F(ColorPickerStoreTest, HeldBackRegistersNothingAndPicksNothing) {
    ColorPickerStore& s = make(true);
    for (ColorShortcut sc : kColorShortcuts)
        EXPECT_FALSE(s.hotKey(sc)->isRegistered());
    bool called = false;
    s.startPick(PickMode::copy, true, [&](std::optional<ColorValue> c) {
        called = true;
        EXPECT_FALSE(c);
    });
    EXPECT_TRUE(called);
    EXPECT_FALSE(s.isPicking());
    s.copyColor(grey(1));
    EXPECT_EQ(pasteboard.text(), QStringLiteral("#010101")) << "its data and copies still work";
}

TEST_F(ColorPickerStoreTest, EditorStartsFromTheNewestRecentColour) {
    {
        ColorPickerStore& first = make();
        first.copyColor(grey(0x22));
        first.copyColor(grey(0x33));
        settle();
    }
    store.reset();
    ColorPickerStore& s = make();
    EXPECT_EQ(s.editorColor(), grey(0x33));
    bool opened = false;
    s.openPage = [&] { opened = true; };
    s.openInEditor(grey(0x44), ColorPickerStore::typedOrigin());
    EXPECT_TRUE(opened);
    EXPECT_EQ(s.editorColor(), grey(0x44));
}

TEST(SuggestedSwatchName, TitleCaseWithoutTheOpacityNote) {
    const ColorValue halfBlue{RGBSpace::sRGB, 0.55, 0.65, 0.85, 0.5};
    const QString described = descriptiveName(halfBlue);
    ASSERT_TRUE(described.contains('(')) << described.toStdString();
    const QString name = suggestedSwatchName(halfBlue);
    EXPECT_FALSE(name.contains('('));
    EXPECT_FALSE(name.isEmpty());
    for (const QString& word : name.split(' '))
        EXPECT_TRUE(word.at(0).isUpper()) << name.toStdString();
}
