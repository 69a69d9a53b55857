#include "tools/battery_care/services/helper_transport.h"

#include "platform/charge/charge_helper_service.h"
#include "shared/charge/charge_wire.h"

#include <QLocalSocket>
#include <sys/socket.h>

namespace vantrel {

struct SocketHelperTransport::Pending {
    QByteArray frame;
    Done done;
    ScopedTimer timeout;
    bool sent = false;
};

namespace {
constexpr double kConnectRetry = 0.05;
constexpr int kReplyLimit = 1 << 20;
} // namespace

SocketHelperTransport::SocketHelperTransport(MainLoop& loop, ChargeHelperService& service) : m_loop(loop), m_service(service) {}

SocketHelperTransport::~SocketHelperTransport() {
    *m_alive = false;
    if (m_socket) m_socket->disconnect(this);
}

void SocketHelperTransport::exchange(HelperMethod method, const QByteArray& body, Done done) {
    const std::uint32_t id = ++m_nextId;
    auto p = std::make_unique<Pending>();
    p->frame = requestFrame(static_cast<std::uint8_t>(method), id, body);
    p->done = std::move(done);
    p->timeout.after(m_loop, kTimeout, [this, id] { finish(id, {}); });
    m_pending[id] = std::move(p);
    if (!m_socket) connectNow();
    flush();
}

void SocketHelperTransport::connectNow() {
    m_service.ensureRunning();
    m_socket = std::make_unique<QLocalSocket>();
    m_verified = false;
    connect(m_socket.get(), &QLocalSocket::readyRead, this, &SocketHelperTransport::readReplies);
    connect(m_socket.get(), &QLocalSocket::disconnected, this, [this] {
        std::weak_ptr<bool> alive = m_alive;
        m_loop.post([this, alive] {
            if (alive.lock() && *alive.lock()) lost();
        });
    });
    m_socket->connectToServer(m_service.socketPath());
    if (m_socket->state() != QLocalSocket::ConnectedState && !m_socket->waitForConnected(0)) {
        // The helper may still be starting: try again shortly while calls wait.
        m_socket->disconnect(this);
        m_socket.reset();
        m_retry.after(m_loop, kConnectRetry, [this] {
            if (!m_pending.empty() && !m_socket) {
                connectNow();
                flush();
            }
        });
        return;
    }
    ucred cred {};
    socklen_t len = sizeof cred;
    const bool known = ::getsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0;
    if (!known || cred.uid != m_service.helperUid()) {
        // Not the helper: nothing is sent to it, and every waiting call learns why.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.reset();
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (auto& [id, p] : pending) p->done(HelperOutcome{true, std::nullopt});
        return;
    }
    m_verified = true;
}

void SocketHelperTransport::flush() {
    if (!m_socket || !m_verified) return;
    for (auto& [id, p] : m_pending) {
        if (p->sent) continue;
        m_socket->write(p->frame);
        p->sent = true;
    }
    m_socket->flush();
}

void SocketHelperTransport::readReplies() {
    if (!m_socket) return;
    std::vector<ReplyFrameReader::Frame> frames;
    if (!m_reader.feed(m_socket->readAll(), frames)) {
        drop();
        return;
    }
    for (auto& f : frames) {
        HelperOutcome outcome;
        if (!f.body.isEmpty()) outcome.reply = decodeHelperReply(f.body);
        finish(f.callId, std::move(outcome)); // an id no longer waiting (timed out) is dropped
    }
}

void SocketHelperTransport::finish(std::uint32_t id, HelperOutcome outcome) {
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) return;
    auto p = std::move(it->second);
    m_pending.erase(it);
    p->done(std::move(outcome));
}

void SocketHelperTransport::lost() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket.release()->deleteLater();
    }
    m_reader = ReplyFrameReader(kReplyLimit);
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& [id, p] : pending) p->done({});
    if (onInvalidated) onInvalidated();
}

void SocketHelperTransport::drop() {
    m_retry.reset();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.release()->deleteLater();
    }
    m_reader = ReplyFrameReader(kReplyLimit);
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& [id, p] : pending) p->done({});
}

} // namespace vantrel
