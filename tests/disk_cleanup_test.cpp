// Disk Cleanup in the real app: its status, the link that starts the first
// scan, the scan log on disk, and a large scan that never holds up the app.

#include "e2e_support.h"
#include "kit/testing/test_environment.h"
#include "platform/core/property_list.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vantrel::e2e {
namespace {

struct Output {
    int status;
    QByteArray out;
    QByteArray err;
};

Output runCommand(const QStringList& args) {
    QProcess p;
    p.start(commandPath(), args);
    p.waitForFinished(20000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

void allowActions() {
    const QJsonObject settings{{"allowsActions", true}, {"allowsDestructive", false}, {"sharesClipboard", false}};
    QVariantMap domain;
    domain.insert("agentAccess.settings", QJsonDocument(settings).toJson(QJsonDocument::Compact));
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(plist::toBinary(domain));
}

// The built-in scenario with Full Disk Access granted.
QString grantingScenario() {
    QFile builtIn(testing::sourceDir() + "/resources/sim/default-mac.json");
    EXPECT_TRUE(builtIn.open(QIODevice::ReadOnly));
    QJsonObject scenario = QJsonDocument::fromJson(builtIn.readAll()).object();
    QJsonObject access = scenario.value("fullDiskAccess").toObject();
    access.insert("granted", true);
    scenario.insert("fullDiskAccess", access);
    const QString path = testing::makeTempDir(QStringLiteral("scenario")) + "/granted.json";
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(scenario).toJson());
    return path;
}

QJsonObject diskCleanupStatus() {
    const Output status = runCommand({"status", "--json"});
    for (const auto& tool : QJsonDocument::fromJson(status.out).object().value("tools").toArray())
        if (tool.toObject().value("id") == QLatin1String("diskCleanup")) return tool.toObject();
    return {};
}

QJsonArray scanRecords() {
    QFile file(applicationSupport() + "/scans.json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

bool waitForRecords(int count, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (scanRecords().size() >= count) return true;
        QThread::msleep(50);
    }
    return false;
}

// The protected folder the access probe looks at, there before the app starts
// (the simulated Mac otherwise creates it only after start-up).
void seedProtectedFolder() { QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/VantrelSimMac/home/Library/Mail"); }

TEST(DiskCleanupApp, NeedsFullDiskAccessByDefault) {
    seedProtectedFolder();
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    EXPECT_EQ(diskCleanupStatus().value("status").toString(), QStringLiteral("Needs Full Disk Access"));
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}

TEST(DiskCleanupApp, ReadyWhenGrantedAndTheOpenLinkStartsTheFirstScan) {
    allowActions();
    const QString home = qEnvironmentVariable("HOME");
    QDir().mkpath(home + "/.cache/SomeApp");
    QFile cache(home + "/.cache/SomeApp/blob");
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write(QByteArray(40000, 'x'));
    cache.close();

    seedProtectedFolder();
    AppRun app({}, {"VANTREL_SIM=" + grantingScenario()});
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    EXPECT_EQ(diskCleanupStatus().value("status").toString(), QStringLiteral("Ready"));
    EXPECT_TRUE(scanRecords().isEmpty());

    const Output link = runCommand({"run", "open_link", "url=vantrel://diskcleanup/open"});
    EXPECT_EQ(link.status, 0) << link.err.toStdString();
    ASSERT_TRUE(waitForRecords(1, 20000)) << app.allStderr().toStdString();
    const QJsonObject record = scanRecords()[0].toObject();
    EXPECT_GT(record.value("filesScanned").toInteger(), 0);
    EXPECT_GE(record.value("junk").toInteger(), 40000);
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}

TEST(DiskCleanupApp, ALargeScanNeverMakesStatusWait) {
    allowActions();
    // 200,000 files in 4,000 folders, where the scan measures them.
    const QString root = qEnvironmentVariable("HOME") + "/Music";
    for (int d = 0; d < 4000; ++d) {
        const QString folder = root + QStringLiteral("/p%1/d%2").arg(d / 100).arg(d);
        QDir().mkpath(folder);
        const QByteArray base = QFile::encodeName(folder);
        for (int f = 0; f < 50; ++f) {
            const QByteArray name = base + "/f" + QByteArray::number(f);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    AppRun app({}, {"VANTREL_SIM=" + grantingScenario()});
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    ASSERT_EQ(runCommand({"run", "open_link", "url=vantrel://diskcleanup/open"}).status, 0);
    // While the scan runs, the app answers at once.
    qint64 slowest = 0;
    int asked = 0;
    while (scanRecords().isEmpty() && asked < 60) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(runCommand({"status"}).status, 0);
        slowest = std::max(slowest, timer.elapsed());
        ++asked;
    }
    ASSERT_TRUE(waitForRecords(1, 60000));
    EXPECT_GE(scanRecords()[0].toObject().value("filesScanned").toInteger(), 200000);
    EXPECT_GT(asked, 0);
    EXPECT_LT(slowest, 1000) << "status waited " << slowest << " ms while " << asked << " were asked";
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}

} // namespace
} // namespace vantrel::e2e

namespace vantrel::e2e {
namespace {

TEST(DiskCleanupApp, ADamagedHistoryIsCopiedAsideAndQuitKeepsTheGoodEntries) {
    const QByteArray good1 =
        R"({"id":"0D1B2A3C-0000-4000-8000-000000000001","date":"2026-05-01T08:00:00Z","kind":"cleanup","bytes":5,"items":[],"state":"undone"})";
    const QByteArray bad =
        R"({"id":"0D1B2A3C-0000-4000-8000-000000000002","date":"2026-05-01T08:00:00Z","kind":"sweep","bytes":1,"items":[],"state":"inTrash"})";
    const QByteArray good2 =
        R"({"id":"0D1B2A3C-0000-4000-8000-000000000003","date":"2026-05-02T08:00:00Z","kind":"duplicateRemoval","bytes":7,"items":[],"state":"emptied","freedBytes":7})";
    const QByteArray damaged = "[" + good1 + ",\n" + bad + ",\n" + good2 + "]";
    const QString path = applicationSupport() + "/history.json";
    QDir().mkpath(applicationSupport());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    const QStringList copies = QDir(applicationSupport()).entryList({"history-unreadable-*.json"});
    ASSERT_EQ(copies.size(), 1);
    QFile copy(applicationSupport() + "/" + copies[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    app.terminate();
    ASSERT_TRUE(app.waitFinished());

    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    const QJsonArray entries = QJsonDocument::fromJson(after.readAll()).array();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toObject().value("id").toString(), QStringLiteral("0D1B2A3C-0000-4000-8000-000000000001"));
    EXPECT_EQ(entries[1].toObject().value("id").toString(), QStringLiteral("0D1B2A3C-0000-4000-8000-000000000003"));
}

} // namespace
} // namespace vantrel::e2e
