// End-to-end: Auto Quit in the running app on a simulated Mac whose clock
// runs fast, and its links read back from the defaults on disk.
#include "e2e_support.h"

#include "platform/core/property_list.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::e2e;

namespace {

constexpr double kReferenceOffset = 978307200; // 2001-01-01 in Unix seconds
constexpr double kDistantFuture = 63113904000;
constexpr int kClockRate = 20; // 75 s of the simulated Mac in under 4 s

QByteArray run(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VANTREL_CLIENT", "CLAUDECODE", "CODEX_SANDBOX", "CODEX_HOME", "CURSOR_AGENT"}) env.remove(name);
    p.setProcessEnvironment(env);
    p.start(commandPath(), args);
    p.waitForFinished(20000);
    return p.readAllStandardOutput();
}

QJsonObject rule(const char* id, const char* bundleID, const char* name, const char* action) {
    return {{"id", id},
            {"app", QJsonObject{{"bundleID", bundleID}, {"name", name}}},
            {"action", action},
            {"idleMinutes", 1},
            {"isEnabled", true},
            {"unknownFallback", "skip"}};
}

// The defaults domain as the app finds it at start: Auto Quit on with two
// one-minute rules, unsaved changes protected, actions from agents allowed.
void writeDefaults(bool on) {
    const QJsonObject profile{{"id", "6F1C2A3B-0000-4000-8000-000000000001"},
                              {"name", "Default"},
                              {"rules", QJsonArray{rule("6F1C2A3B-0000-4000-8000-0000000000A1", "com.example.notes", "Notes", "hide"),
                                                   rule("6F1C2A3B-0000-4000-8000-0000000000A2", "com.example.editor", "Editor", "quit")}}};
    const QJsonObject work{{"id", "6F1C2A3B-0000-4000-8000-000000000002"}, {"name", "Work"}, {"rules", QJsonArray{}}};
    const QJsonObject settings{{"isOn", on},
                               {"profiles", QJsonArray{profile, work}},
                               {"activeProfileID", "6F1C2A3B-0000-4000-8000-000000000001"},
                               {"protections", QJsonObject{{"playingAudio", true}, {"usingMicrophone", true}, {"keepingAwake", true}, {"unsavedChanges", true}}}};
    const QJsonObject agents{{"allowsActions", true}, {"allowsDestructive", false}, {"sharesClipboard", false}};
    QVariantMap domain;
    domain.insert("autoQuitSettings", QJsonDocument(settings).toJson(QJsonDocument::Compact));
    domain.insert("agentAccess.settings", QJsonDocument(agents).toJson(QJsonDocument::Compact));
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(plist::toBinary(domain));
}

// Two apps in the background; the editor's window has unsaved changes.
QString writeScenario() {
    const QString path = qEnvironmentVariable("XDG_DATA_HOME") + "/auto-quit-mac.json";
    const QJsonObject notes{{"pid", 5101},
                            {"name", "Notes"},
                            {"bundleId", "com.example.notes"},
                            {"launchDate", 700000000},
                            {"windows", QJsonArray{QJsonObject{{"number", 301}, {"title", "Notes"}, {"frame", QJsonArray{100, 100, 600, 400}}}}}};
    const QJsonObject editor{{"pid", 5102},
                             {"name", "Editor"},
                             {"bundleId", "com.example.editor"},
                             {"launchDate", 700000100},
                             {"windows", QJsonArray{QJsonObject{{"number", 302}, {"title", "Draft"}, {"frame", QJsonArray{200, 200, 600, 400}}, {"edited", true}}}}};
    const QJsonObject scenario{{"clock", QJsonObject{{"rate", kClockRate}}},
                               {"apps", QJsonArray{notes, editor}},
                               {"permissions", QJsonObject{{"accessibility", "allowed"}}}};
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(QJsonDocument(scenario).toJson());
    return path;
}

QJsonArray activity() {
    QFile file(applicationSupport() + "/auto-quit-activity.json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

QJsonObject entry(const QJsonArray& log, const QString& kind) {
    for (const auto& e : log)
        if (e.toObject().value("kind").toString() == kind) return e.toObject();
    return {};
}

QJsonObject storedSettings() {
    const auto domain = readPlist(defaultsFile());
    if (!domain) return {};
    const QVariant value = domain->toMap().value("autoQuitSettings");
    const QByteArray bytes = value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    return QJsonDocument::fromJson(bytes).object();
}

// Waits for the app to save settings that pass `done` (it writes the domain in the background).
template <typename Done>
QJsonObject settingsWhen(Done done) {
    QDeadlineTimer deadline(10000);
    QJsonObject s = storedSettings();
    while (!done(s) && !deadline.hasExpired()) {
        QThread::msleep(20);
        s = storedSettings();
    }
    return s;
}

double referenceNow() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - kReferenceOffset; }

} // namespace

TEST(AutoQuitApp, HidesTheUnusedAppAndSkipsTheOneWithUnsavedChanges) {
    writeDefaults(true);
    const QString scenario = writeScenario();
    ASSERT_FALSE(scenario.isEmpty());
    const double startedAt = referenceNow();
    AppRun app({}, {"VANTREL_SIM=" + scenario});
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();

    // 75 s of the simulated Mac's time: both rules fall due after 60 s.
    QDeadlineTimer deadline(75 * 1000 / kClockRate + 10000);
    QJsonArray log = activity();
    while ((entry(log, "hidden").isEmpty() || entry(log, "skipped").isEmpty()) && !deadline.hasExpired()) {
        QThread::msleep(50);
        log = activity();
    }
    const QJsonObject hidden = entry(log, "hidden");
    const QJsonObject skipped = entry(log, "skipped");
    ASSERT_FALSE(hidden.isEmpty()) << QJsonDocument(log).toJson().toStdString() << app.allStderr().toStdString();
    ASSERT_FALSE(skipped.isEmpty()) << QJsonDocument(log).toJson().toStdString();

    EXPECT_EQ(hidden.value("bundleID").toString(), "com.example.notes");
    EXPECT_EQ(hidden.value("appName").toString(), "Notes");
    EXPECT_EQ(hidden.value("reason").toString(), "Unused for 1m.");
    EXPECT_EQ(hidden.value("pid").toInt(), 5101);
    EXPECT_EQ(hidden.value("launchDate").toDouble(), 700000000);
    EXPECT_EQ(skipped.value("bundleID").toString(), "com.example.editor");
    EXPECT_EQ(skipped.value("reason").toString(), "Has unsaved changes. It wasn't quit; Vantrel will check again in 1m.");
    EXPECT_EQ(skipped.value("launchDate").toDouble(), 700000100);

    const QRegularExpression upperUUID("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    for (const QJsonObject& e : {hidden, skipped}) {
        EXPECT_TRUE(upperUUID.match(e.value("id").toString()).hasMatch()) << e.value("id").toString().toStdString();
        // Seconds since 2001, on the fast clock: a minute or so past the start.
        const double date = e.value("date").toDouble();
        EXPECT_GT(date, startedAt + 55) << date - startedAt;
        EXPECT_LT(date, startedAt + 300) << date - startedAt;
    }
    // Only one line per reason in a countdown, and nothing was asked to quit.
    EXPECT_TRUE(entry(log, "quitRequested").isEmpty());
    EXPECT_TRUE(entry(log, "quit").isEmpty());
}

TEST(AutoQuitApp, LinksPauseResumeAndSwitchProfileInTheStoredSettings) {
    writeDefaults(true);
    AppRun app;
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    const auto openLink = [](const QString& link) { return run({"run", "open_link", "url=" + link}); };

    const double before = referenceNow();
    openLink("vantrel://autoquit/pause?minutes=30");
    QJsonObject s = settingsWhen([](const QJsonObject& s) { return s.contains("pausedUntil"); });
    ASSERT_TRUE(s.contains("pausedUntil")) << app.allStderr().toStdString();
    EXPECT_NEAR(s.value("pausedUntil").toDouble(), before + 30 * 60, 30);

    openLink("vantrel://autoquit/resume");
    s = settingsWhen([](const QJsonObject& s) { return !s.contains("pausedUntil"); });
    EXPECT_FALSE(s.contains("pausedUntil"));

    openLink("vantrel://autoquit/profile/work");
    s = settingsWhen([](const QJsonObject& s) { return s.value("activeProfileID").toString().endsWith("0002"); });
    EXPECT_EQ(s.value("activeProfileID").toString(), "6F1C2A3B-0000-4000-8000-000000000002");

    // Minutes that are no number pause until resumed.
    openLink("vantrel://autoquit/pause?minutes=abc");
    s = settingsWhen([](const QJsonObject& s) { return s.contains("pausedUntil"); });
    EXPECT_EQ(s.value("pausedUntil").toDouble(), kDistantFuture);
    openLink("vantrel://autoquit/resume");
    s = settingsWhen([](const QJsonObject& s) { return !s.contains("pausedUntil"); });
    ASSERT_FALSE(s.contains("pausedUntil"));

    // Minutes far past any date store the distant future, and the app still answers.
    openLink("vantrel://autoquit/pause?minutes=9223372036854775807");
    s = settingsWhen([](const QJsonObject& s) { return s.contains("pausedUntil"); });
    EXPECT_EQ(s.value("pausedUntil").toDouble(), kDistantFuture);
    const QJsonObject status = QJsonDocument::fromJson(run({"status", "--json"})).object();
    EXPECT_FALSE(status.value("tools").toArray().isEmpty()) << app.allStderr().toStdString();
    EXPECT_EQ(app.process().state(), QProcess::Running);
}
