#pragma once

#include "platform/process/proc_folder.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <sys/types.h>

namespace vantrel {

// Which process the user knows as the one a given process works for (a
// browser for its renderer, a terminal for the command run in it), and where
// a process's executable is. Both answer "none" when they can't tell; callers
// then fall back to the process itself. Safe to call from any thread.
class ResponsibleProcess {
public:
    virtual ~ResponsibleProcess() = default;

    // None when no responsible process is known or the answer is below 1.
    virtual std::optional<pid_t> responsiblePID(pid_t pid) const = 0;
    // The full path of the process's executable; none when the process is gone.
    virtual std::optional<QString> executablePath(pid_t pid) const = 0;

    // Path bytes as text; invalid UTF-8 becomes replacement characters.
    static QString decodePath(const QByteArray& bytes);
};

// The Linux answer, from the parent chain in the process folder. Starting at
// the process itself and going up through its parents, the responsible
// process is the first that
//   - owns a desktop window (as `ownsWindow` says), or
//   - leads a terminal session (it is its session's leader and the session
//     has a controlling terminal: the shell a terminal emulator, a console
//     login or an SSH login started). The session belongs to the terminal
//     emulator when the leader's parent owns a window, otherwise to the leader.
// The walk ends without an answer at process 1, at a process that can't be
// read, or after 128 steps.
class ProcResponsibleProcess final : public ResponsibleProcess {
public:
    using OwnsWindow = std::function<bool(pid_t)>;
    explicit ProcResponsibleProcess(OwnsWindow ownsWindow, ProcFolder folder = ProcFolder());

    std::optional<pid_t> responsiblePID(pid_t pid) const override;
    std::optional<QString> executablePath(pid_t pid) const override;

private:
    bool ownsWindow(pid_t pid) const;
    OwnsWindow m_ownsWindow;
    ProcFolder m_folder;
};

// The simulated Mac's answer: each app is responsible for itself and for the
// helper processes listed under it in the scenario's "apps" section
// ({"pid": …, "executable": …, "helpers": [{"pid": …, "executable": …}]}).
// An app without "executable" runs /Applications/<name>.app/Contents/MacOS/<name>.
class SimResponsibleProcess final : public ResponsibleProcess {
public:
    explicit SimResponsibleProcess(const nlohmann::json& apps);

    std::optional<pid_t> responsiblePID(pid_t pid) const override;
    std::optional<QString> executablePath(pid_t pid) const override;

private:
    struct Entry {
        pid_t responsible = 0;
        QString executable;
    };
    std::map<pid_t, Entry> m_processes;
};

} // namespace vantrel
