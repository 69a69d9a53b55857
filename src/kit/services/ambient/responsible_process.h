#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace vantrel {

// Which process the system holds responsible for another (an XPC service,
// a web content or audio process), and where a process's executable is.
class ResponsibleProcess {
public:
    ResponsibleProcess() = delete;

    using Lookup = pid_t (*)(pid_t);

    // None when the system has no such function or answers below 1.
    static std::optional<pid_t> responsiblePID(pid_t pid);
    static std::optional<pid_t> responsiblePID(pid_t pid, Lookup lookup);

    // The full path of the process's executable; none when the process is
    // gone or the system cannot tell.
    static std::optional<QString> executablePath(pid_t pid);

    // Path bytes as text; invalid UTF-8 becomes replacement characters.
    static QString decodePath(const QByteArray& bytes);
};

} // namespace vantrel
