#include "platform/apps/desktop_applications.h"

#include "kit/base/qt_main_loop.h"
#include "kit/testing/test_environment.h"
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

void writeEntry(const QString& folder, const QString& relative, const QString& body) {
    const QString path = folder + QStringLiteral("/applications/") + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[Desktop Entry]\nType=Application\n" + body).toUtf8());
}

TEST(DesktopExecLine, SplitsByTheDesktopEntryRulesAndFillsFieldCodes) {
    DesktopEntry entry;
    entry.name = QStringLiteral("Editor");
    entry.icon = QStringLiteral("editor-icon");
    entry.path = QStringLiteral("/apps/editor.desktop");
    const QStringList two{QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c;rm -rf x")};
    struct Case {
        const char* exec;
        QStringList files;
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        {"editor --new %F", two, QStringList{"editor", "--new", "/tmp/a b.txt", "/tmp/c;rm -rf x"}},
        {"editor %f", two, QStringList{"editor", "/tmp/a b.txt"}},
        {"editor %u", {}, QStringList{"editor"}},
        {"editor %U --after", {}, QStringList{"editor", "--after"}},
        {"editor %i %c %k", {}, QStringList{"editor", "--icon", "editor-icon", "Editor", "/apps/editor.desktop"}},
        {"\"/opt/my editor/bin\" \"say \\\"hi\\\" \\$HOME\" %%d", {}, QStringList{"/opt/my editor/bin", "say \"hi\" $HOME", "%d"}},
        {"editor \"%f\"", two, QStringList{"editor", "%f"}},
        {"editor %d %m x", {}, QStringList{"editor", "x"}},
        {"editor --file=%f", two, QStringList{"editor", "--file=/tmp/a b.txt"}},
        {"editor \"unclosed", {}, std::nullopt},
        {"editor --all=%F", two, std::nullopt},
        {"editor %z", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitExecLine(QString::fromUtf8(c.exec), entry, c.files), c.expected) << c.exec;
    }
}

TEST(DesktopApplicationsEntries, TheFirstDataFolderWithAnIdWinsAndHiddenEntriesAreLeftOut) {
    const QString home = testing::makeTempDir(QStringLiteral("data-home"));
    const QString system = testing::makeTempDir(QStringLiteral("data-system"));
    writeEntry(home, QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Name=My Editor\nExec=editor\n"));
    writeEntry(system, QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Name=Editor\nExec=editor\n"));
    writeEntry(system, QStringLiteral("vendor/tool.desktop"), QStringLiteral("Name=Tool\nExec=tool\nIcon=tool\n"));
    writeEntry(system, QStringLiteral("gone.desktop"), QStringLiteral("Name=Gone\nExec=gone\nHidden=true\n"));
    writeEntry(system, QStringLiteral("missing.desktop"), QStringLiteral("Name=Missing\nExec=missing\nTryExec=/no/such/program\n"));

    DesktopApplications apps(nullptr, {home, system});
    QStringList ids;
    for (const auto& e : apps.entries()) ids << e.id;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"org.example.Editor", "vendor-tool"}));
    EXPECT_EQ(apps.entry(QStringLiteral("org.example.Editor"))->name, QStringLiteral("My Editor"));
    EXPECT_EQ(apps.entry(QStringLiteral("vendor-tool"))->icon, QStringLiteral("tool"));

    // An entry installed later is found.
    writeEntry(home, QStringLiteral("later.desktop"), QStringLiteral("Name=Later\nExec=later\n"));
    EXPECT_TRUE(apps.entry(QStringLiteral("later")));
}

TEST(DesktopApplicationsLaunch, RunsTheEntrysProgramWithAnArgumentVectorNeverAShell) {
    const QString data = testing::makeTempDir(QStringLiteral("launch-data"));
    const QString folder = testing::makeTempDir(QStringLiteral("launch-target"));
    const QString target = folder + QStringLiteral("/a b;touch injected");
    writeEntry(data, QStringLiteral("toucher.desktop"), QStringLiteral("Name=Toucher\nExec=touch %f\n"));
    DesktopApplications apps(nullptr, {data});
    const auto pid = apps.launch(QStringLiteral("toucher"), {target});
    ASSERT_TRUE(pid);
    EXPECT_GT(*pid, 0);
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return QFileInfo::exists(target); }));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("a b;touch injected")});
    EXPECT_FALSE(apps.launch(QStringLiteral("no-such-entry")));
}

struct DesktopApplicationsX11Test : ::testing::Test {
    X11TestDisplay display;
    QtMainLoop loop;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<EwmhWindows> windows;
    QString data = testing::makeTempDir(QStringLiteral("x11-data"));
    QProcess child;

    void SetUp() override {
        ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
        connection = X11Connection::open(display.displayName());
        ASSERT_TRUE(connection);
        windows = std::make_unique<EwmhWindows>(*connection, loop);
        writeEntry(data, QStringLiteral("org.example.Notes.desktop"),
                   QStringLiteral("Name=Notes\nExec=notes %U\nStartupWMClass=NotesWindow\n"));
        // A real process whose pid the windows carry.
        child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(child.waitForStarted());
    }
    void TearDown() override {
        child.kill();
        child.waitForFinished();
    }
    std::int32_t pid() const { return std::int32_t(child.processId()); }
};

TEST_F(DesktopApplicationsX11Test, AnAppIsNamedByItsEntryAndItsComingGoingAndQuittingAreSeen) {
    DesktopApplications apps(windows.get(), {data});
    windows->setAppNamer([&apps](std::int32_t p, const QString& cls) { return apps.describe(p, cls); });
    std::vector<QString> events;
    apps.addLaunchObserver([&](const RunningApplication& a) { events.push_back(QStringLiteral("launch ") + a.bundleIdentifier); });
    apps.addQuitObserver([&](const RunningApplication& a) { events.push_back(QStringLiteral("quit ") + a.bundleIdentifier); });

    const xcb_window_t first = display.createWindow({.title = QStringLiteral("One"), .pid = pid(), .wmClass = QStringLiteral("NotesWindow")});
    const xcb_window_t second = display.createWindow({.title = QStringLiteral("Two"), .pid = pid(), .wmClass = QStringLiteral("NotesWindow")});
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<QString>{"launch org.example.Notes"}));

    const auto running = apps.runningApplications();
    const auto notes = std::find_if(running.begin(), running.end(), [&](const RunningApplication& a) { return a.pid == pid(); });
    ASSERT_NE(notes, running.end());
    EXPECT_EQ(notes->name, QStringLiteral("Notes"));
    EXPECT_EQ(notes->bundleIdentifier, QStringLiteral("org.example.Notes"));

    // Hidden: every window minimised; shown again: none.
    ASSERT_TRUE(apps.hide(pid()));
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return windows->window(first)->hidden && windows->window(second)->hidden; }));
    ASSERT_TRUE(apps.unhide(pid()));
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return !windows->window(first)->hidden && !windows->window(second)->hidden; }));

    // A polite quit asks each window to close; the app decides.
    ASSERT_TRUE(apps.quit(pid()));
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return display.closeRequested(first) && display.closeRequested(second); }));
    display.destroyWindow(first);
    display.destroyWindow(second);
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return events.size() == 2; }));
    EXPECT_EQ(events.back(), QStringLiteral("quit org.example.Notes"));
}

} // namespace
} // namespace vantrel
