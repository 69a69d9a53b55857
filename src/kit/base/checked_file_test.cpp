#include "kit/base/checked_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vantrel;

namespace {

QByteArray path(const QString& p) { return QFile::encodeName(p); }

void write(const QString& p, const QByteArray& bytes) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ReadOutsideFile, RegularFilesAreReadWhole) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.json");
    write(file, "{\"a\":1}");
    auto read = readOutsideFile(file, 100);
    ASSERT_TRUE(read.ok()) << qPrintable(read.error().reason);
    EXPECT_EQ(read.value(), QByteArray("{\"a\":1}"));

    write(dir.filePath("empty"), {});
    auto empty = readOutsideFile(dir.filePath("empty"), 0);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().isEmpty());
}

// Each kind of thing someone could put in place, read with and without
// following links: the reader answers at once, with the right reason.
TEST(ReadOutsideFile, EverythingButARegularFileIsRefusedAtOnce) {
    QTemporaryDir dir;
    const QString regular = dir.filePath("regular");
    write(regular, QByteArray(64, 'x'));
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(path(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString socketPath = dir.filePath("sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path(socketPath).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    auto link = [&](const QString& name, const QString& target) {
        const QString p = dir.filePath(name);
        EXPECT_EQ(::symlink(path(target).constData(), path(p).constData()), 0);
        return p;
    };

    struct Case {
        QString path;
        FollowLinks follow;
        qint64 limit;
        std::optional<OutsideFileProblem> problem; // none: read
    };
    const Case cases[] = {
        {regular, FollowLinks::no, 64, std::nullopt},
        {regular, FollowLinks::no, 63, OutsideFileProblem::tooLarge},
        {dir.filePath("absent"), FollowLinks::no, 64, OutsideFileProblem::missing},
        {dir.filePath("absent/below"), FollowLinks::yes, 64, OutsideFileProblem::missing},
        {fifo, FollowLinks::no, 64, OutsideFileProblem::notRegular},
        {fifo, FollowLinks::yes, 64, OutsideFileProblem::notRegular},
        {folder, FollowLinks::no, 64, OutsideFileProblem::isFolder},
        {folder, FollowLinks::yes, 64, OutsideFileProblem::isFolder},
        {socketPath, FollowLinks::no, 64, OutsideFileProblem::notRegular},
        {"/dev/zero", FollowLinks::yes, 1 << 20, OutsideFileProblem::notRegular},
        {link("to-zero", "/dev/zero"), FollowLinks::yes, 1 << 20, OutsideFileProblem::notRegular},
        {link("to-zero-2", "/dev/zero"), FollowLinks::no, 1 << 20, OutsideFileProblem::notRegular},
        {link("to-fifo", fifo), FollowLinks::yes, 64, OutsideFileProblem::notRegular},
        {link("to-folder", folder), FollowLinks::yes, 64, OutsideFileProblem::isFolder},
        {link("to-regular", regular), FollowLinks::yes, 64, std::nullopt},
        {link("to-regular-2", regular), FollowLinks::no, 64, OutsideFileProblem::notRegular},
        {link("dangling", dir.filePath("nowhere")), FollowLinks::yes, 64, OutsideFileProblem::missing},
    };
    for (const Case& c : cases) {
        auto read = readOutsideFile(c.path, c.limit, c.follow);
        if (!c.problem) {
            EXPECT_TRUE(read.ok()) << qPrintable(c.path);
            continue;
        }
        ASSERT_FALSE(read.ok()) << qPrintable(c.path);
        EXPECT_EQ(read.error().problem, *c.problem) << qPrintable(c.path) << ": " << qPrintable(read.error().reason);
        EXPECT_FALSE(read.error().reason.isEmpty());
    }
    ::close(listener);
}

TEST(ReadOutsideFile, AFolderSaysSo) {
    QTemporaryDir dir;
    auto read = readOutsideFile(dir.path(), 64);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().reason, QStringLiteral("it is a folder, not a file"));
}

TEST(ReadOutsideFile, AFileWithoutReadPermissionIsUnreadable) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    QTemporaryDir dir;
    const QString file = dir.filePath("secret");
    write(file, "x");
    ASSERT_EQ(::chmod(path(file).constData(), 0), 0);
    auto read = readOutsideFile(file, 64);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().problem, OutsideFileProblem::unreadable);
}

TEST(CheckedFile, ReadsOnlyTheTailOfALargeFileAndRefusesAFifo) {
    const QString dir = QDir::tempPath() + "/checked-tail-" + QString::number(::getpid());
    QDir().mkpath(dir);
    const QString path = dir + "/big";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(1) << 30)); // sparse
        file.seek((qint64(1) << 30) - 4);
        file.write("tail");
    }
    auto tail = readOutsideFileTail(path, 8);
    ASSERT_TRUE(tail.ok());
    EXPECT_EQ(tail.value(), QByteArray("\0\0\0\0tail", 8));
    QFile::remove(path);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("short");
    }
    EXPECT_EQ(readOutsideFileTail(path, 100).value(), QByteArray("short"));

    const QString fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto refused = readOutsideFileTail(fifo, 8);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().problem, OutsideFileProblem::notRegular);
    QDir(dir).removeRecursively();
}
