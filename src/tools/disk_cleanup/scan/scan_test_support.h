#pragma once

// Test helpers of the disk tools: a runner whose jobs run when the test
// says so, and small builders of real files with chosen sizes and dates.

#include "tools/disk_cleanup/scan/background.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantrel::testing {

class ManualRunner final : public BackgroundRunner {
public:
    void run(std::function<void()> job, WorkPriority) override { m_jobs.push_back(std::move(job)); }
    std::size_t pending() const { return m_jobs.size(); }
    // Runs the oldest job; false when there is none.
    bool runNext() {
        if (m_jobs.empty()) return false;
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        job();
        return true;
    }
    void runAll() {
        while (runNext()) {
        }
    }

private:
    std::deque<std::function<void()>> m_jobs;
};

// A file of `bytes` written bytes (so it has blocks), folders made as needed.
inline QString writeFile(const QString& path, qint64 bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(int(bytes), 'x'));
    f.close();
    return path;
}

// Sets both dates of the item itself (links not followed).
inline void setDates(const QString& path, const QDateTime& when) {
    timespec times[2];
    times[0].tv_sec = when.toSecsSinceEpoch();
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Allocated bytes of one file, as the walks count them.
inline qint64 allocated(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return qint64(st.st_blocks) * 512;
}

} // namespace vantrel::testing
