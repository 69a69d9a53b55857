#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

// A live copy of this app, found through its presence socket.
struct RunningCopy {
    qint64 processId = 0;
    QString socketPath;
};

// This app's other running copies, found through the presence folder
// "<runtime>/vantrel/<bundle safe name>/" where each copy keeps "<pid>.sock".
// Everything here is synchronous and short; it runs before the app's loop exists.
class RunningApplications {
public:
    // `runtimeFolder`: $XDG_RUNTIME_DIR, or the private stand-in under the caches.
    explicit RunningApplications(QString runtimeFolder, qint64 ownProcessId = 0);

    QString presenceFolder(const QString& bundleIdentifier) const;

    // Live copies other than this process, in process-id order. Sockets left
    // by copies whose process is gone are removed.
    std::vector<RunningCopy> others(const QString& bundleIdentifier) const;

    // Sends the polite "terminate" request; does not wait for the copy to quit.
    bool requestTerminate(const RunningCopy& copy) const;
    // True once the copy's process is gone or its socket refuses connections.
    bool isTerminated(const RunningCopy& copy) const;

    // Sends one request line and waits up to `timeoutSeconds` for the reply line.
    std::optional<QString> request(const RunningCopy& copy, const QString& line, double timeoutSeconds) const;

    // A bundle identifier made safe as a folder name; never "." or "..".
    static QString safeName(const QString& bundleIdentifier);

private:
    QString m_runtime;
    qint64 m_ownPid;
};

// Creates `folder` and its missing parents with mode 0700; refuses a folder
// owned by someone else or reached through a symbolic link.
bool ensurePrivateFolder(const QString& folder);

} // namespace vantrel
