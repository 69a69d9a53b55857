#pragma once

#include "kit/base/main_loop.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace vantrel {

class ChargeHelper;
class ConsoleUsers;

// The helper's Unix socket: one frame in, one reply out, per call. Each peer
// is known by its credentials; a peer that isn't the recorded app executable
// is closed at once, a peer without an accepted hello within 10 s is closed,
// and at most kMaxConnections peers are held.
class HelperServer final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 16;
    static constexpr double kHelloDeadline = 10;

    // `appExecutable` returns the path recorded at install (empty: refuse all).
    HelperServer(ChargeHelper& helper, MainLoop& loop, ConsoleUsers& console, std::function<QString()> appExecutable);
    ~HelperServer() override;

    bool listen(const QString& socketPath);
    // Serves on a socket already listening (handed over by systemd).
    bool adopt(int listeningSocket);
    int connectionCount() const { return int(m_connections.size()); }

private:
    struct Connection;
    void accept();
    void readFrom(Connection& c);
    void close(std::uint64_t id);

    ChargeHelper& m_helper;
    MainLoop& m_loop;
    ConsoleUsers& m_console;
    std::function<QString()> m_appExecutable;
    std::unique_ptr<QLocalServer> m_server;
    std::map<std::uint64_t, std::unique_ptr<Connection>> m_connections;
    std::uint64_t m_nextId = 0;
};

// Whether the process `pid` runs the file at `executable` (same device and inode).
bool processRunsExecutable(std::int64_t pid, const QString& executable);

} // namespace vantrel
