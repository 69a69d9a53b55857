#include "platform/process/process_runner.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vantrel {

namespace {

constexpr const char* kFixedPath = "/usr/local/bin:/usr/bin:/bin";

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Keeps C strings alive for argv/envp.
struct CStrings {
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
    explicit CStrings(const QStringList& list) {
        storage.reserve(list.size());
        for (const QString& s : list) storage.push_back(s.toLocal8Bit());
        for (QByteArray& b : storage) pointers.push_back(b.data());
        pointers.push_back(nullptr);
    }
};

int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Spawns `program` in a new process group and runs it to the end, the
// deadline or a cancel (a readable `cancelFd`).
ProcessResult execute(const QString& program, const ProcessRequest& request, int cancelFd) {
    ProcessResult result;
    int inPair[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // A socket for input so that writing to a child that has quit gives EPIPE, not SIGPIPE.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inPair) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
        ::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.failedToStart = true;
        result.errorText = QString::fromLocal8Bit(std::strerror(errno));
        for (int* fd : {&inPair[0], &inPair[1], &outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]}) closeFd(*fd);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    const QByteArray workDir = QFile::encodeName(request.workingDirectory);
    if (!workDir.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.constData());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    CStrings argv(QStringList{program} + request.arguments);
    CStrings envp(request.environment.value_or(ProcessRunner::baseEnvironment()));
    const QByteArray path = QFile::encodeName(program);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, &attr, argv.pointers.data(), envp.pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    closeFd(inPair[1]);
    closeFd(outPipe[1]);
    closeFd(errPipe[1]);
    int in = inPair[0], out = outPipe[0], err = errPipe[0];
    if (rc != 0) {
        result.failedToStart = true;
        result.errorText = QString::fromLocal8Bit(std::strerror(rc));
        closeFd(in);
        closeFd(out);
        closeFd(err);
        return result;
    }
    result.processId = pid;
    setNonBlocking(in);
    setNonBlocking(out);
    setNonBlocking(err);
    ::shutdown(in, SHUT_RD);

    qsizetype written = 0;
    if (request.standardInput.isEmpty()) closeFd(in);

    // Readable when the child ends; without it (old kernels) the loop polls briefly.
    int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));

    const SystemClock clock;
    const double deadline = request.timeout > 0 ? clock.uptime() + request.timeout : std::numeric_limits<double>::infinity();
    bool exited = false;
    int waitStatus = 0;
    bool kill = false;

    auto drain = [&](int& fd, QByteArray& into) {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) closeFd(fd);
            if (n < 0 && errno == EINTR) continue;
            return;
        }
    };

    while (out >= 0 || err >= 0 || !exited) {
        if (!exited && ::waitpid(pid, &waitStatus, WNOHANG) == pid) {
            exited = true;
            closeFd(pidFd);
            closeFd(in);
            continue;
        }
        const double remaining = deadline - clock.uptime();
        if (remaining <= 0) {
            result.timedOut = !exited;
            kill = true;
            break;
        }
        pollfd fds[5];
        nfds_t n = 0;
        const int outIndex = out >= 0 ? int(n) : -1;
        if (out >= 0) fds[n++] = {out, POLLIN, 0};
        const int errIndex = err >= 0 ? int(n) : -1;
        if (err >= 0) fds[n++] = {err, POLLIN, 0};
        const int inIndex = in >= 0 ? int(n) : -1;
        if (in >= 0) fds[n++] = {in, POLLOUT, 0};
        const int cancelIndex = cancelFd >= 0 ? int(n) : -1;
        if (cancelFd >= 0) fds[n++] = {cancelFd, POLLIN, 0};
        if (pidFd >= 0 && !exited) fds[n++] = {pidFd, POLLIN, 0};
        int waitMs = remaining > 1e6 ? -1 : int(remaining * 1000) + 1;
        if (!exited && pidFd < 0 && (waitMs < 0 || waitMs > 20)) waitMs = 20;
        const int ready = ::poll(fds, n, waitMs);
        if (ready < 0 && errno != EINTR) {
            kill = true;
            break;
        }
        if (ready <= 0) continue;
        if (cancelIndex >= 0 && fds[cancelIndex].revents) {
            result.cancelled = true;
            kill = true;
            break;
        }
        if (outIndex >= 0 && fds[outIndex].revents) drain(out, result.standardOutput);
        if (errIndex >= 0 && fds[errIndex].revents) drain(err, result.standardError);
        if (inIndex >= 0 && fds[inIndex].revents) {
            if (fds[inIndex].revents & (POLLERR | POLLHUP)) {
                closeFd(in);
            } else {
                const ssize_t w = ::send(in, request.standardInput.constData() + written,
                                         size_t(request.standardInput.size() - written), MSG_NOSIGNAL);
                if (w > 0) written += w;
                if ((w < 0 && errno != EAGAIN && errno != EINTR) || written >= request.standardInput.size()) closeFd(in);
            }
        }
    }

    if (kill) {
        // The child leads its own group: one signal ends it and everything it started.
        // Once reaped, only signal the group while its pipes show members remain.
        if (!exited || out >= 0 || err >= 0) ::kill(-pid, SIGKILL);
        if (!exited) {
            while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
            }
            exited = true;
        }
    }
    closeFd(in);
    closeFd(out);
    closeFd(err);
    closeFd(pidFd);
    result.exitStatus = statusOf(waitStatus);
    return result;
}

} // namespace

struct ProcessRunner::Job {
    std::thread thread;
    int cancelFd = -1;
    std::mutex joining; // the delivery and waitForAll() may both try
    ~Job() { closeFd(cancelFd); }

    void join() {
        std::lock_guard lock(joining);
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
    }
};

ProcessRunner::ProcessRunner(MainLoop* loop) : m_loop(loop), m_alive(std::make_shared<bool>(true)) {}

ProcessRunner::~ProcessRunner() {
    m_alive.reset();
    std::map<ProcessHandle, std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(m_mutex);
        jobs.swap(m_jobs);
    }
    for (auto& [id, job] : jobs) {
        const uint64_t one = 1;
        if (job->cancelFd >= 0) (void)::write(job->cancelFd, &one, sizeof one);
    }
    for (auto& [id, job] : jobs) job->join();
}

QStringList ProcessRunner::baseEnvironment() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) home = QDir::homePath();
    return {QStringLiteral("PATH=") + QString::fromLatin1(kFixedPath), QStringLiteral("HOME=") + home,
            QStringLiteral("LANG=C.UTF-8")};
}

void ProcessRunner::mapProgram(const QString& path, const QString& realProgram) {
    std::lock_guard lock(m_mutex);
    m_table.insert(path, Entry(realProgram));
}

void ProcessRunner::setStandIn(const QString& path, ProcessStandIn standIn) {
    std::lock_guard lock(m_mutex);
    m_table.insert(path, Entry(std::move(standIn)));
}

void ProcessRunner::removeMapping(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_table.remove(path);
}

std::optional<ProcessRunner::Entry> ProcessRunner::lookup(const QString& program) const {
    {
        std::lock_guard lock(m_mutex);
        auto it = m_table.constFind(program);
        if (it != m_table.cend()) return *it;
    }
    auto runnable = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    if (QDir::isAbsolutePath(program)) {
        if (runnable(program)) return Entry(program);
        return std::nullopt;
    }
    // A bare name is looked up in the fixed PATH only, never in ours.
    if (program.isEmpty() || program.contains('/')) return std::nullopt;
    for (const QString& dir : QString::fromLatin1(kFixedPath).split(':')) {
        const QString candidate = dir + '/' + program;
        if (runnable(candidate)) return Entry(candidate);
    }
    return std::nullopt;
}

namespace {
ProcessResult notFound(const QString& program) {
    ProcessResult r;
    r.failedToStart = true;
    r.errorText = QStringLiteral("No such program: %1").arg(program);
    return r;
}
} // namespace

ProcessResult ProcessRunner::run(const ProcessRequest& request) {
    const auto entry = lookup(request.program);
    if (!entry) return notFound(request.program);
    if (const auto* standIn = std::get_if<ProcessStandIn>(&*entry)) {
        return (*standIn)(request.arguments, request.environment.value_or(baseEnvironment()), request.standardInput);
    }
    return execute(std::get<QString>(*entry), request, -1);
}

ProcessHandle ProcessRunner::start(const ProcessRequest& request, std::function<void(const ProcessResult&)> onFinished) {
    if (!m_loop) return 0; // nowhere to deliver the result
    auto job = std::make_shared<Job>();
    ProcessHandle id;
    {
        std::lock_guard lock(m_mutex);
        id = m_next++;
    }
    std::weak_ptr<bool> alive = m_alive;
    auto deliver = [this, alive, id, onFinished = std::move(onFinished)](const ProcessResult& result) {
        if (alive.expired()) return;
        std::shared_ptr<Job> done;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_jobs.find(id);
            if (it != m_jobs.end()) {
                done = it->second;
                m_jobs.erase(it);
            }
        }
        if (done) done->join();
        if (onFinished) onFinished(result);
    };

    const auto entry = lookup(request.program);
    if (!entry || std::holds_alternative<ProcessStandIn>(*entry)) {
        std::optional<ProcessStandIn> standIn;
        if (entry) standIn = std::get<ProcessStandIn>(*entry);
        m_loop->post([request, standIn, deliver] {
            deliver(standIn ? (*standIn)(request.arguments, request.environment.value_or(baseEnvironment()),
                                         request.standardInput)
                            : notFound(request.program));
        });
        return id;
    }

    job->cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    MainLoop* loop = m_loop;
    // The job is published with its thread already set: the delivery and
    // waitForAll() read it under the same lock.
    std::lock_guard lock(m_mutex);
    job->thread = std::thread([program = std::get<QString>(*entry), request, cancelFd = job->cancelFd, loop, deliver] {
        ProcessResult result = execute(program, request, cancelFd);
        loop->post([deliver, result = std::move(result)] { deliver(result); });
    });
    m_jobs.emplace(id, job);
    return id;
}

void ProcessRunner::cancel(ProcessHandle handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_jobs.find(handle);
    if (it == m_jobs.end() || it->second->cancelFd < 0) return;
    const uint64_t one = 1;
    (void)::write(it->second->cancelFd, &one, sizeof one);
}

void ProcessRunner::waitForAll() {
    std::vector<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, job] : m_jobs) jobs.push_back(job);
    }
    // Joined here; the delivery on the loop finds it already joined.
    for (auto& job : jobs) job->join();
}

} // namespace vantrel
