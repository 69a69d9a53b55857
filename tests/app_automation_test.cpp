// End-to-end: the real app answering its own `vantrel` command.
#include "e2e_support.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace vantrel::e2e;

namespace {
struct Output {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Output runCommand(const QStringList& args) {
    QProcess p;
    p.start(commandPath(), args);
    p.waitForFinished(20000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
} // namespace

TEST(AppAutomation, StatusCatalogueAndConsentFromTheRunningApp) {
    // The folder Full Disk Access guards, there before the app reads the access.
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/VantrelSimMac/home/Library/Mail");
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();

    // Only built tools are listed (a tool not built yet is not), and the built-in entries are there.
    const Output status = runCommand({"status", "--json"});
    EXPECT_EQ(status.status, 0) << status.err.toStdString();
    const QJsonArray tools = QJsonDocument::fromJson(status.out).object().value("tools").toArray();
    EXPECT_FALSE(tools.isEmpty()) << status.out.toStdString();
    for (const auto& tool : tools) EXPECT_NE(tool.toObject().value("id").toString(), "widgetDock");
    // Disk Cleanup is listed, waiting for the access the default scenario withholds.
    bool diskCleanup = false;
    for (const auto& tool : tools) {
        if (tool.toObject().value("id").toString() != "diskCleanup") continue;
        diskCleanup = true;
        EXPECT_EQ(tool.toObject().value("status").toString(), QStringLiteral("Needs Full Disk Access"));
    }
    EXPECT_TRUE(diskCleanup) << status.out.toStdString();

    const Output actions = runCommand({"actions", "--json"});
    EXPECT_EQ(actions.status, 0);
    const QJsonObject catalogue = QJsonDocument::fromJson(actions.out).object();
    QStringList ids;
    for (const auto& entry : catalogue.value("tools").toArray()) ids << entry.toObject().value("id").toString();
    EXPECT_TRUE(ids.contains("status"));
    EXPECT_TRUE(ids.contains("open_link"));
    EXPECT_TRUE(ids.contains("quit_app"));
    EXPECT_FALSE(catalogue.value("allowed").toObject().value("destructive").toBool());

    // Destructive actions are off until the user allows them.
    const Output quit = runCommand({"run", "quit_app", "app=Safari"});
    EXPECT_EQ(quit.status, 1);
    EXPECT_EQ(QString::fromUtf8(quit.err),
              "The user hasn't allowed this. They can turn on \u201cLet agents do things that can't be undone\u201d in "
              "Vantrel \u203a AI Agents & Automation.\n");

    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_EQ(app.exitCode(), 0);
}

TEST(AppAutomation, TheDesktopLearnsTheLinkSchemeAtLaunch) {
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/vantrel.desktop";
    const QString mimeApps = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
    QDeadlineTimer deadline(10000);
    while (!(QFile::exists(entry) && QFile::exists(mimeApps)) && !deadline.hasExpired()) app.process().waitForFinished(20);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("\nMimeType=x-scheme-handler/vantrel;\n"));
    EXPECT_TRUE(text.contains("Exec=\"" + appPath() + "\" %u\n")) << text.toStdString();
    QFile list(mimeApps);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("x-scheme-handler/vantrel=vantrel.desktop"));
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
}
