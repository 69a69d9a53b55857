#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace vantrel {

// Identity of a file on disk: the device and inode it lives on.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileKey&) const = default;
};

// The app's automation socket server. One request and at most one reply per
// connection. Each connection is served on a thread of its own, so a slow or
// silent peer never holds up the others; the request itself is answered by
// the handler, which may reply from any thread.
class AutomationServer {
public:
    // Called at most once per request with the reply bytes (without line feed).
    using Reply = std::function<void(const QByteArray& reply)>;
    // Given one request message (without its line feed). Must not block for
    // long: it hands the work on (the app hops to the main thread) and
    // answers through `reply`.
    using Handler = std::function<void(const QByteArray& request, Reply reply)>;
    // True when the connected peer may be served.
    using PeerCheck = std::function<bool(int fd)>;

    static constexpr double kReceiveTimeout = 10.0;
    static constexpr int kBacklog = 8;
    static constexpr int kMaxConnections = 256;

    // The refusal sent to peers that are not this app's own executable.
    static QByteArray refusal();

    AutomationServer(QString socketPath, Handler handler);
    ~AutomationServer();
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    // Binds the socket (created 0600 inside a private folder, then moved into
    // place) and starts accepting. False leaves the server stopped.
    bool start();
    // Stops accepting, closes the socket and removes its file. Requests
    // waiting for a reply are dropped without one.
    void stop();
    bool isListening() const;
    const QString& socketPath() const { return m_path; }

    // The peer rule: same user, and the peer runs the executable given here
    // (by default this process's own, read from /proc/self/exe at creation).
    void setOwnExecutable(const QString& path);
    // Replaces the whole peer rule.
    void setPeerCheck(PeerCheck check);
    void setReceiveTimeout(double seconds);

    // Same user (SO_PEERCRED) and the peer's /proc/<pid>/exe is `executable`.
    static bool isTrustedPeer(int fd, const std::optional<FileKey>& executable);
    static std::optional<FileKey> fileKey(const QString& path);

private:
    struct Core;
    void acceptLoop();

    QString m_path;
    std::shared_ptr<Core> m_core;
};

} // namespace vantrel
