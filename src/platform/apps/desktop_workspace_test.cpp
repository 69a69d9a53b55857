// The desktop workspace on a private X server with openbox, with real
// processes standing behind the test windows.
#include "platform/apps/desktop_workspace.h"

#include "kit/base/qt_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/apps/desktop_applications.h"
#include "platform/windows/ewmh_windows.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::X11TestDisplay;
using Event = std::pair<AppLifecycleEvent, std::int32_t>;

void writeEntry(const QString& folder, const QString& relative, const QString& body) {
    const QString path = folder + QStringLiteral("/applications/") + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[Desktop Entry]\nType=Application\n" + body).toUtf8());
}

struct DesktopWorkspaceTest : ::testing::Test {
    X11TestDisplay display;
    QtMainLoop loop;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<EwmhWindows> windows;
    std::unique_ptr<DesktopApplications> apps;
    std::unique_ptr<DesktopWorkspace> workspace;
    QString data = testing::makeTempDir(QStringLiteral("x11-data"));
    QProcess child;
    std::vector<Event> events;
    std::int32_t childPid = 0;

    void SetUp() override {
        ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
        connection = X11Connection::open(display.displayName());
        ASSERT_TRUE(connection);
        windows = std::make_unique<EwmhWindows>(*connection, loop);
        writeEntry(data, QStringLiteral("org.example.Notes.desktop"),
                   QStringLiteral("Name=Notes\nExec=notes %U\nStartupWMClass=NotesWindow\n"));
        apps = std::make_unique<DesktopApplications>(windows.get(), QStringList{data});
        windows->setAppNamer([a = apps.get()](std::int32_t p, const QString& cls) { return a->describe(p, cls); });
        workspace = std::make_unique<DesktopWorkspace>(*apps, *windows, loop);
        workspace->observeApps([this](AppLifecycleEvent e, const WorkspaceApp& app) {
            if (app.pid == pid()) events.emplace_back(e, app.pid);
        });
        // A real process whose pid the windows carry.
        child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(child.waitForStarted());
        childPid = std::int32_t(child.processId());
    }
    void TearDown() override {
        workspace.reset();
        child.kill();
        child.waitForFinished();
    }
    // Kept: the process object forgets it once the child ends.
    std::int32_t pid() const { return childPid; }
    bool saw(AppLifecycleEvent e) const { return std::find(events.begin(), events.end(), Event{e, pid()}) != events.end(); }
    xcb_window_t notesWindow(const QString& title) {
        return display.createWindow({.title = title, .pid = pid(), .wmClass = QStringLiteral("NotesWindow")});
    }
};

TEST_F(DesktopWorkspaceTest, AnAppComesInFrontHidesShowsDeclinesToQuitAndEndsWithItsProcess) {
    const xcb_window_t window = notesWindow(QStringLiteral("Notes"));
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return saw(AppLifecycleEvent::launched) && saw(AppLifecycleEvent::activated); }));
    EXPECT_EQ(events.front(), Event(AppLifecycleEvent::launched, pid()));

    const auto app = workspace->workspaceApp(pid());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, QStringLiteral("Notes"));
    EXPECT_EQ(app->bundleIdentifier, QStringLiteral("org.example.Notes"));
    EXPECT_EQ(app->activationPolicy, ActivationPolicy::regular);
    EXPECT_TRUE(app->active);
    EXPECT_FALSE(app->hidden || app->terminated);
    // The process's start, stable from one reading to the next.
    ASSERT_TRUE(app->launchDate);
    EXPECT_LT(std::abs(app->launchDate->secsTo(QDateTime::currentDateTimeUtc())), 30);
    EXPECT_EQ(workspace->workspaceApp(pid())->launchDate, app->launchDate);
    EXPECT_EQ(workspace->frontmostProcessId(), pid());
    const auto all = workspace->workspaceApps();
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const WorkspaceApp& a) { return a.pid == pid(); }), 1);

    // Hidden: its windows minimised, and it leaves the front.
    events.clear();
    ASSERT_TRUE(workspace->hideApp(pid()));
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return saw(AppLifecycleEvent::hidden) && saw(AppLifecycleEvent::deactivated); }));
    EXPECT_TRUE(windows->window(window)->hidden);
    EXPECT_TRUE(workspace->workspaceApp(pid())->hidden);
    EXPECT_NE(workspace->frontmostProcessId(), pid());
    ASSERT_TRUE(workspace->unhideApp(pid()));
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return saw(AppLifecycleEvent::shown); }));
    EXPECT_FALSE(windows->window(window)->hidden);

    // The quit request is accepted; this app declines it and keeps its window.
    events.clear();
    ASSERT_TRUE(workspace->requestQuit(pid()));
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return display.closeRequested(window); }));
    X11TestDisplay::waitFor([] { return false; }, 0.2);
    EXPECT_FALSE(saw(AppLifecycleEvent::terminated));
    ASSERT_TRUE(workspace->workspaceApp(pid()));
    EXPECT_TRUE(windows->window(window));

    // Its last window closed, the app still runs until its process ends.
    display.destroyWindow(window);
    X11TestDisplay::waitFor([] { return false; }, 0.2);
    EXPECT_FALSE(saw(AppLifecycleEvent::terminated));
    const auto windowless = workspace->workspaceApp(pid());
    ASSERT_TRUE(windowless);
    EXPECT_EQ(windowless->bundleIdentifier, QStringLiteral("org.example.Notes"));
    EXPECT_EQ(windowless->launchDate, app->launchDate);

    child.kill();
    child.waitForFinished();
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return saw(AppLifecycleEvent::terminated); }));
    EXPECT_FALSE(workspace->workspaceApp(pid()));
}

TEST_F(DesktopWorkspaceTest, AWindowlessAppCantHideButItsQuitRequestEndsItsProcess) {
    // A windowless process an entry names is an accessory app.
    writeEntry(data, QStringLiteral("org.example.Sleeper.desktop"), QStringLiteral("Name=Sleeper\nExec=sleep 60\n"));
    const auto app = workspace->workspaceApp(pid());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleIdentifier, QStringLiteral("org.example.Sleeper"));
    EXPECT_EQ(app->activationPolicy, ActivationPolicy::accessory);

    EXPECT_FALSE(workspace->hideApp(pid()));
    EXPECT_FALSE(workspace->unhideApp(pid()));
    EXPECT_TRUE(workspace->requestQuit(pid()));
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit); // ended by the signal
    EXPECT_FALSE(workspace->workspaceApp(pid()));

    for (const std::int32_t nobody : {0, -4}) {
        EXPECT_FALSE(workspace->workspaceApp(nobody));
        EXPECT_FALSE(workspace->hideApp(nobody));
        EXPECT_FALSE(workspace->requestQuit(nobody));
    }
}

} // namespace
} // namespace vantrel
