// End-to-end: App Shortcuts in the running app, read and paused through the
// real `vantrel` command.
#include "e2e_support.h"

#include "kit/testing/test_environment.h"
#include "platform/core/property_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

QJsonObject appShortcutsStatus() {
    for (const auto& tool : QJsonDocument::fromJson(run({"status", "--json"})).object().value("tools").toArray())
        if (tool.toObject().value("id").toString() == "appHotkeys") return tool.toObject();
    return {};
}

QJsonObject binding(const char* id, const char* name, int keyCode) {
    return {{"id", id},
            {"target", QJsonObject{{"bundleID", QString(QString("com.example.") + name)}, {"path", QString(QString("/Applications/") + name + ".app")}, {"name", name}}},
            {"shortcut", QJsonObject{{"keyCode", keyCode}, {"modifiers", 0x180000}, {"key", "K"}}}};
}

QByteArray seededSettings() {
    const QJsonArray bindings{binding("11111111-1111-1111-1111-111111111111", "Held", 40),
                              binding("22222222-2222-2222-2222-222222222222", "First", 41),
                              binding("33333333-3333-3333-3333-333333333333", "Second", 41)};
    return QJsonDocument(QJsonObject{{"isPaused", false}, {"bindings", bindings}}).toJson(QJsonDocument::Compact);
}

void seedDefaults() {
    const QJsonObject access{{"allowsActions", true}, {"allowsDestructive", false}, {"sharesClipboard", false}};
    QVariantMap domain;
    domain.insert("agentAccess.settings", QJsonDocument(access).toJson(QJsonDocument::Compact));
    domain.insert("appHotkeysSettings", seededSettings());
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(plist::toBinary(domain));
}

// Option-command on key 40 is held by another app on this simulated Mac.
QString scenario() {
    const QString path = vantrel::testing::makeTempDir("app-shortcuts-sim") + "/mac.json";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(R"({"input": {"heldHotKeys": [{"keyCode": 40, "modifiers": 1572864, "holder": "Other"}]}})");
    return path;
}

} // namespace

TEST(AppShortcutsApp, HeldAndDuplicateShortcutsAreIssuesAndAPauseByLinkKeepsTheBindings) {
    seedDefaults();
    AppRun app({}, {"VANTREL_SIM=" + scenario()});
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    QJsonObject status = appShortcutsStatus();
    EXPECT_EQ(status.value("on").toBool(false), true) << QJsonDocument(status).toJson().toStdString();
    EXPECT_EQ(status.value("needs_attention").toBool(), true);
    EXPECT_TRUE(status.value("issues").toArray().contains(QStringLiteral("2 shortcuts can't be used")))
        << QJsonDocument(status).toJson().toStdString();

    run({"run", "open_link", "url=vantrel://apps/off"});
    status = appShortcutsStatus();
    EXPECT_EQ(status.value("on").toBool(true), false) << app.allStderr().toStdString();

    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    const auto domain = readPlist(defaultsFile());
    ASSERT_TRUE(domain);
    const QByteArray stored = domain->toMap().value("appHotkeysSettings").toByteArray();
    const QJsonObject settings = QJsonDocument::fromJson(stored).object();
    EXPECT_TRUE(settings.value("isPaused").toBool());
    EXPECT_EQ(settings.value("bindings").toArray().size(), 3);
}
