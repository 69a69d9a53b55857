#include "automation/commands/open_stand_in.h"

#include "automation/client/automation_client.h"
#include "kit/base/clock.h"
#include "kit/services/files/app_folders.h"
#include "platform/core/xdg_places.h"
#include "platform/sim/sim_mac.h"

#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <dirent.h>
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

// The name a process was started under and its arguments, from /proc.
QList<QByteArray> commandLineOf(const QByteArray& proc, const QByteArray& pid) {
    QFile file(QString::fromLocal8Bit(proc + '/' + pid + "/cmdline"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    if (bytes.endsWith('\0')) bytes.chop(1);
    return bytes.split('\0');
}

} // namespace

bool anotherAppCopyIsStarting(const QString& procFolder) {
    struct stat own {};
    if (::stat("/proc/self/exe", &own) != 0) return false;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    const QByteArray proc = QFile::encodeName(procFolder);
    DIR* dir = ::opendir(proc.constData());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray pid(entry->d_name);
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric || pid == self) continue;
        struct stat exe {}, folder {};
        if (::stat(QByteArray(proc + '/' + pid + "/exe").constData(), &exe) != 0 || exe.st_dev != own.st_dev ||
            exe.st_ino != own.st_ino)
            continue;
        if (::stat(QByteArray(proc + '/' + pid).constData(), &folder) != 0 || folder.st_uid != ::geteuid()) continue;
        // Our executable runs both the app and the command; the app is started
        // bare or with a link, never under the name "vantrel".
        const QList<QByteArray> words = commandLineOf(proc, pid);
        if (words.isEmpty() || QFileInfo(QString::fromLocal8Bit(words.first())).fileName() == QLatin1String("vantrel"))
            continue;
        if (words.size() == 1 || words.at(1).toLower().startsWith("vantrel:")) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

LinkHandOver LinkHandOver::standard() {
    const XdgPlaces places(SimMac::defaultRoot());
    const QString runtime = places.path(Place::runtime);
    const QString bundleID = AppFolders::releaseBundleIdentifier();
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
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        return !self.isEmpty() && AutomationClient::startAppDetached(self);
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
