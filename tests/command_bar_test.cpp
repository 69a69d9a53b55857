// End-to-end: the Command Bar's commands as the real `vantrel` command sees
// them through the running app, and the bar's settings on disk.
#include "e2e_support.h"

#include "platform/core/property_list.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::e2e;

namespace {

QByteArray run(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VANTREL_CLIENT", "CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) env.remove(name);
    p.setProcessEnvironment(env);
    p.start(commandPath(), args);
    p.waitForFinished(20000);
    return p.readAllStandardOutput();
}

void writeDefaults(const QVariantMap& extra) {
    const QJsonObject agents{{"allowsActions", true}, {"allowsDestructive", false}, {"sharesClipboard", false}};
    QVariantMap domain = extra;
    domain.insert("agentAccess.settings", QJsonDocument(agents).toJson(QJsonDocument::Compact));
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(plist::toBinary(domain));
}

QJsonObject storedBarSettings() {
    const auto domain = readPlist(defaultsFile());
    if (!domain) return {};
    const QVariant value = domain->toMap().value("commandBar.settings");
    const QByteArray bytes = value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    return QJsonDocument::fromJson(bytes).object();
}

QStringList actionIDs(const QByteArray& json) {
    QStringList out;
    for (const auto& a : QJsonDocument::fromJson(json).object().value("actions").toArray())
        out << a.toObject().value("id").toString();
    return out;
}

} // namespace

TEST(CommandBarApp, ActionsListTheBarAndRunTurnsItOffWithoutCountingAUse) {
    writeDefaults({});
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();

    const QStringList all = actionIDs(run({"actions", "--json"}));
    EXPECT_TRUE(all.contains("settings.commandBar")) << all.join(' ').toStdString();
    EXPECT_TRUE(all.contains("toggle.commandBar"));
    // A query filters by the catalogue's own score: "command bar" matches the bar's rows, not Keep Awake's.
    const QStringList filtered = actionIDs(run({"actions", "command", "bar", "--json"}));
    EXPECT_TRUE(filtered.contains("settings.commandBar")) << filtered.join(' ').toStdString();
    EXPECT_FALSE(filtered.contains("settings.keepAwake"));
    EXPECT_LT(filtered.size(), all.size());

    run({"run", "toggle.commandBar"});
    QDeadlineTimer deadline(10000);
    QJsonObject stored = storedBarSettings();
    while (!(stored.contains("isOn") && !stored.value("isOn").toBool()) && !deadline.hasExpired()) {
        QThread::msleep(20);
        stored = storedBarSettings();
    }
    EXPECT_FALSE(stored.value("isOn").toBool(true)) << app.allStderr().toStdString();
    const auto domain = readPlist(defaultsFile());
    ASSERT_TRUE(domain.has_value());
    EXPECT_FALSE(domain->toMap().contains("commandUsage"));
    app.terminate();
    app.waitFinished();
}

TEST(CommandBarApp, GarbageSettingsAndCountsStartWithTheDefaults) {
    writeDefaults({{"commandBar.settings", QByteArray("{\"isOn\": [oops")}, {"commandUsage", QString("not a dictionary")}});
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    const QStringList all = actionIDs(run({"actions", "--json"}));
    EXPECT_TRUE(all.contains("toggle.commandBar"));
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
}

// Other tools' commands reach the catalogue through the ports their joins give.
TEST(CommandBarApp, AudioControlAndBatteryCareListTheirCommands) {
    writeDefaults({});
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    const QStringList all = actionIDs(run({"actions", "--json"}));
    EXPECT_TRUE(all.contains("audio.muteAll")) << all.join(' ').toStdString();
    EXPECT_TRUE(all.contains("audio.muteApps"));
    EXPECT_TRUE(all.contains("battery.topUp"));
    const QStringList outputs = actionIDs(run({"actions", "output", "--json"}));
    EXPECT_TRUE(std::any_of(outputs.begin(), outputs.end(), [](const QString& id) { return id.startsWith("audio.output."); }))
        << outputs.join(' ').toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}
