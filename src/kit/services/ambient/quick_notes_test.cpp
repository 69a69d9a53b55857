#include "kit/services/ambient/quick_notes.h"

#include "kit/base/json.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct QuickNotesTest : ::testing::Test {
    VirtualMainLoop loop;
    QString folder = vantrel::testing::makeTempDir(QStringLiteral("notes"));
    QString path = QuickNotes::defaultPath(folder);
    std::vector<std::function<void()>> jobs;

    // A store whose file read waits until the test runs it.
    std::unique_ptr<QuickNotes> makeHeld() {
        return std::make_unique<QuickNotes>(loop, path, [this](std::function<void()> job) { jobs.push_back(std::move(job)); });
    }
    void finishLoading() {
        for (auto& job : jobs) job();
        jobs.clear();
        loop.runPending();
    }
    std::unique_ptr<QuickNotes> makeLoaded() {
        auto notes = makeHeld();
        finishLoading();
        return notes;
    }
    std::vector<QString> texts(const QuickNotes& notes) {
        std::vector<QString> out;
        for (const auto& n : notes.items()) out.push_back(n.text);
        return out;
    }
    std::vector<QString> textsOnDisk(QuickNotes& notes) {
        notes.waitForWrites();
        std::vector<QString> out;
        if (auto parsed = json::parse(readAll(path)))
            for (const auto& n : json::lenientList<QuickNote>(*parsed)) out.push_back(n.text);
        return out;
    }
};

} // namespace

TEST(QuickNote, TypedTextBecomesANote) {
    struct Case {
        const char* typed;
        std::optional<const char*> text;
        std::optional<bool> isDone;
    };
    const Case cases[] = {
        {"  - buy milk  ", "buy milk", false},
        {"[ ] call Sam", "call Sam", false},
        {"[] call Sam", "call Sam", false},
        {"[x] done thing", "[x] done thing", std::nullopt},
        {"-dash", "-dash", std::nullopt},
        {"- ", "-", std::nullopt},
        {"-  \t spaced \t", "spaced", false},
        {"plain note\n", "plain note", std::nullopt},
        {"line one\nline two", "line one\nline two", std::nullopt},
        {"  \n \n ", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"[ ]  ", "[ ]", std::nullopt},
    };
    const QDateTime date = QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto note = QuickNote::make(QString::fromUtf8(c.typed), date);
        ASSERT_EQ(note.has_value(), c.text.has_value());
        if (!note) continue;
        EXPECT_EQ(note->text, QString::fromUtf8(*c.text));
        EXPECT_EQ(note->isDone, c.isDone);
        EXPECT_EQ(note->date, date);
        EXPECT_FALSE(note->id.isNull());
    }
}

TEST_F(QuickNotesTest, FileFormIsACompactArrayNewestFirst) {
    auto notes = makeLoaded();
    EXPECT_TRUE(notes->isLoaded());
    ASSERT_TRUE(notes->add(QStringLiteral("plain")));
    loop.advance(1.5);
    ASSERT_TRUE(notes->add(QStringLiteral("- todo")));
    EXPECT_FALSE(notes->add(QStringLiteral("   ")));
    notes->waitForWrites();
    const QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.contains('\n'));
    auto parsed = json::parse(bytes);
    ASSERT_TRUE(parsed && parsed->is_array() && parsed->size() == 2);
    const auto& todo = (*parsed)[0];
    const auto& plain = (*parsed)[1];
    EXPECT_EQ(todo["text"], "todo");
    EXPECT_EQ(todo["isDone"], false);
    EXPECT_FALSE(plain.contains("isDone"));
    EXPECT_EQ(plain["id"].get<std::string>(),
              notes->items()[1].id.toString(QUuid::WithoutBraces).toUpper().toStdString());
    EXPECT_DOUBLE_EQ(plain["date"].get<double>(), toReferenceSeconds(loop.clock().now()) - 1.5);

    // A new store reads back exactly what was written.
    QuickNotes again(loop, path, [](std::function<void()> job) { job(); });
    loop.runPending();
    EXPECT_EQ(again.items(), notes->items());
}

TEST_F(QuickNotesTest, NotesAddedWhileLoadingComeFirstAndAreSavedAtOnce) {
    {
        auto first = makeLoaded();
        first->add(QStringLiteral("old one"));
        first->add(QStringLiteral("old two"));
        first->waitForWrites();
    }
    auto notes = makeHeld();
    EXPECT_FALSE(notes->isLoaded());
    notes->add(QStringLiteral("new"));
    notes->waitForWrites();
    EXPECT_EQ(textsOnDisk(*notes), (std::vector<QString>{"old two", "old one"})) << "nothing saved before loading";
    finishLoading();
    EXPECT_TRUE(notes->isLoaded());
    EXPECT_EQ(texts(*notes), (std::vector<QString>{"new", "old two", "old one"}));
    EXPECT_EQ(textsOnDisk(*notes), texts(*notes));
}

TEST_F(QuickNotesTest, AdditionsKeepAtMostFiveHundred) {
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 600; ++i) {
        QuickNote n{QUuid::createUuid(), QString::number(i), std::nullopt, loop.clock().now()};
        many.push_back(n);
    }
    writeAll(path, json::dump(many));
    auto notes = makeLoaded();
    EXPECT_EQ(notes->items().size(), 600u);
    notes->add(QStringLiteral("newest"));
    ASSERT_EQ(notes->items().size(), 500u);
    EXPECT_EQ(notes->items().front().text, QStringLiteral("newest"));
    EXPECT_EQ(notes->items().back().text, QStringLiteral("498"));
    notes->add(QStringLiteral("one more"));
    EXPECT_EQ(notes->items().back().text, QStringLiteral("497"));
}

TEST_F(QuickNotesTest, EditingOperations) {
    auto notes = makeLoaded();
    notes->add(QStringLiteral("c"));
    notes->add(QStringLiteral("- b"));
    notes->add(QStringLiteral("a"));
    const QUuid a = notes->items()[0].id;
    const QUuid b = notes->items()[1].id;
    const QUuid c = notes->items()[2].id;
    int changes = 0;
    QObject::connect(notes.get(), &QuickNotes::changed, [&] { ++changes; });

    // Moves past either end change nothing.
    notes->move(a, -1);
    notes->move(c, +1);
    notes->edit(a, QStringLiteral("  a "));
    notes->remove(QUuid::createUuid());
    notes->clearDone();
    EXPECT_EQ(changes, 0);

    notes->move(a, +1);
    EXPECT_EQ(texts(*notes), (std::vector<QString>{"b", "a", "c"}));
    notes->toggle(a); // plain -> open
    EXPECT_EQ(notes->items()[1].isDone, false);
    EXPECT_EQ(notes->openCount(), 2);
    notes->toggle(a); // open -> done
    EXPECT_EQ(notes->items()[1].isDone, true);
    EXPECT_EQ(notes->openCount(), 1);
    notes->edit(b, QStringLiteral(" - keeps the dash "));
    EXPECT_EQ(notes->items()[0].text, QStringLiteral("- keeps the dash"));
    EXPECT_EQ(notes->items()[0].isDone, false);
    notes->clearDone();
    EXPECT_EQ(texts(*notes), (std::vector<QString>{"- keeps the dash", "c"}));
    notes->edit(c, QStringLiteral(" \n "));
    EXPECT_EQ(texts(*notes), (std::vector<QString>{"- keeps the dash"}));
    EXPECT_EQ(textsOnDisk(*notes), texts(*notes));
}

TEST_F(QuickNotesTest, OpenCountIgnoresPlainAndDoneNotes) {
    auto notes = makeLoaded();
    for (const char* t : {"- one", "- two", "- three", "p1", "p2", "p3"}) notes->add(QString::fromUtf8(t));
    notes->toggle(notes->items()[3].id); // "- three" -> done
    EXPECT_EQ(notes->openCount(), 2);
}

TEST_F(QuickNotesTest, ABadEntryDropsOnlyThatEntryAndTheFileIsKeptAside) {
    writeAll(path, R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","text":"kept","date":10.5},
                      {"id":"7F9619FF-8B86-D011-B42D-00C04FC964FF","text":"no date"},
                      {"id":"not a uuid","text":"bad id","date":1},
                      {"id":"8F9619FF-8B86-D011-B42D-00C04FC964FF","text":"done","isDone":true,"date":11}])");
    auto notes = makeLoaded();
    EXPECT_EQ(texts(*notes), (std::vector<QString>{"kept", "done"}));
    EXPECT_EQ(notes->items()[1].isDone, true);
    const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("notes (unreadable *).json")});
    ASSERT_EQ(aside.size(), 1);
}

TEST_F(QuickNotesTest, AnUnreadableFileStartsEmptyAndIsSetAside) {
    for (const QByteArray& bytes : {QByteArray("{not json"), QByteArray(R"({"id":"x"})"), QByteArray()}) {
        SCOPED_TRACE(bytes.toStdString());
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
        writeAll(path, bytes);
        auto notes = makeLoaded();
        EXPECT_TRUE(notes->isLoaded());
        EXPECT_TRUE(notes->items().empty());
        EXPECT_FALSE(QFile::exists(path));
        const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(QFileInfo(path).dir().filePath(aside[0])), bytes);
    }
    // A missing file is simply empty.
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    auto notes = makeLoaded();
    EXPECT_TRUE(notes->isLoaded());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
}

TEST_F(QuickNotesTest, ALoadFinishingAfterTheStoreIsGoneDoesNothing) {
    auto notes = makeHeld();
    notes.reset();
    finishLoading();
    EXPECT_FALSE(QFile::exists(path));
}

// At quit the loop goes soon after the store: a read that had not begun by
// then must never run, or it would post to a loop that is gone.
TEST(QuickNotesShutdown, AReadNotYetBegunNeverRunsOnceTheStoreIsGone) {
    const QString path = QuickNotes::defaultPath(vantrel::testing::makeTempDir(QStringLiteral("notes-quit")));
    writeAll(path, "{not json");
    auto loop = std::make_unique<VirtualMainLoop>();
    std::vector<std::function<void()>> jobs;
    auto notes = std::make_unique<QuickNotes>(*loop, path, [&](std::function<void()> job) { jobs.push_back(std::move(job)); });
    notes.reset();
    loop.reset();
    for (auto& job : jobs) job();
    EXPECT_EQ(readAll(path), QByteArray("{not json")) << "the file was read (and set aside) after the store was gone";
}
