// End-to-end: Cursor Spotlight in the running app, seen and switched through
// the real `vantrel` command.
#include "e2e_support.h"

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

QJsonObject spotlightStatus() {
    for (const auto& tool : QJsonDocument::fromJson(run({"status", "--json"})).object().value("tools").toArray())
        if (tool.toObject().value("id").toString() == "cursorSpotlight") return tool.toObject();
    return {};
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

} // namespace

TEST(CursorSpotlightApp, ListedOffAsPartOfMouseAndCursorThenTurnedOnByLink) {
    allowActions();
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    QJsonObject status = spotlightStatus();
    EXPECT_EQ(status.value("part_of").toString(), QStringLiteral("mouseAndCursor"));
    EXPECT_EQ(status.value("on").toBool(true), false);
    EXPECT_EQ(status.value("status").toString(), QStringLiteral("Off"));

    run({"run", "open_link", "url=vantrel://spotlight/on"});
    status = spotlightStatus();
    EXPECT_EQ(status.value("on").toBool(), true) << app.allStderr().toStdString();
}
