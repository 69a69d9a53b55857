#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace vantrel {

class MainLoop;

// Announces this running copy of the app to its other copies: a Unix socket
// "<pid>.sock" in the per-user presence folder, answering one-line requests
// with one-line replies. "ping" answers "pong"; "terminate" answers "ok" and
// then asks the app to quit through its handler. Only peers of the same user
// are served; a connection that does not finish its line in time is dropped.
class PresenceServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QString(const QString& argument)>;

    // `processId` names the socket; another value than this process's is for tests.
    PresenceServer(QString folder, MainLoop& loop, qint64 processId = 0, QObject* parent = nullptr);
    ~PresenceServer() override;

    // Creates the folder (0700) and starts listening (socket 0600).
    bool listen();
    void close();
    bool isListening() const;
    QString socketPath() const { return m_socketPath; }

    // Called (on the main loop, after the reply is sent) when a copy asks this one to quit.
    void setTerminateHandler(std::function<void()> handler) { m_terminate = std::move(handler); }
    // Adds or replaces the handler of a request word.
    void setHandler(const QString& word, Handler handler);
    // The user whose peers are served; this process's effective user by default.
    void setAllowedUser(uid_t uid) { m_allowedUser = uid; }

    static constexpr double kConnectionTimeout = 2.0;
    static constexpr int kMaxLineLength = 4096;
    static constexpr int kMaxConnections = 32;

private:
    struct Connection;
    void accept();
    void readFrom(QLocalSocket* socket);
    void drop(QLocalSocket* socket);
    QString answer(const QString& line);

    QString m_folder;
    QString m_socketPath;
    MainLoop& m_loop;
    std::unique_ptr<QLocalServer> m_server;
    QHash<QString, Handler> m_handlers;
    std::function<void()> m_terminate;
    uid_t m_allowedUser;
    QHash<QLocalSocket*, std::shared_ptr<Connection>> m_connections;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
