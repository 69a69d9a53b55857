// End-to-end: Keep Awake in the real app, with a real agent process and the simulated Mac's power.
#include "e2e_support.h"

#include "platform/core/property_list.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrel::e2e;

namespace {

struct Output {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Output runVantrel(const QStringList& args) {
    QProcess p;
    p.start(commandPath(), args);
    p.waitForFinished(20000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path + ".tmp");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // Claude writes its session file by renaming a new one into place.
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(path + ".tmp", path));
}

// The session of this label in `vantrel run ai_sessions --json`, or an empty object.
QJsonObject session(const QString& label) {
    const Output run = runVantrel({"run", "ai_sessions", "--json"});
    const QJsonDocument doc = QJsonDocument::fromJson(run.out);
    QJsonArray list = doc.isArray() ? doc.array() : doc.object().value("result").toArray();
    for (const auto& entry : list)
        if (entry.toObject().value("label").toString() == label) return entry.toObject();
    return {};
}

// Keep Awake's assertions in the simulated Mac's shared state.
int ownAssertions() {
    QFile file(qEnvironmentVariable("XDG_DATA_HOME") + "/VantrelSimMac/shared-state.json");
    if (!file.open(QIODevice::ReadOnly)) return 0;
    int count = 0;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value("power").toObject().value("assertions").toArray();
    for (const auto& a : list)
        if (a.toObject().value("name").toString() == "Keep Awake in Vantrel") ++count;
    return count;
}

bool keepAwakeOn() {
    const Output status = runVantrel({"status", "--json"});
    for (const auto& tool : QJsonDocument::fromJson(status.out).object().value("tools").toArray())
        if (tool.toObject().value("id").toString() == "keepAwake") return tool.toObject().value("on").toBool();
    return false;
}

void allowActions() {
    const QJsonObject settings{{"allowsActions", true}, {"allowsDestructive", false}, {"sharesClipboard", false}};
    QVariantMap domain;
    domain.insert("agentAccess.settings", QJsonDocument(settings).toJson(QJsonDocument::Compact));
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(vantrel::plist::toBinary(domain));
}

template <class F>
bool eventually(F done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// How fast a rewrite reaches the app is bench_keep_awake's BM_SessionFileToStore;
// here only that it does, through the real app and command.
TEST(KeepAwakeApp, AClaudeProcessShowsUpAndItsSessionFileFollows) {
    QTemporaryDir dir;
    const QString claude = dir.path() + "/bin/claude";
    QDir().mkpath(dir.path() + "/bin");
    ASSERT_TRUE(QFile::copy("/bin/sleep", claude));
    QFile::setPermissions(claude, QFile::permissions(claude) | QFileDevice::ExeOwner);
    QDir().mkpath(dir.path() + "/site");
    QProcess agent;
    agent.setWorkingDirectory(dir.path() + "/site");
    agent.start(claude, {"300"});
    ASSERT_TRUE(agent.waitForStarted());
    const QString sessionFile = qEnvironmentVariable("HOME") + "/.claude/sessions/" + QString::number(agent.processId()) + ".json";
    write(sessionFile, R"({"status":"busy","name":"first"})");

    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    ASSERT_TRUE(eventually([] { return !session("Claude Code in site").isEmpty(); }))
        << runVantrel({"run", "ai_sessions", "--json"}).out.toStdString() << runVantrel({"run", "ai_sessions", "--json"}).err.toStdString();
    EXPECT_EQ(session("Claude Code in site").value("name").toString(), "first");
    EXPECT_EQ(session("Claude Code in site").value("state").toString(), "Working");

    write(sessionFile, R"({"status":"waiting","waitingFor":"permission","name":"second"})");
    ASSERT_TRUE(eventually([] { return session("Claude Code in site").value("name").toString() == "second"; }, 5000));
    EXPECT_EQ(session("Claude Code in site").value("state").toString(), "Asks for permission");

    agent.kill();
    agent.waitForFinished();
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}

TEST(KeepAwakeApp, LinksTakeAndDropTheAssertionsAndStatusFollows) {
    allowActions();
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    EXPECT_FALSE(keepAwakeOn());
    EXPECT_EQ(ownAssertions(), 0);

    const Output on = runVantrel({"run", "open_link", "url=vantrel://awake/on"});
    EXPECT_EQ(on.status, 0) << on.err.toStdString();
    EXPECT_TRUE(eventually([] { return ownAssertions() == 2; })) << app.allStderr().toStdString();
    EXPECT_TRUE(keepAwakeOn());

    const Output off = runVantrel({"run", "open_link", "url=vantrel://awake/off"});
    EXPECT_EQ(off.status, 0) << off.err.toStdString();
    EXPECT_TRUE(eventually([] { return ownAssertions() == 0; }));
    EXPECT_FALSE(keepAwakeOn());

    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_EQ(app.exitCode(), 0);
}
