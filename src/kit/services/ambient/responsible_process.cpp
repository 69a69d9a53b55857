#include "kit/services/ambient/responsible_process.h"

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace vantrel {

namespace {

// Looked up once per run in every loaded image; absent on systems without it.
ResponsibleProcess::Lookup systemLookup() {
    static std::once_flag once;
    static ResponsibleProcess::Lookup lookup = nullptr;
    std::call_once(once, [] {
        void* symbol = ::dlsym(RTLD_DEFAULT, "responsibility_get_pid_responsible_for_pid");
        lookup = reinterpret_cast<ResponsibleProcess::Lookup>(symbol);
    });
    return lookup;
}

} // namespace

std::optional<pid_t> ResponsibleProcess::responsiblePID(pid_t pid) { return responsiblePID(pid, systemLookup()); }

std::optional<pid_t> ResponsibleProcess::responsiblePID(pid_t pid, Lookup lookup) {
    if (!lookup) return std::nullopt;
    const pid_t result = lookup(pid);
    if (result < 1) return std::nullopt;
    return result;
}

std::optional<QString> ResponsibleProcess::executablePath(pid_t pid) {
    if (pid < 1) return std::nullopt;
    char buffer[4096] = {};
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
    if (length <= 0) return std::nullopt;
    return decodePath(QByteArray(buffer, qsizetype(length)));
}

QString ResponsibleProcess::decodePath(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

} // namespace vantrel
