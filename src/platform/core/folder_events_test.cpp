#include "platform/core/folder_events.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Runs the event loop until `done` or a time-out; the events come from the kernel.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(FolderEvents, ReportsNewRewrittenAndRemovedEntries) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QTemporaryDir dir;
    const QString missing = dir.path() + "/later";
    FolderEvents events;
    QStringList seen;
    EXPECT_FALSE(events.start(missing, [&](const QStringList& names) { seen << names; }));
    EXPECT_FALSE(events.isRunning());

    QDir().mkpath(missing);
    write(missing + "/42.json", "{}");
    ASSERT_TRUE(events.start(missing, [&](const QStringList& names) { seen << names; }));
    EXPECT_TRUE(events.isRunning());

    write(missing + "/42.json", R"({"status":"busy"})"); // the content changes, the entry stays
    ASSERT_TRUE(waitFor([&] { return seen.contains("42.json"); }));
    seen.clear();
    write(missing + "/7.json", "{}");
    ASSERT_TRUE(waitFor([&] { return seen.contains("7.json"); }));
    seen.clear();
    QFile::remove(missing + "/7.json");
    ASSERT_TRUE(waitFor([&] { return seen.contains("7.json"); }));
}
