#include "platform/sim/sim_shared_state.h"

#include "kit/base/checked_file.h"
#include "kit/base/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantrel {

namespace {

// Holds an flock on the lock file for its lifetime.
class FileLock {
public:
    FileLock(const QString& path, bool exclusive) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Never through a link, and never waiting on a FIFO someone put there.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (m_fd < 0) return;
        int rc;
        do {
            rc = ::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock() {
        if (m_fd >= 0) ::close(m_fd); // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The state is small; a link, a FIFO, a device or a huge file there reads as
// no state at all, and the next change replaces it with a file.
constexpr qint64 kStateFileLimit = 4 * 1024 * 1024;

json::Json readState(const QString& path) {
    auto read = readOutsideFile(path, kStateFileLimit);
    if (!read) return json::Json::object();
    auto parsed = json::parse(read.value());
    return (parsed && parsed->is_object()) ? std::move(*parsed) : json::Json::object();
}

} // namespace

SimSharedState::SimSharedState(QString filePath) : m_path(std::move(filePath)), m_lockPath(m_path + ".lock") {}

bool SimSharedState::update(const std::function<void(nlohmann::json& state)>& change) {
    FileLock lock(m_lockPath, true);
    if (!lock.held()) return false;
    json::Json state = readState(m_path);
    const json::Json before = state;
    try {
        change(state);
    } catch (const std::exception& e) {
        qWarning("Shared state change failed: %s", e.what());
        return false;
    }
    if (state == before) return true;
    const QByteArray bytes = json::dump(state);
    QSaveFile file(m_path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

nlohmann::json SimSharedState::read() const {
    FileLock lock(m_lockPath, false);
    return readState(m_path);
}

} // namespace vantrel
