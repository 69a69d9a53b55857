// End-to-end: the real Vantrel executable, its start-up modes and settings staging.
#include "e2e_support.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::e2e;

namespace {

const QString kStaged = "Pending Settings.plist";

void place(const QString& fixtureName, const QString& target) {
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(fixture(fixtureName), target)) << target.toStdString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

QVariantMap domainOnDisk() {
    const auto value = readPlist(defaultsFile());
    return value ? value->toMap() : QVariantMap();
}

// Starts the app, waits until its window is up and idle, then ends it with SIGTERM.
void runOnce(QStringList env = {}) {
    AppRun app({}, env);
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.allStderr().toStdString();
}

} // namespace

TEST(AppStart, BatteryHelperArgumentAsNormalUserExitsAtOnceAndRunsNothingElse) {
    // Run as root, the test runs the app as nobody, who may not be able to
    // enter the checkout (a root user's home): a copy in a folder anyone can
    // read proves the same thing from any checkout.
    QString program = appPath();
    QTemporaryDir copyFolder(QDir::tempPath() + "/vantrel-helper-XXXXXX");
    if (::geteuid() == 0) {
        ASSERT_TRUE(copyFolder.isValid());
        const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(copyFolder.path(), readable));
        program = copyFolder.path() + "/Vantrel";
        ASSERT_TRUE(QFile::copy(appPath(), program));
        ASSERT_TRUE(QFile::setPermissions(program, readable));
    }
    for (const QStringList& args : {QStringList{"--battery-helper"}, QStringList{"battery", "--battery-helper"},
                                    QStringList{"status", "--json", "--battery-helper"}}) {
        QProcess proc;
        proc.setProgram(program);
        proc.setArguments(args);
        if (::geteuid() == 0) {
            proc.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
            });
        }
        proc.start();
        ASSERT_TRUE(proc.waitForFinished(10000));
        EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(proc.exitCode(), 0) << args.join(' ').toStdString();
        EXPECT_TRUE(proc.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(proc.readAllStandardError().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(defaultsFile()));
    EXPECT_FALSE(QDir(applicationSupport()).exists());
}

TEST(AppStart, BatteryHelperArgumentAsRootIdlesUntilKilled) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    QProcess proc;
    proc.start(appPath(), {"--battery-helper"});
    ASSERT_TRUE(proc.waitForStarted());
    EXPECT_FALSE(proc.waitForFinished(700)); // still idle
    proc.kill();
    proc.waitForFinished();
    EXPECT_FALSE(QDir(applicationSupport()).exists());
}

TEST(AppStart, CommandLineModeNeverStartsTheGuiApp) {
    const QString link = commandPath();
    ASSERT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "no-such-platform"); // a GUI app object would abort here
    for (const auto& [program, args] : {std::pair{link, QStringList{}}, std::pair{appPath(), QStringList{"help"}}}) {
        QProcess proc;
        proc.setProcessEnvironment(env);
        proc.start(program, args);
        ASSERT_TRUE(proc.waitForFinished(10000));
        EXPECT_EQ(proc.exitCode(), 0);
        const QString out = QString::fromUtf8(proc.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith("vantrel: Vantrel from Terminal, scripts and AI agents.\n")) << out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(defaultsFile()));
}

TEST(AppStart, StagedResetIsAppliedAndRemoved) {
    place("old-domain.plist", defaultsFile());
    place("staged-reset.plist", applicationSupport() + "/" + kStaged);
    runOnce();
    EXPECT_FALSE(QFile::exists(applicationSupport() + "/" + kStaged));
    const QVariantMap domain = domainOnDisk();
    EXPECT_FALSE(domain.contains("oldKey"));
    EXPECT_FALSE(domain.contains("shell.lastPage"));
    EXPECT_FALSE(domain.contains("__vantrelReset"));
}

TEST(AppStart, StagedImportReplacesTheDomainAndIsRemoved) {
    place("old-domain.plist", defaultsFile());
    place("staged-import.plist", applicationSupport() + "/" + kStaged);
    runOnce();
    EXPECT_FALSE(QFile::exists(applicationSupport() + "/" + kStaged));
    const QVariantMap domain = domainOnDisk();
    EXPECT_FALSE(domain.contains("oldKey"));
    EXPECT_FALSE(domain.contains("__vantrelExport"));
    EXPECT_EQ(domain.value("shell.lastPage").toString(), "tool:keepAwake");
    EXPECT_EQ(domain.value("page.tab.keepAwake").toString(), "overview");
    EXPECT_TRUE(domain.value("appSettings").toByteArray().contains("\"appearance\":\"dark\""));
}

TEST(AppStart, StagedFileThatIsNotADictionaryChangesNothing) {
    place("old-domain.plist", defaultsFile());
    place("staged-array.plist", applicationSupport() + "/" + kStaged);
    runOnce();
    EXPECT_TRUE(QFile::exists(applicationSupport() + "/" + kStaged));
    const QVariantMap domain = domainOnDisk();
    EXPECT_EQ(domain.value("oldKey").toString(), "old value");
    EXPECT_EQ(domain.value("shell.lastPage").toString(), "general");
}

TEST(AppStart, SettingsWrittenInOneRunAreReadInTheNext) {
    place("staged-import.plist", applicationSupport() + "/" + kStaged);
    runOnce();
    const QVariantMap first = domainOnDisk();
    ASSERT_TRUE(first.contains("appSettings"));
    runOnce();
    EXPECT_EQ(domainOnDisk(), first);
}

TEST(AppStart, UnreadableDefaultsFileIsSetAsideAndTheAppStarts) {
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile bad(defaultsFile());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is not a property list");
    bad.close();
    runOnce();
    const QStringList kept = QDir(QFileInfo(defaultsFile()).absolutePath()).entryList(QDir::Files);
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const QString& n) { return n.contains("unreadable"); }))
        << kept.join(", ").toStdString();
}

TEST(AppStart, SigintAlsoEndsTheAppWithStatusZero) {
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    ::kill(pid_t(app.pid()), SIGINT);
    ASSERT_TRUE(app.waitFinished());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

TEST(SingleInstance, ASecondCopyAsksTheFirstToQuitAndThenStarts) {
    AppRun first;
    ASSERT_TRUE(first.waitReady()) << first.allStderr().toStdString();
    AppRun second;
    ASSERT_TRUE(first.waitFinished());
    EXPECT_EQ(first.exitCode(), 0);
    ASSERT_TRUE(second.waitReady()) << second.allStderr().toStdString();
    EXPECT_FALSE(second.allStderr().contains("alert:"));
    second.terminate();
    ASSERT_TRUE(second.waitFinished());
    EXPECT_EQ(second.exitCode(), 0);
}

TEST(SingleInstance, ACopyThatWontQuitGetsTheAlertAndTheNewProcessExitsZero) {
    // A stand-in for a running copy that ignores the polite request.
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vantrel/com.vantrel.Vantrel";
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QLocalServer stubborn;
    stubborn.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(stubborn.listen(folder + "/" + QString::number(::getpid()) + ".sock"));
    QList<QLocalSocket*> held;
    QObject::connect(&stubborn, &QLocalServer::newConnection, [&] {
        while (auto* s = stubborn.nextPendingConnection()) held.push_back(s);
    });

    AppRun second({"--single-instance-wait", "0.5"});
    QElapsedTimer waited;
    waited.start();
    // Keep our stand-in's event loop turning while the new copy waits.
    while (second.process().state() != QProcess::NotRunning && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        second.process().waitForFinished(50);
    }
    ASSERT_TRUE(second.waitFinished(1000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_GE(waited.elapsed(), 450); // the wait the test asked for, not the standard five seconds
    const QString err = second.allStderr();
    EXPECT_TRUE(err.contains("alert: The previous copy of Vantrel is still running | Quit the previous copy, then open "
                             "this version again. If it is paused in Xcode, stop that run first."))
        << err.toStdString();
    EXPECT_FALSE(err.contains("vantrel: ready"));
}
