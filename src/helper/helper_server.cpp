#include "helper/helper_server.h"

#include "helper/charge_helper.h"
#include "platform/charge/charge_system.h"
#include "shared/charge/charge_wire.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <sys/socket.h>
#include <sys/stat.h>

namespace vantrel {

struct HelperServer::Connection {
    std::unique_ptr<QLocalSocket> socket;
    RequestFrameReader reader{kChargeRequestLimit};
    ChargeHelper::Peer peer;
    ScopedTimer helloDeadline;
    bool greeted = false;
};

namespace {
constexpr qint64 kMaxPendingOutput = 1 << 20; // a peer that never reads its replies is let go
}

bool processRunsExecutable(std::int64_t pid, const QString& executable) {
    if (pid <= 0 || executable.isEmpty()) return false;
    struct stat running {}, recorded {};
    const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
    return ::stat(link.constData(), &running) == 0 && ::stat(QFile::encodeName(executable).constData(), &recorded) == 0 &&
           running.st_dev == recorded.st_dev && running.st_ino == recorded.st_ino;
}

HelperServer::HelperServer(ChargeHelper& helper, MainLoop& loop, ConsoleUsers& console, std::function<QString()> appExecutable)
    : m_helper(helper), m_loop(loop), m_console(console), m_appExecutable(std::move(appExecutable)) {}

HelperServer::~HelperServer() {
    for (auto& [id, c] : m_connections) c->socket->disconnect(this);
}

bool HelperServer::listen(const QString& socketPath) {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::WorldAccessOption); // peers are judged by their credentials
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath)) return false;
    connect(m_server.get(), &QLocalServer::newConnection, this, &HelperServer::accept);
    return true;
}

bool HelperServer::adopt(int listeningSocket) {
    m_server = std::make_unique<QLocalServer>();
    if (!m_server->listen(qintptr(listeningSocket))) return false;
    connect(m_server.get(), &QLocalServer::newConnection, this, &HelperServer::accept);
    return true;
}

void HelperServer::accept() {
    while (QLocalSocket* raw = m_server->nextPendingConnection()) {
        std::unique_ptr<QLocalSocket> socket(raw);
        ucred cred {};
        socklen_t len = sizeof cred;
        const bool known = ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
        // Only the app installed with the helper may talk to it, and only so many at once.
        if (!known || int(m_connections.size()) >= kMaxConnections || !processRunsExecutable(cred.pid, m_appExecutable())) {
            socket->abort();
            continue;
        }
        const std::uint64_t id = ++m_nextId;
        auto c = std::make_unique<Connection>();
        c->socket = std::move(socket);
        c->peer = ChargeHelper::Peer{id, m_console.userOf(cred.uid), cred.pid, cred.uid};
        c->helloDeadline.after(m_loop, kHelloDeadline, [this, id] {
            const auto it = m_connections.find(id);
            if (it != m_connections.end() && !it->second->greeted) close(id);
        });
        connect(c->socket.get(), &QLocalSocket::readyRead, this, [this, id] {
            const auto it = m_connections.find(id);
            if (it != m_connections.end()) readFrom(*it->second);
        });
        connect(c->socket.get(), &QLocalSocket::disconnected, this, [this, id] { m_loop.post([this, id] { close(id); }); });
        m_connections[id] = std::move(c);
    }
}

void HelperServer::readFrom(Connection& c) {
    const std::uint64_t id = c.peer.sessionId;
    for (const auto& frame : c.reader.feed(c.socket->readAll())) {
        HelperReply reply = HelperReply::refusal(HelperError::malformed);
        if (frame.tooLarge) reply = HelperReply::refusal(HelperError::tooLarge);
        else if (frame.method >= 1 && frame.method <= 9) {
            const auto method = static_cast<HelperMethod>(frame.method);
            reply = m_helper.handle(method, frame.body, c.peer);
            if (method == HelperMethod::hello && reply.ok) c.greeted = true;
        }
        c.socket->write(replyFrame(frame.callId, encode(reply)));
        if (!m_connections.contains(id)) return;
    }
    if (c.socket->bytesToWrite() > kMaxPendingOutput) m_loop.post([this, id] { close(id); });
}

void HelperServer::close(std::uint64_t id) {
    const auto it = m_connections.find(id);
    if (it == m_connections.end()) return;
    std::unique_ptr<Connection> c = std::move(it->second);
    m_connections.erase(it);
    c->socket->disconnect(this);
    c->socket->abort();
    m_helper.sessionEnded(id);
}

} // namespace vantrel
