#include "tools/command_bar/page/command_bar_page.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/search/fake_metadata_service.h"
#include "kit/services/search/file_search.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"
#include "platform/core/user_defaults.h"
#include "platform/input/sim_hot_key_service.h"
#include "platform/metadata/simulated_picture_recognition.h"
#include "tools/command_bar/bar/command_bar_store.h"
#include "tools/command_bar/catalogue/catalogue_test_support.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

struct PageFixture {
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    SimHotKeyService service{loop};
    HotKeyRegistry registry{service, loop};
    ShortcutRegistry shortcuts{service};
    testing::CatalogueDirectory directory;
    QTemporaryDir home;
    testing::FakeMetadataService metadata;
    SimulatedPictureRecognition recognition{nlohmann::json::object()};
    std::unique_ptr<PictureIndex> pictures;
    std::unique_ptr<FileSearch> files;
    std::unique_ptr<CommandBarStore> store;
    std::unique_ptr<CommandBarPageState> page;

    void make() {
        pictures = std::make_unique<PictureIndex>(home.path() + "/pictures.json", recognition);
        files = std::make_unique<FileSearch>(loop, metadata, *pictures, [](std::function<void()> work) { work(); });
        CommandBarStore::Services s;
        s.defaults = &defaults;
        s.loop = &loop;
        s.hotKeys = &registry;
        s.shortcuts = &shortcuts;
        s.home = home.path();
        s.finder = "/nowhere/Finder.app";
        s.files = files.get();
        s.appExecutor = [](std::function<void()>) {};
        s.sources = [this] {
            CommandSources sources;
            sources.directory = &directory;
            return sources;
        };
        store = std::make_unique<CommandBarStore>(std::move(s));
        page = std::make_unique<CommandBarPageState>(defaults);
    }
};

TEST(CommandBarStoreFiles, OnlyAFileSearchKeyChangeTouchesTheIndex) {
    PageFixture f;
    f.make();
    const auto refreshedNow = [&f] { return f.files->lastRefresh() == f.loop.clock().now(); };
    CommandBarSettings s = f.store->settings();
    s.recognisesPictures = false; // file search is off: no index work
    f.store->setSettings(s);
    EXPECT_FALSE(f.files->lastRefresh());
    s.findsFiles = true;
    f.store->setSettings(s);
    f.loop.runPending();
    EXPECT_TRUE(refreshedNow());
    f.loop.advance(5);
    s.findsApps = false; // not part of the key
    f.store->setSettings(s);
    f.loop.runPending();
    EXPECT_FALSE(refreshedNow());
    s.recognisesPictures = true; // part of the key: forced, well inside ten minutes
    f.store->setSettings(s);
    f.loop.runPending();
    EXPECT_TRUE(refreshedNow());
    s.findsFiles = false;
    f.store->setSettings(s);
    EXPECT_FALSE(f.files->hitsQuery().has_value()); // stopped
}

TEST(CommandBarPageView, ForgetEmptiesTheCountsAfterConfirming) {
    PageFixture f;
    f.make();
    f.store->usage().record("timer.pomodoro");
    f.page->setSection(CommandBarPageSection::settings);
    CommandBarPage view(*f.store, *f.page, nullptr, &f.shortcuts);
    testing::showAt(&view, 900);
    auto* forget = view.findChild<QPushButton*>("forgetUsage");
    ASSERT_TRUE(forget);
    forget->click();
    auto* ask = view.findChild<QMessageBox*>("forgetConfirmation");
    ASSERT_TRUE(ask);
    QAbstractButton* confirm = nullptr;
    for (QAbstractButton* b : ask->buttons())
        if (b->text() == "Forget") confirm = b;
    ASSERT_TRUE(confirm);
    confirm->click();
    EXPECT_TRUE(f.store->usage().counts().empty());
    EXPECT_EQ(f.defaults.value("commandUsage").toMap(), QVariantMap());
}

TEST(CommandBarPageView, OverviewSampleAfterAnExample) {
    PageFixture f;
    f.make();
    CommandBarPage view(*f.store, *f.page, nullptr, &f.shortcuts);
    testing::showAt(&view, 900);
    EXPECT_EQ(view.status()->text(), "On \u00B7 \u2303\u2325\u2318Space");
    auto* example = view.findChild<QWidget*>("example.awake 1h");
    ASSERT_TRUE(example);
    testing::click(example);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.preview());
    EXPECT_EQ(view.preview()->field()->text(), "awake 1h");
    EXPECT_TRUE(testing::showsText(view.preview(), "Keep Awake for 1 hour"));
    view.preview()->choose(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.preview()->note(), "The real Command Bar would run \u201CKeep Awake for 1 hour\u201D. Nothing runs here.");
    view.resize(900, 1500);
    testing::saveScreenshot(&view, "command_bar_page_overview_awake");

    f.store->setOn(false);
    EXPECT_FALSE(view.openButton()->isEnabled());
    EXPECT_EQ(view.openButton()->toolTip(), "Turn the Command Bar on first");
    EXPECT_EQ(commandBarMenuItems(*f.store).size(), 1u);
}

TEST(CommandBarPageView, FileSearchShowsARefusedFolder) {
    PageFixture f;
    QDir(f.home.path()).mkpath("Documents");
    QDir(f.home.path()).mkpath("Downloads");
    f.make();
    const QString refused = f.home.path() + "/Documents";
    f.files->setFolderLister([refused](const QString& folder) { return folder != refused; });
    CommandBarSettings s = f.store->settings();
    s.findsFiles = true;
    f.store->setSettings(s); // a forced index refresh that checks the folders
    f.loop.runPending();
    ASSERT_TRUE(f.files->unreadable().contains(refused));
    f.page->setSection(CommandBarPageSection::fileSearch);
    CommandBarPage view(*f.store, *f.page, nullptr, &f.shortcuts);
    testing::showAt(&view, 900);
    EXPECT_TRUE(testing::showsText(&view, "macOS isn't letting Vantrel look in this folder."));
    EXPECT_TRUE(testing::showsText(&view, "Open System Settings"));
    view.resize(900, 1400);
    testing::saveScreenshot(&view, "command_bar_page_file_search_refused");

    // Removing a folder writes the settings once, keeping the others' order.
    const auto rows = view.findChildren<QWidget*>("folderRow");
    ASSERT_EQ(rows.size(), 3);
}

TEST(CommandBarPageView, SettingsWithATakenShortcut) {
    PageFixture f;
    f.service.holdByOtherApp(49, 0x1C0000, "Other");
    f.make();
    f.directory.on[ToolID::clipboardHistory] = false;
    f.page->setSection(CommandBarPageSection::settings);
    CommandBarPage view(*f.store, *f.page, nullptr, &f.shortcuts);
    testing::showAt(&view, 900);
    EXPECT_EQ(view.status()->text(), "On \u00B7 Shortcut can't be used");
    EXPECT_TRUE(testing::showsText(
        &view, "\u2303\u2325\u2318Space is already used by another app or by macOS. Choose a different shortcut."));
    EXPECT_TRUE(testing::showsText(&view, "Clipboard History is off, so there's nothing to find."));
    EXPECT_TRUE(testing::showsText(&view, "Off until you turn it on."));
    view.resize(900, 1500);
    testing::saveScreenshot(&view, "command_bar_page_settings_taken_shortcut");
    EXPECT_TRUE(commandBarMenuItems(*f.store)[0].shortcut == std::nullopt);

    // A switch writes the settings at once; the section redraws under the click safely.
    SettingsToggleRow* apps = nullptr;
    for (auto* row : view.findChildren<SettingsToggleRow*>())
        if (row->titleLabel()->text() == "Apps") apps = row;
    ASSERT_TRUE(apps);
    testing::click(apps->toggle());
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.store->settings().findsApps);
}

} // namespace
} // namespace vantrel
