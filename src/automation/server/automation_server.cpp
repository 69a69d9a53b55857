#include "automation/server/automation_server.h"

#include "automation/server/automation_socket.h"
#include "platform/process/proc_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <chrono>
#include <deque>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vantrel {

struct AutomationServer::Core {
    Handler handler;
    PeerCheck peerCheck;
    double receiveTimeout = kReceiveTimeout;

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::uint64_t run = 0; // counts start()s: a connection of an earlier run is dropped
    int connections = 0;  // connection threads alive
    int inHandler = 0;    // threads inside handler() right now
    int listener = -1;
    int wake[2] = {-1, -1};
    std::optional<FileKey> socketKey; // the file we bound, so stop() removes only ours
    std::thread acceptor;
};

namespace {

// One connection waiting for its reply.
struct Pending {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<QByteArray> reply;
};

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A refused peer gets the refusal at once and the end of the stream, on the
// accepting thread: it never holds a slot or a thread. Its socket stays open
// for reading a moment longer (bounded in number and time), so a peer that
// writes its request after connecting still reads the refusal instead of a
// broken pipe.
constexpr int kMaxLingering = 64;
constexpr auto kLingerTime = std::chrono::seconds(2);

struct Lingering {
    int fd = -1;
    std::chrono::steady_clock::time_point until;
};

void refuse(int fd) {
    QByteArray message = AutomationServer::refusal();
    message.append('\n');
    // 71 bytes always fit in a fresh socket's buffer.
    [[maybe_unused]] const ssize_t sent = ::send(fd, message.constData(), size_t(message.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
}

// Takes what the peer sent off; false once it has closed its side (or failed).
bool drain(int fd) {
    char sink[4096];
    for (int i = 0; i < 16; ++i) {
        const ssize_t got = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (got == 0) return false;
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    return true;
}

} // namespace

QByteArray AutomationServer::refusal() {
    return QByteArrayLiteral(R"({"ok":false,"error":"Only Vantrel's own command can talk to Vantrel."})");
}

std::optional<FileKey> AutomationServer::fileKey(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileKey{st.st_dev, st.st_ino};
}

bool AutomationServer::isTrustedPeer(int fd, const std::optional<FileKey>& executable) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) return false;
    if (cred.uid != ::getuid() || cred.pid <= 0) return false;
    if (!executable) return false;
    const auto peer = fileKey(ProcFolder().executableLink(cred.pid));
    return peer && *peer == *executable;
}

AutomationServer::AutomationServer(QString socketPath, Handler handler)
    : m_path(std::move(socketPath)), m_core(std::make_shared<Core>()) {
    m_core->handler = std::move(handler);
    setOwnExecutable(selfExecutableLink());
}

AutomationServer::~AutomationServer() { stop(); }

void AutomationServer::setOwnExecutable(const QString& path) {
    const std::optional<FileKey> own = fileKey(path);
    setPeerCheck([own](int fd) { return isTrustedPeer(fd, own); });
}

void AutomationServer::setPeerCheck(PeerCheck check) {
    std::lock_guard lock(m_core->mutex);
    m_core->peerCheck = std::move(check);
}

void AutomationServer::setReceiveTimeout(double seconds) {
    std::lock_guard lock(m_core->mutex);
    m_core->receiveTimeout = seconds;
}

bool AutomationServer::isListening() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->listener >= 0 && !m_core->stopping;
}

bool AutomationServer::start() {
    if (isListening()) return true;
    const QFileInfo info(m_path);
    const QString parent = info.absolutePath();
    QDir().mkpath(parent);
    const QByteArray finalPath = QFile::encodeName(m_path);
    ::unlink(finalPath.constData()); // a stale socket of an earlier run
    if (!AutomationSocket::address(m_path)) return false;

    // Bind inside a fresh folder only we can enter, so the socket is never
    // reachable with a wider mode, then move it into place.
    QByteArray privateFolder = QFile::encodeName(parent) + "/.vaXXXXXX";
    if (!::mkdtemp(privateFolder.data())) return false;
    const QByteArray temporary = privateFolder + "/s";
    auto cleanUp = [&] {
        ::unlink(temporary.constData());
        ::rmdir(privateFolder.constData());
    };
    const auto addr = AutomationSocket::address(QFile::decodeName(temporary));
    int fd = addr ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    if (fd < 0) {
        cleanUp();
        return false;
    }
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(sockaddr_un)) == 0;
    ::chmod(temporary.constData(), 0600);
    if (!bound || ::listen(fd, kBacklog) != 0 || ::rename(temporary.constData(), finalPath.constData()) != 0) {
        ::close(fd);
        cleanUp();
        return false;
    }
    cleanUp();

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(finalPath.constData());
        return false;
    }
    {
        std::lock_guard lock(m_core->mutex);
        m_core->stopping = false;
        ++m_core->run;
        m_core->listener = fd;
        m_core->wake[0] = wake[0];
        m_core->wake[1] = wake[1];
        m_core->socketKey = fileKey(m_path);
    }
    m_core->acceptor = std::thread([this] { acceptLoop(); });
    return true;
}

void AutomationServer::acceptLoop() {
    const std::shared_ptr<Core> core = m_core;
    std::uint64_t run = 0;
    std::deque<Lingering> lingering;
    struct CloseLingering {
        std::deque<Lingering>& list;
        ~CloseLingering() {
            for (Lingering& l : list) ::close(l.fd);
        }
    } closeAtEnd{lingering};
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{core->listener, POLLIN, 0}, {core->wake[0], POLLIN, 0}});
        for (const Lingering& l : lingering) fds.push_back({l.fd, POLLIN, 0});
        int wait = -1;
        if (!lingering.empty()) {
            const auto left = lingering.front().until - std::chrono::steady_clock::now();
            wait = int(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
        }
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (fds[1].revents & (POLLIN | POLLHUP))) return;
        // Refused peers: drained while they write, closed once they hang up or their moment is over.
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < lingering.size();) {
            const short events = fds[2 + i].revents;
            const bool open = !(events & (POLLIN | POLLHUP | POLLERR)) || ((events & POLLIN) && drain(lingering[i].fd));
            if (open && lingering[i].until > now) {
                ++i;
                continue;
            }
            ::close(lingering[i].fd);
            lingering.erase(lingering.begin() + std::ptrdiff_t(i));
            fds.erase(fds.begin() + std::ptrdiff_t(2 + i));
        }
        if (!(fds[0].revents & POLLIN)) continue;
        int connection = ::accept4(core->listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue; // the event is spent; wait for the next
        PeerCheck check;
        double timeout;
        {
            std::lock_guard lock(core->mutex);
            check = core->peerCheck;
            timeout = core->receiveTimeout;
        }
        // The peer is checked here, before it gets a slot: slots are for our
        // own executable only.
        if (!check || !check(connection)) {
            refuse(connection);
            if (lingering.size() >= std::size_t(kMaxLingering)) {
                ::close(lingering.front().fd);
                lingering.pop_front();
            }
            lingering.push_back({connection, std::chrono::steady_clock::now() + kLingerTime});
            continue;
        }
        {
            std::lock_guard lock(core->mutex);
            if (core->stopping || core->connections >= kMaxConnections) {
                ::close(connection);
                continue;
            }
            ++core->connections;
            run = core->run;
        }
        std::thread([core, connection, run, timeout]() mutable {
            auto finish = [&] {
                closeFd(connection);
                std::lock_guard lock(core->mutex);
                --core->connections;
                core->changed.notify_all();
            };
            AutomationSocket::setReceiveTimeout(connection, timeout);
            AutomationSocket::setSendTimeout(connection, timeout);
            const std::optional<QByteArray> request = AutomationSocket::read(connection, timeout);
            if (!request) return finish();

            auto pending = std::make_shared<Pending>();
            {
                std::lock_guard lock(core->mutex);
                if (core->stopping || core->run != run) {
                    closeFd(connection);
                    --core->connections;
                    core->changed.notify_all();
                    return;
                }
                ++core->inHandler;
            }
            core->handler(*request, [pending](const QByteArray& reply) {
                std::lock_guard lock(pending->mutex);
                if (pending->reply) return;
                pending->reply = reply;
                pending->ready.notify_all();
            });
            {
                std::lock_guard lock(core->mutex);
                --core->inHandler;
                core->changed.notify_all();
            }
            std::optional<QByteArray> reply;
            {
                std::unique_lock lock(pending->mutex);
                // Wake now and then to notice that the server stopped, even
                // if it has been started again since.
                while (!pending->reply) {
                    pending->ready.wait_for(lock, std::chrono::milliseconds(200));
                    std::lock_guard coreLock(core->mutex);
                    if ((core->stopping || core->run != run) && !pending->reply) break;
                }
                reply = pending->reply;
            }
            if (reply) AutomationSocket::write(*reply, connection);
            finish();
        }).detach();
    }
}

void AutomationServer::stop() {
    std::unique_lock lock(m_core->mutex);
    if (m_core->listener < 0) return;
    m_core->stopping = true;
    if (m_core->wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(m_core->wake[1], &byte, 1);
    }
    lock.unlock();
    if (m_core->acceptor.joinable()) m_core->acceptor.join();
    lock.lock();
    // No handler may still be running into the app after stop() returns.
    m_core->changed.wait(lock, [this] { return m_core->inHandler == 0; });
    closeFd(m_core->listener);
    closeFd(m_core->wake[0]);
    closeFd(m_core->wake[1]);
    // Remove the socket file, unless another server has replaced it meanwhile.
    if (m_core->socketKey && fileKey(m_path) == m_core->socketKey) ::unlink(QFile::encodeName(m_path).constData());
    m_core->socketKey.reset();
}

} // namespace vantrel
