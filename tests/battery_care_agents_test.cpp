// End-to-end: Battery Care in the real app keeps the simulated Mac awake
// while a real agent process works, and lets go when it ends.
#include "e2e_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrel::e2e;

namespace {

// The names of the assertions in the simulated Mac's shared state.
QStringList assertionNames() {
    QFile file(qEnvironmentVariable("XDG_DATA_HOME") + "/VantrelSimMac/shared-state.json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList names;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value("power").toObject().value("assertions").toArray();
    for (const auto& a : list) names << a.toObject().value("name").toString();
    return names;
}

template <class F>
bool eventually(F done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

TEST(BatteryCareApp, AWorkingAgentKeepsTheMacAwakeUntilItEnds) {
    QTemporaryDir dir;
    const QString codex = dir.path() + "/bin/codex";
    QDir().mkpath(dir.path() + "/bin");
    ASSERT_TRUE(QFile::copy("/usr/bin/yes", codex)); // busy on one core, named like the agent
    QFile::setPermissions(codex, QFile::permissions(codex) | QFileDevice::ExeOwner);
    QProcess agent;
    agent.setStandardOutputFile(QProcess::nullDevice());
    agent.start(codex, {});
    ASSERT_TRUE(agent.waitForStarted());

    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    // The first energy sample only starts the meter; the next one, 15 s on, sees the agent.
    EXPECT_TRUE(eventually([] { return assertionNames().contains("Vantrel: Codex at work"); }, 40000))
        << assertionNames().join(", ").toStdString();
    agent.kill();
    agent.waitForFinished();
    // Sampled every 3 s while an agent works.
    EXPECT_TRUE(eventually([] { return !assertionNames().contains("Vantrel: Codex at work"); }, 10000))
        << assertionNames().join(", ").toStdString();
    app.terminate();
    app.waitFinished();
}
