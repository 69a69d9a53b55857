#include "tools/command_bar/bar/command_bar_panel.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/clip_picker_panel.h"
#include "kit/services/search/file_query.h"
#include "kit/ui/view_test_support.h"
#include "platform/core/user_defaults.h"
#include "platform/input/pointer_monitor.h"
#include "platform/windows/sim_windows.h"
#include "tools/command_bar/bar/command_bar_view.h"
#include "tools/command_bar/catalogue/catalogue_test_support.h"

#include "kit/services/search/fake_metadata_service.h"
#include "kit/services/search/file_search.h"
#include "platform/metadata/simulated_picture_recognition.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

namespace G = CommandBarGeometry;

TEST(CommandBarPanelGeometry, FramesFollowTheVisibleFrame) {
    struct Case {
        QRectF visible;
        double content;
        double top;
        QRectF frame;
    };
    const Case cases[] = {
        {{0, 0, 1440, 875}, 132, 753, {380, 621, 680, 132}},
        {{0, 0, 800, 500}, 132, 488, {60, 356, 680, 132}},
        {{0, 0, 300, 875}, 132, 753, {-32, 621, 320, 132}},
        {{0, 0, 800, 100}, 132, 88, {60, -8, 680, 96}},
        {{0, 0, 1440, 875}, 1000, 753, {380, 12, 680, 741}},
        {{0, 0, 1440, 875}, 40, 753, {380, 657, 680, 96}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G::top(c.visible), c.top) << c.visible.width();
        EXPECT_EQ(G::panelFrame(c.content, G::top(c.visible), c.visible), c.frame) << c.visible.width() << " " << c.content;
    }
    EXPECT_EQ(G::estimatedHeight(0, false, false), 132);
    EXPECT_EQ(G::estimatedHeight(9, false, false), 479);
    EXPECT_EQ(G::estimatedHeight(9, true, false), 503);
    EXPECT_EQ(G::estimatedHeight(9, true, true), 536);
}

TEST(CommandBarPanelGeometry, ScreenChoiceFollowsTheFrontWindowThenThePointer) {
    const std::vector<G::Screen> screens = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}},
                                            {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}};
    EXPECT_EQ(G::targetScreen(screens, QRectF(1500, 100, 400, 300), QPointF(10, 10), 0), 1);
    EXPECT_EQ(G::targetScreen(screens, std::nullopt, QPointF(2000, 10), 0), 1);
    EXPECT_EQ(G::targetScreen(screens, QRectF(-5000, 0, 10, 10), QPointF(-99, -99), 0), 0);
    EXPECT_EQ(G::targetScreen({}, std::nullopt, std::nullopt, 0), -1);
}

TEST(CommandBarPanelGeometry, KeyTable) {
    constexpr std::uint64_t shift = 0x20000, command = 0x100000, capsLock = 0x10000, numericPad = 0x200000;
    using A = G::KeyAction;
    struct Case {
        std::uint16_t key;
        std::uint64_t flags;
        const char* chars;
        A action;
        int number;
    };
    const Case cases[] = {
        {126, 0, "", A::up, 0},           {126, shift, "", A::none, 0},     {126, command, "", A::none, 0},
        {125, capsLock, "", A::down, 0},  {53, command | shift, "", A::escape, 0},
        {36, 0, "\r", A::run, 0},         {76, numericPad, "\x03", A::run, 0}, {36, command, "\r", A::reveal, 0},
        {18, command, "1", A::number, 1}, {25, command, "9", A::number, 9}, {29, command, "0", A::none, 0},
        {18, command | shift, "1", A::none, 0}, {43, command, ",", A::openPage, 0}, {48, 0, "\t", A::none, 0},
    };
    for (const Case& c : cases) {
        const auto r = G::keyAction(c.key, c.flags, QString::fromLatin1(c.chars));
        EXPECT_EQ(r.action, c.action) << c.key << " " << c.flags;
        EXPECT_EQ(r.number, c.number) << c.key;
    }
}

class FakePointer final : public PointerMonitor {
public:
    std::function<void(const PlatformEvent&)> handler;
    int removed = 0;
    QPointF mouseLocation() const override { return {}; }
    QPointF globalMouseLocation() const override { return {}; }
    std::optional<MouseMonitorId> addGlobalMonitor(EventMask, std::function<void(const PlatformEvent&)> h) override {
        handler = std::move(h);
        return 7;
    }
    void removeMonitor(MouseMonitorId) override {
        handler = nullptr;
        ++removed;
    }
};

struct PanelFixture {
    FakePointer pointer;
    VirtualMainLoop windowsLoop;
    SimWindows windows{windowsLoop};
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    testing::CatalogueDirectory directory;
    std::vector<VantrelCommand> extras;
    CommandBarPanel* panel = nullptr;
    std::unique_ptr<CommandBarStore> store;

    PanelFixture() {
        CommandBarStore::Services s;
        s.defaults = &defaults;
        s.loop = &loop;
        s.home = "/home/test";
        s.finder = "/nowhere/Finder.app";
        s.appExecutor = [](std::function<void()>) {};
        s.sources = [this] {
            CommandSources sources;
            sources.directory = &directory;
            AudioCommandPort audio;
            audio.isOn = [] { return true; };
            audio.ownCommands = [this] { return extras; };
            sources.audio = audio;
            return sources;
        };
        s.makePanel = [this](CommandBarStore& st) {
            CommandBarPanel::Environment env;
            env.reduceMotion = [] { return true; };
            env.screens = [] { return std::vector<G::Screen>{{{0, 0, 1440, 900}, {0, 0, 1440, 875}}}; };
            env.pointerMonitor = &pointer;
            env.windowServer = &windows;
            auto p = std::make_unique<CommandBarPanel>(st, env);
            panel = p.get();
            return p;
        };
        store = std::make_unique<CommandBarStore>(std::move(s));
    }
};

TEST(CommandBarPanelView, AClickInAnotherAppClosesThePanel) {
    PanelFixture f;
    f.store->show("");
    ASSERT_TRUE(f.pointer.handler);
    f.pointer.handler(PlatformEvent::mouseDown(0, 5, 5));
    EXPECT_FALSE(f.panel->isVisible());
    EXPECT_FALSE(f.pointer.handler); // the monitor goes with the panel
    f.store->toggle();
    EXPECT_TRUE(f.panel->isVisible());
    f.store->toggle();
    EXPECT_FALSE(f.panel->isVisible());
}

TEST(CommandBarPanelView, AnotherAppComingForwardClosesThePanelOnItsScreen) {
    PanelFixture f;
    f.windows.addApp({.pid = 500, .name = QStringLiteral("Notes")});
    f.windows.addWindow(500, {.number = 42, .title = QStringLiteral("Ideas"), .frame = QRectF(100, 100, 600, 400)});
    f.windows.activate(500);
    f.windowsLoop.runPending();
    f.store->show("");
    EXPECT_EQ(f.panel->macFrame(), QRectF(380, 621, 680, 132)); // the front window's screen
    EXPECT_TRUE(f.panel->isVisible());
    f.windows.addApp({.pid = 501, .name = QStringLiteral("Mail")});
    f.windows.activate(501);
    f.windowsLoop.runPending();
    EXPECT_FALSE(f.panel->isVisible());
}

TEST(CommandBarPanelView, EscapeEmptiesTheFieldThenCloses) {
    PanelFixture f;
    f.store->show("xyz");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(f.panel->handleKey(escape));
    EXPECT_TRUE(f.store->query().isEmpty());
    EXPECT_TRUE(f.panel->isVisible());
    EXPECT_TRUE(f.panel->handleKey(escape));
    EXPECT_FALSE(f.panel->isVisible());
}

TEST(CommandBarPanelView, OpensEmptyThenShowsResultsFilesAndAMessage) {
    PanelFixture f;
    f.store->show("");
    ASSERT_TRUE(f.panel && f.panel->isVisible());
    EXPECT_EQ(f.panel->macFrame(), QRectF(380, 621, 680, 132));
    EXPECT_EQ(f.panel->lastAnnouncement(), "Command Bar. Type an app, a file or anything Vantrel can do.");
    auto* view = f.panel->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->field()->placeholderText(), "Open an app or do anything: timer 25, awake 1h\u2026");
    EXPECT_TRUE(testing::findLabel(view, "Type the start of an app or an action."));
    testing::saveScreenshot(f.panel->panel(), "command_bar_panel_empty");

    for (int i = 0; i < 3; ++i) {
        VantrelCommand c = testing::plainCommand(QString("audio.out%1").arg(i), QString("Output: Speaker %1").arg(i));
        c.subtitle = "Audio Control";
        c.symbol = "speaker.wave.2";
        f.extras.push_back(c);
    }
    f.extras[1].shortcut = KeyCombo{46, 0x1C0000, "M"};
    f.store->setQuery("output");
    EXPECT_EQ(f.panel->view()->findChildren<CommandBarRow*>().size(), 3);
    EXPECT_GT(f.panel->macFrame().height(), 132);
    testing::saveScreenshot(f.panel->panel(), "command_bar_panel_results");

    // A failed open: the message line under the results.
    f.store->toggle(); // closes
    f.store->show("output");
    const QString file = QDir::temp().filePath("nothing-here/March Invoice.pdf");
    f.store->fileCommand(FileHit{QUrl::fromLocalFile(file), std::nullopt, FileHit::Reason::text()}).run();
    EXPECT_EQ(f.store->message(), QString("Couldn't open March Invoice.pdf."));
    testing::saveScreenshot(f.panel->panel(), "command_bar_panel_message");

    f.store->setQuery("xyz");
    EXPECT_TRUE(testing::findLabel(f.panel->view(), "Nothing matches \u201Cxyz\u201D."));
}

TEST(CommandBarPanelView, FileResultsStandUnderTheirHeader) {
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    QTemporaryDir home;
    QDir(home.path()).mkpath("Downloads");
    testing::FakeMetadataService metadata;
    SimulatedPictureRecognition recognition{nlohmann::json::object()};
    PictureIndex pictures(home.path() + "/pictures.json", recognition);
    FileSearch files(loop, metadata, pictures, [](std::function<void()> work) { work(); });
    testing::CatalogueDirectory directory;
    CommandBarPanel* panel = nullptr;
    CommandBarStore::Services s;
    s.defaults = &defaults;
    s.loop = &loop;
    s.home = home.path();
    s.finder = "/nowhere/Finder.app";
    s.files = &files;
    s.appExecutor = [](std::function<void()>) {};
    s.sources = [&directory] {
        CommandSources sources;
        sources.directory = &directory;
        return sources;
    };
    s.makePanel = [&panel](CommandBarStore& st) {
        CommandBarPanel::Environment env;
        env.reduceMotion = [] { return true; };
        env.screens = [] { return std::vector<G::Screen>{{{0, 0, 1440, 900}, {0, 0, 1440, 875}}}; };
        auto p = std::make_unique<CommandBarPanel>(st, env);
        panel = p.get();
        return p;
    };
    CommandBarStore store(std::move(s));
    CommandBarSettings settings = store.settings();
    settings.findsFiles = true;
    settings.fileFolders = {"~/Downloads"};
    store.setSettings(settings);
    store.show("");
    const QString downloads = home.path() + "/Downloads";
    metadata.nextResults = {testing::FakeMetadataItem{QVariant(QString(downloads + "/Invoice March.pdf")), QVariant()},
                            testing::FakeMetadataItem{QVariant(QString(downloads + "/Invoice April.pdf")), QVariant()}};
    store.setQuery("invoice");
    loop.advance(FileSearch::kTypingDelay);
    loop.runPending();
    if (!metadata.queries.empty()) metadata.finishGathering();
    loop.runPending();
    ASSERT_TRUE(panel && panel->view());
    QStringList ids;
    for (const auto& c : store.results()) ids << c.id;
    ASSERT_TRUE(ids.contains("file." + downloads + "/Invoice March.pdf")) << ids.join(' ').toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->view()->findChildren<QWidget*>("commandBarFilesHeader").size(), 1);
    testing::saveScreenshot(panel->panel(), "command_bar_panel_files");
}

} // namespace
} // namespace vantrel
