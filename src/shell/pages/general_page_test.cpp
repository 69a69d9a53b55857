#include "shell/pages/general_page.h"

#include "kit/services/ambient/app_updater.h"
#include "platform/core/property_list.h"
#include "platform/devices/sim_update_framework.h"
#include "kit/ui/settings_rows.h"
#include "shell/pages/page_model.h"
#include "shell/shell_view_test_support.h"

#include <QCheckBox>
#include <QFile>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace vantrel::testing;

struct GeneralPageTest : ::testing::Test {
    ShellFixture f;
    std::unique_ptr<GeneralView> page;
    QString exportPath = makeTempDir(QStringLiteral("exports")) + QStringLiteral("/Vantrel Settings.plist");
    std::optional<QString> importPath;

    void make() {
        ShellEnvironment env = f.environment();
        env.data.chooseImportFile = [this](QWidget*) { return importPath; };
        page = std::make_unique<GeneralView>(env);
        page->resize(900, 2400);
        page->show();
        f.settle();
    }
    QAbstractButton* find(const QString& text) { return button(page.get(), text); }
    QCheckBox* check(ToolID tool, int which = 0) {
        int seen = 0;
        for (QCheckBox* box : page->findChildren<QCheckBox*>(QStringLiteral("check.") + rawValue(tool)))
            if (box->isVisible() && seen++ == which) return box;
        return nullptr;
    }
    bool staged() const { return QFile::exists(f.transfer.pendingFilePath()); }
};

TEST_F(GeneralPageTest, ExportImportAndResetEndToEnd) {
    AppSettings s;
    s.welcomeShown = true;
    s.appearance = AppAppearance::dark;
    s.favouriteTools = std::vector<ToolID>{ToolID::keepAwake};
    f.appSettings.setSettings(s);
    f.defaults.setValue(QStringLiteral("keepAwake.settings"), QByteArray("{\"isOn\":true}"));
    f.transfer.setAskForSavePath([this](QWidget*, const QString&, const QString&) { return std::optional<QString>(exportPath); });
    make();
    saveScreenshot(page.get(), QStringLiteral("general-page-full"));

    // Export writes a real file that reads back as our settings.
    click(find(QStringLiteral("Export…")));
    ASSERT_TRUE(QFile::exists(exportPath));
    EXPECT_TRUE(f.alerts.empty());
    auto read = f.transfer.readImport(exportPath);
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.value().contains(SettingsTransfer::kExportKey));

    // Import stages the file's settings and reopens.
    importPath = exportPath;
    click(find(QStringLiteral("Import…")));
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked.back().title, QStringLiteral("Import these settings?"));
    EXPECT_EQ(f.asked.back().button, QStringLiteral("Import and Reopen"));
    ASSERT_TRUE(staged());
    EXPECT_EQ(f.newCopies, 1);
    EXPECT_EQ(f.quits, 1);

    // The next start puts them in place, without the export marker.
    MemoryUserDefaults next(QVariantMap{{QStringLiteral("stale"), true}});
    SettingsTransfer(next, f.support, QStringLiteral("1.1")).applyPending();
    EXPECT_FALSE(staged());
    const QVariantMap domain = next.persistentDomain().value_or(QVariantMap{});
    EXPECT_FALSE(domain.contains(QStringLiteral("stale")));
    EXPECT_FALSE(domain.contains(SettingsTransfer::kExportKey));
    EXPECT_EQ(AppSettings::load(next), s);
    EXPECT_EQ(next.data(QStringLiteral("keepAwake.settings")), QByteArray("{\"isOn\":true}"));

    // Reset stages an empty domain.
    click(find(QStringLiteral("Reset…")));
    EXPECT_EQ(f.asked.back().title, QStringLiteral("Reset all of Vantrel's settings?"));
    ASSERT_TRUE(staged());
    EXPECT_EQ(f.quits, 2);
    MemoryUserDefaults afterReset(QVariantMap{{QStringLiteral("appSettings"), QByteArray("{}")}});
    SettingsTransfer(afterReset, f.support, QStringLiteral("1.1")).applyPending();
    EXPECT_TRUE(afterReset.persistentDomain().value_or(QVariantMap{}).isEmpty());
}

TEST_F(GeneralPageTest, TheAppStaysWhenItCannotReopen) {
    f.newCopyStarts = false;
    make();
    click(find(QStringLiteral("Reset…")));
    EXPECT_EQ(f.newCopies, 1);
    EXPECT_EQ(f.quits, 0);
    ASSERT_EQ(f.alerts.size(), 1u);
    EXPECT_EQ(f.alerts[0].first, QStringLiteral("That didn't work"));
    EXPECT_EQ(f.alerts[0].second, QString::fromUtf8(kReopenFailedText));
    EXPECT_EQ(page->lastProblem(), QString::fromUtf8(kReopenFailedText));
}

TEST_F(GeneralPageTest, ImportRefusalsStageNothing) {
    make();
    const QString dir = makeTempDir(QStringLiteral("imports"));
    const QString notOurs = dir + QStringLiteral("/other.plist");
    {
        QFile file(notOurs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(plist::toXml(QVariantMap{{QStringLiteral("some"), QStringLiteral("thing")}}));
    }
    const QString text = dir + QStringLiteral("/notes.txt");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just words");
    }
    importPath = notOurs;
    click(find(QStringLiteral("Import…")));
    ASSERT_EQ(f.alerts.size(), 1u);
    EXPECT_EQ(f.alerts.back().second, SettingsTransfer::kNotSettingsMessage);
    importPath = text;
    click(find(QStringLiteral("Import…")));
    ASSERT_EQ(f.alerts.size(), 2u);
    EXPECT_NE(f.alerts.back().second, SettingsTransfer::kNotSettingsMessage);
    EXPECT_TRUE(f.asked.empty());

    // Cancelling the confirmation stages nothing either.
    f.transfer.setAskForSavePath([p = dir + "/ours.plist"](QWidget*, const QString&, const QString&) { return std::optional<QString>(p); });
    f.defaults.setValue(QStringLiteral("x"), 1);
    click(find(QStringLiteral("Export…")));
    importPath = dir + QStringLiteral("/ours.plist");
    f.answer = false;
    click(find(QStringLiteral("Import…")));
    EXPECT_EQ(f.asked.size(), 1u);
    EXPECT_FALSE(staged());
    EXPECT_EQ(f.newCopies, 0);

    // Nothing ever stored: nothing to export.
    ShellFixture empty;
    empty.transfer.setAskForSavePath([dir](QWidget*, const QString&, const QString&) {
        return std::optional<QString>(dir + QStringLiteral("/none.plist"));
    });
    ShellEnvironment env = empty.environment();
    GeneralView fresh(env);
    fresh.exportSettings();
    ASSERT_EQ(empty.alerts.size(), 1u);
    EXPECT_EQ(empty.alerts[0].second, SettingsTransfer::kNothingToExportMessage);
}

TEST_F(GeneralPageTest, ToolsIconsAndTiles) {
    f.directory.on = {{ToolID::keepAwake, true}, {ToolID::notchHub, true}};
    make();
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("2 on: Notch Hub and Keep Awake. Each can be turned on again on the "
                                                     "Overview or its page.")) ||
                showsText(page.get(), toolsOnDetail({ToolID::notchHub, ToolID::keepAwake})));
    f.answer = true;
    click(find(QStringLiteral("Turn Off All…")));
    EXPECT_EQ(f.asked.back().title, QStringLiteral("Turn off all 2 tools?"));
    EXPECT_TRUE(f.directory.toolsOn().empty());
    f.settle();
    EXPECT_FALSE(find(QStringLiteral("Turn Off All…"))->isEnabled());

    // Appearance: choosing a card stores it.
    click(page->findChild<QAbstractButton*>(QStringLiteral("appearance.dark")));
    EXPECT_EQ(f.appSettings.settings().appearance, AppAppearance::dark);

    // Menu tiles: six on by default, the others wait.
    ASSERT_NE(check(ToolID::audioSwitcher), nullptr);
    EXPECT_FALSE(check(ToolID::audioSwitcher)->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("Use the Defaults"))->isEnabled());
    check(ToolID::notchHub)->setChecked(false);
    f.settle();
    ASSERT_TRUE(f.appSettings.settings().menuTiles.has_value());
    EXPECT_EQ(f.appSettings.settings().menuTiles->size(), 5u);
    EXPECT_TRUE(check(ToolID::audioSwitcher)->isEnabled());
    check(ToolID::audioSwitcher)->setChecked(true);
    f.settle();
    EXPECT_EQ(f.appSettings.settings().menuTiles->back(), ToolID::audioSwitcher);
    click(find(QStringLiteral("Use the Defaults")));
    f.settle();
    EXPECT_FALSE(f.appSettings.settings().menuTiles.has_value());

    // More menu: unticking hides, Show All brings it back.
    check(ToolID::fileShelf, 1)->setChecked(false);
    f.settle();
    EXPECT_TRUE(f.appSettings.settings().hiddenMenuTools.count(ToolID::fileShelf));
    click(find(QStringLiteral("Show All")));
    f.settle();
    EXPECT_TRUE(f.appSettings.settings().hiddenMenuTools.empty());

    // Both icons off: allowed, and the menu-bar row warns.
    AppSettings s = f.appSettings.settings();
    s.showsDockIcon = false;
    s.showsMenuBarIcon = false;
    f.appSettings.setSettings(s);
    f.settle();
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("With both icons hidden, open Vantrel from Finder or Spotlight to get "
                                                     "back here. Its tools and shortcuts keep working.")));
    EXPECT_FALSE(check(ToolID::keepAwake)->isEnabled());
    saveScreenshot(page.get(), QStringLiteral("general-page-icons-hidden"));
}

TEST_F(GeneralPageTest, LoginSwitchShowsProblemsAndApproval) {
    LoginItemStatus status = LoginItemStatus::notRegistered;
    ShellEnvironment env = f.environment();
    env.login.status = [&] { return status; };
    env.login.setEnabled = [&](bool on) -> std::optional<QString> {
        if (on) status = LoginItemStatus::requiresApproval;
        return std::nullopt;
    };
    GeneralView view(env);
    view.show();
    f.settle();
    auto* toggle = view.findChild<QAbstractButton*>(QStringLiteral("switch.Open Vantrel when you log in"));
    ASSERT_NE(toggle, nullptr);
    click(toggle);
    f.settle();
    EXPECT_TRUE(showsText(&view, QStringLiteral("Waiting for you to allow Vantrel in System Settings › General › Login Items.")));
    EXPECT_NE(button(&view, QStringLiteral("Open Login Items")), nullptr);

    env.login.setEnabled = [](bool) { return std::optional<QString>(QStringLiteral("The operation couldn't be completed.")); };
    GeneralView failing(env);
    failing.show();
    f.settle();
    click(failing.findChild<QAbstractButton*>(QStringLiteral("switch.Open Vantrel when you log in")));
    f.settle();
    EXPECT_TRUE(showsText(&failing, QStringLiteral("The operation couldn't be completed.")));
}

TEST_F(GeneralPageTest, SoftwareUpdates) {
    SimUpdateFramework framework(f.loop);
    AppUpdater updater(framework, {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.1")},
                                   {QStringLiteral("CFBundleVersion"), QStringLiteral("42")}});
    ShellEnvironment env = f.environment();
    env.updates.updater = &updater;
    GeneralView view(env);
    view.resize(900, 2600);
    view.show();
    f.settle();
    EXPECT_TRUE(updater.isStarted());
    EXPECT_TRUE(showsText(&view, QStringLiteral("Vantrel 1.1 (42)")));
    EXPECT_TRUE(showsText(&view, QStringLiteral("Not checked yet.")));
    framework.setLastUpdateCheckDate(f.loop.clock().now().addSecs(-3 * 3600));
    f.settle();
    EXPECT_TRUE(showsText(&view, QStringLiteral("Last checked 3 hours ago.")));

    // Automatic downloads follow automatic checks.
    SettingsToggleRow* downloads = nullptr;
    SettingsToggleRow* checks = nullptr;
    for (SettingsToggleRow* row : view.findChildren<SettingsToggleRow*>()) {
        if (row->titleLabel()->text() == QStringLiteral("Download and install updates automatically")) downloads = row;
        if (row->titleLabel()->text() == QStringLiteral("Check for updates automatically")) checks = row;
    }
    ASSERT_NE(downloads, nullptr);
    ASSERT_NE(checks, nullptr);
    EXPECT_TRUE(downloads->isEnabled());
    click(checks->toggle());
    f.settle();
    EXPECT_FALSE(framework.automaticallyChecksForUpdates());
    for (SettingsToggleRow* row : view.findChildren<SettingsToggleRow*>())
        if (row->titleLabel()->text() == QStringLiteral("Download and install updates automatically")) {
            EXPECT_FALSE(row->isEnabled());
        }
}

} // namespace
} // namespace vantrel
