// End-to-end: the running app's consent switches and its confirm-then-act
// flow, driven through the real `vantrel` command.
#include "e2e_support.h"

#include "platform/core/property_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::e2e;

namespace {

struct Output {
    int status = -1;
    QString out;
    QString err;
};

Output runCommand(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VANTREL_CLIENT", "CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) env.remove(name);
    p.setProcessEnvironment(env);
    p.start(commandPath(), args);
    p.waitForFinished(20000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Stores the agent switches where the app reads them at start-up.
void storeAgentAccess(bool actions, bool destructive, bool clipboard) {
    const QJsonObject settings{{"allowsActions", actions}, {"allowsDestructive", destructive}, {"sharesClipboard", clipboard}};
    QVariantMap domain;
    domain.insert("agentAccess.settings", QJsonDocument(settings).toJson(QJsonDocument::Compact));
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(plist::toBinary(domain));
}

QString refusal(const QString& switchTitle) {
    return "The user hasn't allowed this. They can turn on \u201c" + switchTitle +
           "\u201d in Vantrel \u203a AI Agents & Automation.\n";
}

} // namespace

TEST(AgentConsent, FreshInstallRefusesActionsAndDestructiveWithTheSwitchTitles) {
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();

    const Output link = runCommand({"run", "open_link", "url=vantrel://open/about"});
    EXPECT_EQ(link.status, 1);
    EXPECT_EQ(link.err.toStdString(), refusal("Let agents and scripts run actions").toStdString());

    const Output quit = runCommand({"run", "quit_app", "app=Safari", "--yes"});
    EXPECT_EQ(quit.status, 1);
    EXPECT_EQ(quit.err.toStdString(), refusal("Let agents do things that can't be undone").toStdString());

    // Reads need no switch.
    EXPECT_EQ(runCommand({"status"}).status, 0);

    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}

TEST(AgentConsent, DestructiveFlowPreviewsThenActsOnlyWhenConfirmed) {
    storeAgentAccess(false, true, false);
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();

    const QString preview = "Quit Safari. It may ask to save changes first; it's never forced.\n";

    // Without --yes: the preview and exit 2, and nothing happens.
    const Output unconfirmed = runCommand({"run", "quit_app", "app=Safari"});
    EXPECT_EQ(unconfirmed.status, 2) << unconfirmed.err.toStdString();
    EXPECT_EQ(unconfirmed.out.toStdString(), QString(preview + "Run it again with --yes to do it.\n").toStdString());
    const Output stillThere = runCommand({"run", "quit_app", "app=com.apple.Safari"});
    EXPECT_EQ(stillThere.status, 2);

    // With --yes: the preview, then the confirmed call acts.
    const Output confirmed = runCommand({"run", "quit_app", "app=Safari", "--yes", "--json"});
    EXPECT_EQ(confirmed.status, 0) << confirmed.err.toStdString();
    ASSERT_TRUE(confirmed.out.startsWith(preview)) << confirmed.out.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(confirmed.out.mid(preview.size()).toUtf8()).object();
    EXPECT_EQ(result.value("asked_to_quit").toString(), "Safari");
    EXPECT_TRUE(result.value("accepted").toBool());

    // The app is gone now, so there is nothing left to preview.
    const Output gone = runCommand({"run", "quit_app", "app=Safari", "--yes"});
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err.toStdString(), "No running app by that name or bundle ID.\n");

    // The actions switch is still off.
    const Output link = runCommand({"run", "open_link", "url=vantrel://open/about"});
    EXPECT_EQ(link.status, 1);
    EXPECT_EQ(link.err.toStdString(), refusal("Let agents and scripts run actions").toStdString());

    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_EQ(app.exitCode(), 0);
}
