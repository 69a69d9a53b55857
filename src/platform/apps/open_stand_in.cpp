#include "platform/apps/open_stand_in.h"

#include "kit/base/clock.h"
#include "platform/process/proc_folder.h"

#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

// Longer links would not fit the presence socket's one-line requests.
constexpr qsizetype kMaxLinkLength = 3500;
constexpr double kRequestTimeout = 5.0;

// Printable ASCII that may stand in a link; spaces, controls, quotes and the
// like make it malformed (and could never split the one-line request).
bool isWellFormedLink(const QString& link) {
    static const QString excluded = QStringLiteral("\"<>\\^`{|}");
    if (link.isEmpty() || link.size() > kMaxLinkLength) return false;
    for (const QChar c : link) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || excluded.contains(c)) return false;
    }
    const qsizetype colon = link.indexOf(':');
    return colon > 0;
}

ProcessResult failure(const QString& message) {
    ProcessResult result;
    result.exitStatus = 1;
    result.standardError = (QStringLiteral("open: ") + message + '\n').toUtf8();
    return result;
}

void pause(const LinkHandOver& handOver, double seconds) {
    if (handOver.sleep) {
        handOver.sleep(seconds);
        return;
    }
    const timespec step{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    ::nanosleep(&step, nullptr);
}

std::optional<RunningCopy> copyToTalkTo(const LinkHandOver& handOver) {
    if (std::optional<RunningCopy> copy = handOver.findCopy()) return copy;
    if (!handOver.launchApp || !handOver.launchApp()) return std::nullopt;
    static const SystemClock systemClock;
    const Clock& clock = handOver.clock ? *handOver.clock : systemClock;
    const double deadline = clock.continuousTime() + handOver.launchWait;
    while (clock.continuousTime() < deadline) {
        pause(handOver, handOver.retryInterval);
        if (std::optional<RunningCopy> copy = handOver.findCopy()) return copy;
    }
    return std::nullopt;
}

} // namespace

bool anotherAppCopyIsStarting(const QString& procFolder) {
    struct stat own {};
    if (::stat(QFile::encodeName(selfExecutableLink()).constData(), &own) != 0) return false;
    const ProcFolder proc(procFolder);
    const std::int64_t self = ::getpid();
    for (const std::int64_t pid : proc.processIds()) {
        if (pid == self) continue;
        struct stat exe {};
        if (::stat(QFile::encodeName(proc.executableLink(pid)).constData(), &exe) != 0 || exe.st_dev != own.st_dev ||
            exe.st_ino != own.st_ino)
            continue;
        if (proc.owner(pid) != ::geteuid()) continue;
        // Our executable runs both the app and the command; the app is started
        // bare or with a link, never under the name "vantrel".
        const QByteArrayList words = proc.commandLine(pid);
        if (words.isEmpty() || QFileInfo(QString::fromLocal8Bit(words.first())).fileName() == QLatin1String("vantrel"))
            continue;
        if (words.size() == 1 || words.at(1).toLower().startsWith("vantrel:")) return true;
    }
    return false;
}

LinkHandOver LinkHandOver::standard(const QString& runtime, const QString& bundleID) {
    LinkHandOver handOver;
    handOver.findCopy = [runtime, bundleID]() -> std::optional<RunningCopy> {
        const std::vector<RunningCopy> copies = RunningApplications(runtime).others(bundleID);
        if (copies.empty()) return std::nullopt;
        return copies.front();
    };
    handOver.launchApp = [] {
        // A copy still starting has no presence socket yet: wait for it
        // rather than start a second one that would ask it to quit.
        if (anotherAppCopyIsStarting()) return true;
        const QString self = selfExecutable();
        return !self.isEmpty() && startDetached(self);
    };
    handOver.request = [runtime](const RunningCopy& copy, const QString& line) {
        return RunningApplications(runtime).request(copy, line, kRequestTimeout);
    };
    return handOver;
}

ProcessResult runOpenStandIn(const QStringList& arguments, const LinkHandOver& handOver) {
    QStringList links;
    for (const QString& word : arguments) {
        if (!word.startsWith('-')) links << word;
    }
    if (links.isEmpty()) return failure(QStringLiteral("give a link to open."));
    for (const QString& link : links) {
        if (!isWellFormedLink(link)) return failure(QStringLiteral("%1 isn't a link that can be opened.").arg(link));
        if (!link.startsWith(QLatin1String("vantrel:"), Qt::CaseInsensitive))
            return failure(QStringLiteral("no application is set to open %1").arg(link));
    }
    if (!handOver.findCopy || !handOver.request) return failure(QStringLiteral("Vantrel couldn't be opened."));
    const std::optional<RunningCopy> copy = copyToTalkTo(handOver);
    if (!copy) return failure(QStringLiteral("Vantrel couldn't be opened."));
    for (const QString& link : links) {
        const std::optional<QString> reply = handOver.request(*copy, QString::fromLatin1(kOpenUrlRequest) + ' ' + link);
        if (!reply || reply->trimmed() != QLatin1String("ok"))
            return failure(QStringLiteral("Vantrel didn't take the link %1").arg(link));
    }
    ProcessResult result;
    result.exitStatus = 0;
    return result;
}

void installOpenStandIn(ProcessRunner& runner, LinkHandOver handOver) {
    runner.setStandIn(QString::fromLatin1(kOpenProgram),
                      [handOver = std::move(handOver)](const QStringList& arguments, const QStringList&, const QByteArray&) {
                          return runOpenStandIn(arguments, handOver);
                      });
}

} // namespace vantrel
