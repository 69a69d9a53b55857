// End-to-end: Trackpad Gestures in the running app on a simulated Mac whose
// trackpad replays a touch script, seen through the effects it leaves.
#include "e2e_support.h"

#include "kit/testing/test_environment.h"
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

QStringList toolIDs() {
    QStringList ids;
    for (const auto& tool : QJsonDocument::fromJson(run({"status", "--json"})).object().value("tools").toArray())
        ids << tool.toObject().value("id").toString();
    return ids;
}

void seedSettings(const QByteArray& json) {
    QVariantMap domain;
    domain.insert("trackpadGesturesSettings", json);
    QDir().mkpath(QFileInfo(defaultsFile()).absolutePath());
    QFile file(defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(plist::toBinary(domain));
}

QString scenario(const QString& dir, const QJsonObject& mac) {
    const QString path = dir + "/mac.json";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(mac).toJson());
    return path;
}

QJsonObject trackpadMac() {
    QJsonArray script;
    // A finger lands on the right edge and slides up 32 mm, 1 mm a frame, then
    // lifts. The replay waits for the app to listen, so the time is only a start.
    for (int i = 0; i <= 32; ++i)
        script.append(QJsonObject{{"at", 1.0 + 0.01 * i}, {"device", 1},
                                  {"touches", QJsonArray{QJsonObject{{"id", 1}, {"state", i == 0 ? 3 : 4}, {"x", 0.97},
                                                                     {"y", 0.1 + i / 80.0}, {"size", 1}}}}});
    script.append(QJsonObject{{"at", 1.5}, {"device", 1}, {"touches", QJsonArray{}}});
    return QJsonObject{
        {"machine", QJsonObject{{"trackpads", QJsonArray{QJsonObject{{"id", 1}, {"builtIn", true}, {"widthMM", 130},
                                                                    {"heightMM", 80}, {"actuator", true}}}}}},
        {"permissions", QJsonObject{{"accessibility", "allowed"}}},
        {"effectsLog", true},
        {"touchScript", script},
    };
}

std::vector<QJsonObject> effects(const QString& root) {
    std::vector<QJsonObject> out;
    QFile file(root + "/effects.jsonl");
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) out.push_back(QJsonDocument::fromJson(line).object());
    return out;
}

} // namespace

TEST(TrackpadGesturesApp, WithoutATrackpadNeitherTrackpadToolIsListed) {
    const QString dir = vantrel::testing::makeTempDir("gestures-no-trackpad");
    seedSettings(R"({"isOn": true})");
    AppRun app({}, {"VANTREL_SIM=" + scenario(dir, QJsonObject{{"machine", QJsonObject{{"trackpads", QJsonArray{}}}}}),
                    "VANTREL_SIM_ROOT=" + dir + "/root"});
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    const QStringList ids = toolIDs();
    EXPECT_FALSE(ids.isEmpty());
    EXPECT_FALSE(ids.contains("gestures"));
    EXPECT_FALSE(ids.contains("middleClick"));
}

TEST(TrackpadGesturesApp, ARightEdgeSlideStepsTheVolumeWithTicksAndAHiddenCursor) {
    const QString dir = vantrel::testing::makeTempDir("gestures-slide");
    // A damaged field keeps its default; the good ones still count.
    seedSettings(R"({"isOn": true, "leftEdge": 5, "haptics": "strong", "rightEdge": "volume"})");
    AppRun app({}, {"VANTREL_SIM=" + scenario(dir, trackpadMac()), "VANTREL_SIM_ROOT=" + dir + "/root"});
    ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
    EXPECT_TRUE(toolIDs().contains("gestures"));
    std::vector<QJsonObject> lines;
    QDeadlineTimer deadline(40000);
    auto count = [&](const char* kind) {
        return std::count_if(lines.begin(), lines.end(), [&](const QJsonObject& o) { return o.value("kind") == kind; });
    };
    auto keyLines = [&] {
        std::vector<QJsonObject> out;
        for (const auto& o : lines)
            if (o.value("kind") == "posted" && o.value("type").toInt() == 14) out.push_back(o);
        return out;
    };
    // Keys, ticks and the cursor come from three threads: wait for all of them,
    // then for a quiet spell so a surplus would show too.
    while (!deadline.hasExpired()) {
        lines = effects(dir + "/root");
        if (count("cursor") >= 2 && count("haptic") >= 7 && keyLines().size() >= 14) break;
        QThread::msleep(100);
    }
    QThread::msleep(1000);
    lines = effects(dir + "/root");
    const std::vector<QJsonObject> keys = keyLines();
    ASSERT_EQ(keys.size(), 14u) << app.allStderr().toStdString();
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].value("data1").toInt(), i % 2 ? 0xb00 : 0xa00);
    EXPECT_EQ(count("haptic"), 7);
    // Strong haptics survived the damaged field beside them.
    for (const auto& o : lines) {
        if (o.value("kind") == "haptic") {
            EXPECT_EQ(o.value("actuation").toInt(), 6);
        }
    }
    std::vector<bool> cursor;
    for (const auto& o : lines)
        if (o.value("kind") == "cursor") cursor.push_back(o.value("hidden").toBool());
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
}
