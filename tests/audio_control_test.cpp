// End-to-end: Audio Control in the running app on the simulated Mac, read and
// driven through the real `vantrel` command and links from outside.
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

struct Output {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Output run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VANTREL_CLIENT", "CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) env.remove(name);
    env.insert("VANTREL_SIM", "default");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(20000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
Output cli(const QStringList& args) { return run(commandPath(), args); }

void seedDefaults() {
    const QJsonObject access{{"allowsActions", true}, {"allowsDestructive", false}, {"sharesClipboard", false}};
    QVariantMap domain;
    domain.insert("agentAccess.settings", QJsonDocument(access).toJson(QJsonDocument::Compact));
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(plist::toBinary(domain));
}

QJsonObject storedSettings() {
    const auto domain = readPlist(defaultsFile());
    if (!domain) return {};
    return QJsonDocument::fromJson(domain->toMap().value("audioSwitcherSettings").toByteArray()).object();
}

QJsonObject audioRead() { return QJsonDocument::fromJson(cli({"run", "audio", "--json"}).out).object(); }

// The read answers once the store has its first snapshot.
QJsonObject waitForAudio() {
    QDeadlineTimer deadline(10000);
    QJsonObject read;
    while (!deadline.hasExpired()) {
        read = audioRead();
        if (!read.value("result").toObject().value("output").isNull() || !read.value("output").isUndefined()) return read;
        QThread::msleep(100);
    }
    return read;
}

QJsonValue resultOf(const QJsonObject& read) { return read.contains("result") ? read.value("result") : QJsonValue(read); }

} // namespace

TEST(AudioControlApp, ReadLinksAndSwitchingOff) {
    seedDefaults();
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();

    const QJsonObject read = resultOf(waitForAudio()).toObject();
    EXPECT_EQ(read.value("output").toString(), "MacBook Pro Speakers") << QJsonDocument(read).toJson().toStdString();
    EXPECT_TRUE(read.value("outputs").toArray().contains(QStringLiteral("AirPods Pro")));

    const Output volume = cli({"run", "open_link", "url=vantrel://audio/app?bundle=com.apple.Safari&volume=40&mute=1"});
    EXPECT_EQ(volume.status, 0) << volume.err.toStdString() << volume.out.toStdString();
    EXPECT_EQ(cli({"run", "open_link", "url=vantrel://audio/night?on=yes"}).status, 0);
    EXPECT_EQ(cli({"run", "open_link", "url=vantrel://audio/off"}).status, 0);
    EXPECT_EQ(resultOf(audioRead()).toObject(), (QJsonObject{{"error", "Audio Control is off."}}));

    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    const QJsonObject settings = storedSettings();
    EXPECT_FALSE(settings.value("isOn").toBool(true)) << QJsonDocument(settings).toJson().toStdString();
    const QJsonObject safari = settings.value("apps").toObject().value("com.apple.Safari").toObject();
    EXPECT_NEAR(safari.value("volume").toDouble(), 0.4, 1e-6) << QJsonDocument(settings).toJson().toStdString();
    EXPECT_TRUE(safari.value("isMuted").toBool());
    EXPECT_TRUE(settings.value("appOptions").toObject().value("nightMode").toBool());
}

TEST(AudioControlApp, AnOutsideLinkIsAskedAndRefusedChangesNothing) {
    seedDefaults();
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    waitForAudio();
    // The scripted alerts answer with the first button, "Don't Allow".
    const Output sent = run(appPath(), {"vantrel://audio/night?on=1"});
    EXPECT_EQ(sent.status, 0) << sent.err.toStdString();
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !app.allStderr().contains("Allow a link to change app sound?")) app.process().waitForReadyRead(100);
    EXPECT_TRUE(app.allStderr().contains("alert: Allow a link to change app sound?")) << app.allStderr().toStdString();
    app.terminate();
    ASSERT_TRUE(app.waitFinished());
    EXPECT_FALSE(storedSettings().value("appOptions").toObject().value("nightMode").toBool());
}
