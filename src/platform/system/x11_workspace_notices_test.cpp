// The desktop's workspace notices on a private X server (openbox, and
// xcompmgr as the compositing manager) with the GSettings of this test's own
// home (the keyfile backend), never the machine's session.
#include "platform/system/x11_workspace_notices.h"

#include "kit/base/qt_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::X11TestDisplay;

struct X11WorkspaceNoticesTest : ::testing::Test {
    X11TestDisplay display;
    QtMainLoop loop;
    std::unique_ptr<X11Connection> connection;

    void SetUp() override {
        ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
        connection = X11Connection::open(display.displayName());
        ASSERT_TRUE(connection);
        // Settings in a file under this test's XDG_CONFIG_HOME.
        qputenv("GSETTINGS_BACKEND", "keyfile");
    }

    static bool setAnimations(bool on) {
        QProcess set;
        set.setEnvironment(X11WorkspaceNotices::settingsEnvironment());
        set.start(QStringLiteral("gsettings"), {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                                                QStringLiteral("enable-animations"), on ? QStringLiteral("true") : QStringLiteral("false")});
        return set.waitForFinished(10000) && set.exitCode() == 0;
    }
    static void settle() { X11TestDisplay::waitFor([] { return false; }, 0.3); }
};

TEST_F(X11WorkspaceNoticesTest, TranslucentWindowsAreDrawnWhileACompositingManagerRuns) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()) << "scripts/setup installs xcompmgr";
    X11WorkspaceNotices notices(*connection, loop, {.gsettings = {}});
    EXPECT_FALSE(notices.drawsTranslucentWindows());

    QProcess compositor;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DISPLAY"), display.displayName());
    compositor.setProcessEnvironment(environment);
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return notices.drawsTranslucentWindows(); }));

    compositor.terminate();
    ASSERT_TRUE(compositor.waitForFinished(5000));
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return !notices.drawsTranslucentWindows(); }));
}

TEST_F(X11WorkspaceNoticesTest, ASwitchOfVirtualDesktopIsASpaceChangeAndRewritingTheSameOneIsNot) {
    X11WorkspaceNotices notices(*connection, loop, {.gsettings = {}});
    int spaces = 0, options = 0;
    notices.observe(WorkspaceNotices::Notice::activeSpaceChanged, [&] { ++spaces; });
    notices.observe(WorkspaceNotices::Notice::displayOptionsChanged, [&] { ++options; });
    auto switchTo = [&](std::uint32_t desktop) {
        xcb_ewmh_request_change_current_desktop(connection->ewmh(), 0, desktop, XCB_CURRENT_TIME);
        connection->flush();
    };

    switchTo(1);
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return spaces == 1; }));
    switchTo(1);
    settle();
    EXPECT_EQ(spaces, 1);
    switchTo(0);
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return spaces == 2; }));
    EXPECT_EQ(options, 0);

    // A removed observer hears no more.
    WorkspaceObserverToken token = notices.observe(WorkspaceNotices::Notice::activeSpaceChanged, [&] { spaces += 100; });
    notices.removeObserver(token);
    switchTo(2);
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return spaces >= 3; }));
    settle();
    EXPECT_EQ(spaces, 3);
}

TEST_F(X11WorkspaceNoticesTest, ReduceMotionFollowsTheDesktopsAnimationsSettingAndIsOffWithoutIt) {
    ASSERT_TRUE(setAnimations(false)); // set before the notices start: the first reading finds it
    X11WorkspaceNotices notices(*connection, loop);
    int options = 0;
    notices.observe(WorkspaceNotices::Notice::displayOptionsChanged, [&] { ++options; });
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return notices.reduceMotion(); }));
    EXPECT_EQ(options, 1);

    ASSERT_TRUE(setAnimations(true));
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return !notices.reduceMotion(); }));
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return options == 2; }));
    ASSERT_TRUE(setAnimations(false));
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return notices.reduceMotion() && options == 3; }));

    // No program, or no such setting: off, and nothing is posted.
    const struct {
        const char* program;
        bool schemas;
    } without[] = {{"/nonexistent/gsettings", true}, {"gsettings", false}};
    for (const auto& c : without) {
        // Data folders without the desktop's schemas: the setting doesn't exist.
        const QByteArray saved = qgetenv("XDG_DATA_DIRS");
        if (!c.schemas) qputenv("XDG_DATA_DIRS", testing::makeTempDir(QStringLiteral("no-schemas")).toLocal8Bit());
        X11WorkspaceNotices other(*connection, loop, {.gsettings = QString::fromLatin1(c.program)});
        int posted = 0;
        other.observe(WorkspaceNotices::Notice::displayOptionsChanged, [&] { ++posted; });
        settle();
        EXPECT_FALSE(other.reduceMotion()) << c.program;
        EXPECT_EQ(posted, 0) << c.program;
        if (saved.isNull()) qunsetenv("XDG_DATA_DIRS");
        else qputenv("XDG_DATA_DIRS", saved);
    }
}

} // namespace
} // namespace vantrel
