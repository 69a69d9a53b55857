#include "tools/keep_awake/engine/claude_transcripts.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

using namespace vantrel;
namespace T = vantrel::ClaudeTranscripts;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void setModified(const QString& path, const QDateTime& when) {
    utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
    ::utime(QFile::encodeName(path).constData(), &times);
}

} // namespace

TEST(ClaudeTranscripts, ReadsSessionFiles) {
    const QString uuid = "2F1B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D";
    struct Case {
        const char* name;
        QByteArray json;
        std::int32_t pid;
        std::optional<T::Status> status;
    };
    auto busy = [] {
        T::Status s;
        s.isBusy = true;
        return s;
    };
    auto waiting = [](const char* what) {
        T::Status s;
        s.waitingFor = QString::fromUtf8(what);
        return s;
    };
    T::Status full;
    full.since = QDateTime::fromMSecsSinceEpoch(250, Qt::UTC);
    full.name = "refactor";
    full.sessionID = uuid.toLower();
    full.entrypoint = "claude-vscode";
    const std::vector<Case> cases = {
        {"own pid", R"({"pid":42,"status":"busy"})", 42, busy()},
        {"another pid", R"({"pid":42,"status":"busy"})", 43, std::nullopt},
        {"no pid", R"({"status":"busy"})", 7, busy()},
        {"permission", R"({"status":"waiting","waitingFor":"tool permission"})", 1, waiting("tool permission")},
        {"waiting without what", R"({"status":"waiting"})", 1, waiting("input")},
        {"waiting for empty", R"({"status":"waiting","waitingFor":""})", 1, waiting("input")},
        {"idle ignores waitingFor", R"({"status":"idle","waitingFor":"input"})", 1, T::Status{}},
        {"all fields", QByteArray(R"({"status":"idle","statusUpdatedAt":250,"name":"refactor","entrypoint":"claude-vscode","sessionId":")") +
                           uuid.toLower().toUtf8() + "\"}",
         1, full},
        {"a session id that is no UUID", R"({"status":"idle","sessionId":"abc"})", 1, T::Status{}},
        {"no status", R"({"pid":1})", 1, std::nullopt},
        {"a number for status", R"({"status":3})", 1, std::nullopt},
        {"an array", R"(["busy"])", 1, std::nullopt},
        {"empty object", "{}", 1, std::nullopt},
        {"not JSON", "busy", 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(T::status(c.json, c.pid), c.status) << c.name;
}

TEST(ClaudeTranscripts, ProjectFolderNames) {
    EXPECT_EQ(T::projectFolderName("/Users/me/my_app.beta"), "-Users-me-my-app-beta");
    EXPECT_EQ(T::projectFolderName("/home/ä/x"), "-home-ä-x");
}

TEST(ClaudeTranscripts, ATranscriptIsDecidedByItsLastUserOrAssistantRecord) {
    const QString dir = vantrel::testing::makeTempDir("transcripts");
    const QByteArray assistantOpen = R"({"type":"assistant","message":{"stop_reason":"tool_use"}})";
    const QByteArray assistantEnd = R"({"type":"assistant","message":{"stop_reason":"end_turn"}})";
    const QByteArray assistantNull = R"({"type":"assistant","message":{"stop_reason":null}})";
    const QByteArray interrupted =
        R"({"type":"user","message":{"content":[{"type":"text","text":"[Request "},{"text":"interrupted by user]"}]}})";
    const QByteArray plainUser = R"({"type":"user","message":{"content":"[Request interrupted by user]"}})";
    const QByteArray other = R"({"type":"summary"})";
    struct Case {
        const char* name;
        QByteArray text;
        std::optional<bool> working;
    };
    const std::vector<Case> cases = {
        {"open stop reason, then other types", assistantOpen + "\n" + other + "\n" + other + "\n", true},
        {"end of turn", assistantEnd + "\n", false},
        {"null stop reason", assistantNull + "\n", true},
        {"interrupted", assistantOpen + "\n" + interrupted + "\n", false},
        {"a plain string content", plainUser + "\n", true},
        {"not JSON lines are skipped", assistantEnd + "\nnot json\n{broken\n\n", false},
        {"nothing that decides", other + "\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString path = dir + "/t.jsonl";
        write(path, c.text);
        EXPECT_EQ(T::isWorkingTranscript(path), c.working) << c.name;
    }
    EXPECT_EQ(T::isWorkingTranscript(dir + "/missing.jsonl"), std::nullopt);
}

TEST(ClaudeTranscripts, OnlyTheTailOfABigTranscriptIsRead) {
    const QString dir = vantrel::testing::makeTempDir("transcripts");
    const QString path = dir + "/big.jsonl";
    // A deciding record early in the file that the tail leaves out, then filler.
    QByteArray text = R"({"type":"assistant","message":{"stop_reason":"end_turn"}})" "\n";
    const QByteArray filler = R"({"type":"progress","data":")" + QByteArray(200, 'x') + "\"}\n";
    while (text.size() < 10 * 1024 * 1024) text += filler;
    write(path, text);
    EXPECT_EQ(T::isWorkingTranscript(path), std::nullopt);
}

TEST(ClaudeTranscripts, AFolderAsksItsRecentTranscripts) {
    const QString home = vantrel::testing::makeTempDir("claudehome");
    const QString project = home + "/.claude/projects/" + T::projectFolderName("/work/site");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    write(project + "/a.jsonl", R"({"type":"assistant","message":{"stop_reason":"end_turn"}})" "\n");
    write(project + "/b.jsonl", R"({"type":"assistant","message":{"stop_reason":"tool_use"}})" "\n");
    setModified(project + "/a.jsonl", now.addSecs(-10));
    setModified(project + "/b.jsonl", now.addSecs(-10));
    EXPECT_EQ(T::isWorking(home, "/work/site", now), true); // one true wins, in any order

    setModified(project + "/b.jsonl", now.addSecs(-600)); // 600 s is no longer recent
    EXPECT_EQ(T::isWorking(home, "/work/site", now), false);
    setModified(project + "/b.jsonl", now.addSecs(-599));
    EXPECT_EQ(T::isWorking(home, "/work/site", now), true);
    setModified(project + "/a.jsonl", now.addSecs(-700));
    setModified(project + "/b.jsonl", now.addSecs(-700));
    EXPECT_EQ(T::isWorking(home, "/work/site", now), std::nullopt);
    EXPECT_EQ(T::isWorking(home, "/elsewhere", now), std::nullopt);
}

TEST(ClaudeTranscripts, SessionFilesThatCantBeReadQuicklyAreRefused) {
    const QString home = vantrel::testing::makeTempDir("claudehome");
    QDir().mkpath(home + "/.claude/sessions");
    ASSERT_EQ(::mkfifo(QFile::encodeName(home + "/.claude/sessions/5.json").constData(), 0600), 0);
    EXPECT_EQ(T::readSessionFile(home, 5), std::nullopt); // a FIFO: refused without blocking
    write(home + "/.claude/sessions/6.json", R"({"status":"busy","x":")" + QByteArray(70000, 'y') + "\"}");
    EXPECT_EQ(T::readSessionFile(home, 6), std::nullopt); // too large
    write(home + "/.claude/sessions/7.json", R"({"status":"busy"})");
    EXPECT_TRUE(T::readSessionFile(home, 7));
}

TEST(ClaudeSessionsWatcher, OnlyJsonEntriesMatter) {
    EXPECT_FALSE(ClaudeSessionsWatcher::matters({"12.json.tmp"}));
    EXPECT_TRUE(ClaudeSessionsWatcher::matters({"12.json.tmp", "12.json"}));
    EXPECT_FALSE(ClaudeSessionsWatcher::matters({}));
}
