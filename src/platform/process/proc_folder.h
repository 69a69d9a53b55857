#pragma once

#include <QByteArrayList>
#include <QString>
#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace vantrel {

// What /proc tells of one process: the fields of its stat line that callers use.
struct ProcStat {
    char state = '?';
    std::int64_t parentPid = 0;
    std::int64_t processGroup = 0;
    std::int64_t session = 0;
    // The controlling terminal's device number; 0 when it has none.
    std::int64_t terminal = 0;
    std::int64_t userTicks = 0;
    std::int64_t systemTicks = 0;
    // Clock ticks after boot at which the process started.
    std::int64_t startTicks = 0;

    bool leadsSession(std::int64_t pid) const { return session == pid; }
    bool hasTerminal() const { return terminal != 0; }
};

// The one reader of the process folder (/proc, or a copy of its layout in
// tests). Every query answers "none" or empty when the process is gone or
// can't be read; nothing here throws or blocks.
class ProcFolder {
public:
    explicit ProcFolder(QString root = QStringLiteral("/proc"));

    const QString& root() const { return m_root; }

    // Every numeric entry, in no particular order.
    std::vector<std::int64_t> processIds() const;

    // The fields of the stat line after the name: state, parent id, and so on.
    std::optional<QByteArrayList> statFields(std::int64_t pid) const;
    std::optional<ProcStat> stat(std::int64_t pid) const;
    std::optional<std::int64_t> parentPid(std::int64_t pid) const;

    // The short name the kernel keeps (at most 15 bytes).
    QString name(std::int64_t pid) const;
    // The argument vector; empty for a kernel thread or a gone process.
    QByteArrayList commandLine(std::int64_t pid) const;
    // The executable's path as the kernel reports it, raw bytes (may end in
    // " (deleted)" when the file was removed after the start).
    std::optional<QByteArray> executableBytes(std::int64_t pid) const;
    // A link that resolves to the running executable itself, also after the
    // file was replaced: stat it to compare identities.
    QString executableLink(std::int64_t pid) const;
    // The owner of the process.
    std::optional<uid_t> owner(std::int64_t pid) const;

private:
    QString entry(std::int64_t pid, const char* name) const;
    QString m_root;
};

// This process's executable as a canonical path; the kernel's text for it
// when the file is gone; empty when neither can be read.
QString selfExecutable();
// A link that resolves to this process's running executable (see executableLink).
QString selfExecutableLink();

// Starts `executable` with no arguments, detached in a session of its own and
// with its streams on /dev/null, so it outlives this process and its terminal.
bool startDetached(const QString& executable);

} // namespace vantrel
