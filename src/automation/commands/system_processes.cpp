#include "automation/commands/system_processes.h"

#include "platform/process/proc_folder.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantrel {

namespace {

class SpawnedChild final : public RunningChild {
public:
    explicit SpawnedChild(pid_t pid) : m_pid(pid) {}
    std::int64_t pid() const override { return m_pid; }
    bool isRunning() override {
        if (!m_running) return false;
        int status = 0;
        pid_t rc;
        do {
            rc = ::waitpid(m_pid, &status, WNOHANG);
        } while (rc < 0 && errno == EINTR);
        if (rc == 0) return true;
        m_running = false;
        if (rc == m_pid) {
            if (WIFEXITED(status)) m_status = WEXITSTATUS(status);
            else if (WIFSIGNALED(status)) m_status = 128 + WTERMSIG(status);
        }
        return false;
    }
    int exitStatus() const override { return m_status; }

private:
    pid_t m_pid;
    bool m_running = true;
    int m_status = 1;
};

} // namespace

std::vector<std::int64_t> ProcCommandProcessTable::allProcessIDs() const { return ProcFolder().processIds(); }

std::optional<std::int64_t> ProcCommandProcessTable::parentID(std::int64_t pid) const { return ProcFolder().parentPid(pid); }

QString ProcCommandProcessTable::name(std::int64_t pid) const { return ProcFolder().name(pid); }

bool ProcCommandProcessTable::exists(std::int64_t pid) const {
    // Zero and negative ids name process groups, not a process.
    if (pid <= 0 || pid > std::int64_t(INT32_MAX)) return false;
    // EPERM: the process is there, it belongs to someone else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

std::unique_ptr<RunningChild> spawnChild(const QStringList& argv, QString* error) {
    if (argv.isEmpty()) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(EINVAL));
        return nullptr;
    }
    std::vector<QByteArray> storage;
    storage.reserve(std::size_t(argv.size()));
    for (const QString& word : argv) storage.push_back(word.toLocal8Bit());
    std::vector<char*> pointers;
    for (QByteArray& word : storage) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ);
    if (rc != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(rc));
        return nullptr;
    }
    return std::make_unique<SpawnedChild>(pid);
}

} // namespace vantrel
