#include "platform/apps/presence_server.h"

#include "kit/base/main_loop.h"
#include "platform/apps/running_applications.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

bool peerIsUser(QLocalSocket* socket, uid_t uid) {
    ucred cred{};
    socklen_t length = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
    return cred.uid == uid;
}

} // namespace

struct PresenceServer::Connection {
    ScopedTimer timeout;
    bool answered = false;
};

PresenceServer::PresenceServer(QString folder, MainLoop& loop, qint64 processId, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_loop(loop), m_allowedUser(::geteuid()) {
    m_socketPath = m_folder + '/' + QString::number(processId > 0 ? processId : qint64(::getpid())) + ".sock";
    setHandler(QStringLiteral("ping"), [](const QString&) { return QStringLiteral("pong"); });
    setHandler(QStringLiteral("terminate"), [this](const QString&) {
        // Replied first, handled on the loop: the asking copy hears back before this one quits.
        std::weak_ptr<bool> alive = m_alive;
        m_loop.post([this, alive] {
            if (!alive.expired() && m_terminate) m_terminate();
        });
        return QStringLiteral("ok");
    });
}

PresenceServer::~PresenceServer() {
    m_alive.reset();
    close();
}

void PresenceServer::setHandler(const QString& word, Handler handler) { m_handlers.insert(word, std::move(handler)); }

bool PresenceServer::listen() {
    if (isListening()) return true;
    if (!ensurePrivateFolder(m_folder.section('/', 0, -2)) || !ensurePrivateFolder(m_folder)) {
        qWarning("Presence folder %s is not private; not announcing this copy", qPrintable(m_folder));
        return false;
    }
    // A socket left by an earlier process with our pid cannot be anyone alive.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMaxConnections);
    connect(m_server.get(), &QLocalServer::newConnection, this, &PresenceServer::accept);
    if (!m_server->listen(m_socketPath)) {
        qWarning("Could not listen on %s: %s", qPrintable(m_socketPath), qPrintable(m_server->errorString()));
        m_server.reset();
        return false;
    }
    ::chmod(QFile::encodeName(m_socketPath).constData(), 0600);
    return true;
}

void PresenceServer::close() {
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
    m_connections.clear();
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
}

bool PresenceServer::isListening() const { return m_server && m_server->isListening(); }

void PresenceServer::accept() {
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket) break;
        if (!peerIsUser(socket, m_allowedUser) || m_connections.size() >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_shared<Connection>();
        m_connections.insert(socket, connection);
        // A silent or slow peer is dropped; others are served meanwhile.
        connection->timeout.after(m_loop, kConnectionTimeout, [this, socket] { drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrom(socket); // a peer may send its line and hang up at once
            drop(socket);
        });
        readFrom(socket);
    }
}

void PresenceServer::readFrom(QLocalSocket* socket) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it.value()->answered) return;
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLineLength) drop(socket);
        return;
    }
    const QByteArray raw = socket->readLine(kMaxLineLength + 2);
    // A longer line arrived whole in one read: refused, never cut short into
    // a different request.
    if (!raw.endsWith('\n') || raw.size() > kMaxLineLength + 1) return drop(socket);
    it.value()->answered = true;
    const QString reply = answer(QString::fromUtf8(raw).trimmed());
    socket->write((reply + '\n').toUtf8());
    socket->flush();
    socket->disconnectFromServer();
}

QString PresenceServer::answer(const QString& line) {
    const qsizetype space = line.indexOf(' ');
    const QString word = space < 0 ? line : line.left(space);
    const QString argument = space < 0 ? QString() : line.mid(space + 1);
    auto handler = m_handlers.constFind(word);
    if (handler == m_handlers.cend() || !*handler) return QStringLiteral("error unknown request");
    return (*handler)(argument);
}

void PresenceServer::drop(QLocalSocket* socket) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end()) return;
    m_connections.erase(it); // ends its timer
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace vantrel
