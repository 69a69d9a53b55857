#include "tools/command_bar/bar/command_bar_store.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "kit/services/search/file_query.h"
#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"
#include "platform/input/sim_hot_key_service.h"
#include "tools/command_bar/catalogue/catalogue_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::CatalogueDirectory;
using testing::ids;
using testing::plainCommand;

struct FakePanel final : CommandBarPanelHost {
    int shows = 0, hides = 0;
    bool visible = false;
    void show() override {
        ++shows;
        visible = true;
    }
    void hide() override {
        ++hides;
        visible = false;
    }
    bool isVisible() const override { return visible; }
};

struct StoreFixture {
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    SimHotKeyService service{loop};
    HotKeyRegistry registry{service, loop};
    ShortcutRegistry shortcuts{service};
    CatalogueDirectory directory;
    std::vector<VantrelCommand> extras; // stand-ins for tool commands, through the audio port
    FakePanel* panel = nullptr;
    QStringList opened;
    std::optional<QString> openError;
    QStringList roots;
    std::unique_ptr<CommandBarStore> store;

    void make() {
        CommandBarStore::Services s;
        s.defaults = &defaults;
        s.loop = &loop;
        s.hotKeys = &registry;
        s.shortcuts = &shortcuts;
        s.home = "/home/test";
        s.appExecutor = [](std::function<void()> work) { work(); };
        s.appRoots = roots;
        s.finder = "/nowhere/Finder.app";
        s.sources = [this] {
            CommandSources sources;
            sources.directory = &directory;
            AudioCommandPort audio;
            audio.isOn = [] { return true; };
            audio.ownCommands = [this] { return extras; };
            sources.audio = audio;
            return sources;
        };
        s.openApp = [this](const QString& path, std::function<void(std::optional<QString>)> done) {
            opened << path;
            done(openError);
        };
        s.makePanel = [this](CommandBarStore&) {
            auto p = std::make_unique<FakePanel>();
            panel = p.get();
            return p;
        };
        store = std::make_unique<CommandBarStore>(std::move(s));
    }
};

TEST(CommandBarStore, RunningCountsAUseClosesEmptiesTheQueryThenRuns) {
    StoreFixture f;
    int ran = 0;
    VantrelCommand mute = plainCommand("audio.mute", "Mute Everything");
    mute.run = [&ran] { ++ran; };
    f.extras = {mute};
    f.make();
    f.store->show("mute");
    ASSERT_EQ(ids(f.store->results()).value(0), "audio.muteAll");
    f.store->runNumber(2);
    EXPECT_TRUE(f.store->query().isEmpty());
    EXPECT_FALSE(f.panel->visible);
    EXPECT_EQ(ran, 0); // runs after the panel has closed
    f.loop.runPending();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(f.store->usage().counts().at("audio.mute"), 1);
    EXPECT_EQ(f.defaults.value("commandUsage").toMap().value("audio.mute").toLongLong(), 1);

    f.store->runNumber(5); // fewer results: nothing
    f.store->runNumber(0);
    f.loop.runPending();
    EXPECT_EQ(ran, 1);
}

TEST(CommandBarStore, HotKeyTogglesAndHeldShortcutsAreReported) {
    StoreFixture f;
    f.service.holdByOtherApp(49, 0x1C0000, "Other");
    f.make();
    EXPECT_EQ(f.store->shortcutProblem(),
              QString("\u2303\u2325\u2318Space is already used by another app or by macOS. Choose a different shortcut."));
    EXPECT_EQ(f.store->statusText(), "On \u00B7 Shortcut can't be used");

    StoreFixture g;
    g.make();
    EXPECT_EQ(g.store->statusText(), "On \u00B7 \u2303\u2325\u2318Space");
    ASSERT_TRUE(g.store->hotKey()->isRegistered());
    g.registry.dispatch(CommandBarStore::kHotKeyLabel, true);
    g.registry.dispatch(CommandBarStore::kHotKeyLabel, false);
    g.loop.runPending();
    ASSERT_TRUE(g.panel);
    EXPECT_TRUE(g.panel->visible);
    g.store->toggle();
    EXPECT_FALSE(g.panel->visible);

    CommandBarSettings s = g.store->settings();
    s.shortcut.reset();
    g.store->setSettings(s);
    EXPECT_EQ(g.store->statusText(), "On \u00B7 Menu bar only");
    EXPECT_FALSE(g.store->hotKey()->isRegistered());
    g.store->setOn(false);
    EXPECT_EQ(g.store->statusText(), "Off");
    g.store->show("");
    EXPECT_FALSE(g.panel->visible);
    // The shortcut catalogue sees the bar as one owner, and not while it is off.
    EXPECT_FALSE(g.shortcuts.problem(CommandBarSettings::defaultShortcut()).has_value());
}

TEST(CommandBarStore, ARefusedAppOpenReopensWithTheMessage) {
    StoreFixture f;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Broken.app/Contents");
    f.roots = {dir.path()};
    f.make();
    f.openError = QString("The application can't be opened.");
    f.store->show("");
    f.loop.runPending(); // the walk's answer
    f.store->setQuery("broken");
    ASSERT_EQ(ids(f.store->results()), QStringList{"app." + dir.path() + "/Broken.app"});
    f.store->runAt(0);
    EXPECT_FALSE(f.panel->visible);
    f.loop.runPending();
    EXPECT_EQ(f.opened, QStringList{dir.path() + "/Broken.app"});
    EXPECT_EQ(f.store->message(), QString("Couldn't open Broken: The application can't be opened."));
    EXPECT_TRUE(f.panel->visible);
    f.store->toggle();
    f.store->show("");
    EXPECT_FALSE(f.store->message().has_value());
}

TEST(CommandBarStore, SourceGatingFollowsTheFirstMatchingPrefix) {
    StoreFixture f;
    VantrelCommand panel = plainCommand("panel.sound", "Sound Panel");
    panel.notchPanel = HubSection::sound;
    VantrelCommand clipPanel = plainCommand("clip.x", "Sound Clip");
    clipPanel.notchPanel = HubSection::clipboard;
    f.extras = {plainCommand("audio.output.a", "Sound Output"), plainCommand("audio.setup.X", "Sound Setup"), panel,
                clipPanel, plainCommand("snippet.y", "Sound Snippet")};
    f.make();
    CommandBarSettings s = f.store->settings();
    s.findsAudioDevices = false;
    s.findsNotchPanels = false;
    s.findsSnippets = false;
    f.store->setSettings(s);
    f.store->setQuery("sound");
    QStringList mine;
    for (const QString& id : ids(f.store->results()))
        if (id.startsWith("audio.") || id.startsWith("clip.") || id.startsWith("panel.") || id.startsWith("snippet.")) mine << id;
    EXPECT_EQ(mine, (QStringList{"audio.setup.X", "clip.x"}));
}

TEST(CommandBarStore, SelectionWrapsAndSurvivesRebuildsWithoutReset) {
    StoreFixture f;
    f.extras = {plainCommand("audio.a", "Zeta One"), plainCommand("audio.b", "Zeta Two"), plainCommand("audio.c", "Zeta Three")};
    f.make();
    f.store->setQuery("zeta");
    ASSERT_EQ(ids(f.store->results()), (QStringList{"audio.a", "audio.b", "audio.c"}));
    f.store->moveSelection(-1);
    EXPECT_EQ(f.store->selectedID(), QString("audio.c"));
    f.store->moveSelection(1);
    EXPECT_EQ(f.store->selectedID(), QString("audio.a"));
    f.store->moveSelection(1);
    f.extras = {plainCommand("audio.a", "Zeta One"), plainCommand("audio.c", "Zeta Three")};
    f.store->refresh(false);
    EXPECT_EQ(f.store->selectedID(), QString("audio.c")); // gone: the row now at its place
    f.store->refresh(true);
    EXPECT_EQ(f.store->selectedID(), QString("audio.a"));
}

TEST(CommandBarStore, FileResultsCountNoUse) {
    StoreFixture f;
    f.make();
    QTemporaryDir dir;
    const QString path = dir.path() + "/March Invoice.pdf";
    const VantrelCommand file = f.store->fileCommand(FileHit{QUrl::fromLocalFile(path), std::nullopt, FileHit::Reason::text()});
    EXPECT_EQ(file.id, "file." + path);
    EXPECT_EQ(file.subtitle, QString("Text inside \u00B7 ") + QFileInfo(dir.path()).fileName());
    f.store->run(file);
    f.loop.runPending();
    EXPECT_TRUE(f.store->usage().counts().empty());
    EXPECT_EQ(f.store->message(), QString("Couldn't open March Invoice.pdf."));
}

TEST(CommandBarStore, NotchPanelCommandsOpenTheHubInsteadOfRunning) {
    StoreFixture f;
    f.make();
    int ran = 0;
    VantrelCommand panel = plainCommand("panel.ai", "AI Agents");
    panel.notchPanel = HubSection::ai;
    panel.run = [&ran] { ++ran; };
    f.store->run(panel); // no hub port: the command's own run
    f.loop.runPending();
    EXPECT_EQ(ran, 1);
}

} // namespace
} // namespace vantrel
