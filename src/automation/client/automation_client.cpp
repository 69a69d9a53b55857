#include "automation/client/automation_client.h"

#include "automation/server/automation_socket.h"
#include "kit/base/clock.h"
#include "kit/base/json.h"
#include "kit/services/files/app_folders.h"
#include "platform/apps/running_applications.h"
#include "platform/core/places.h"
#include "platform/platform.h"
#include "platform/process/proc_folder.h"

#include <QFile>
#include <QFileInfo>
#include <time.h>
#include <unistd.h>

namespace vantrel {

AutomationClient::Outcome::Outcome(Kind kind) : m_kind(kind) {}

AutomationClient::Outcome AutomationClient::Outcome::answered(const nlohmann::json& reply) {
    Outcome outcome(Kind::answered);
    outcome.m_reply = std::make_shared<const nlohmann::json>(reply);
    return outcome;
}

const nlohmann::json& AutomationClient::Outcome::reply() const {
    static const nlohmann::json empty = nlohmann::json::object();
    return m_reply ? *m_reply : empty;
}

AutomationClient::AutomationClient(Options options) : m_options(std::move(options)) {}

std::optional<int> AutomationClient::connectOnce() const {
    const int fd = AutomationSocket::connect(m_options.socketPath);
    if (fd < 0) return std::nullopt;
    return fd;
}

AutomationClient::Outcome AutomationClient::send(const nlohmann::json& request, double timeout) const {
    std::string text;
    try {
        text = request.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return Outcome(Kind::noAnswer);
    }

    std::optional<int> fd = connectOnce();
    if (!fd) {
        if (m_options.launchApp) m_options.launchApp();
        static const SystemClock systemClock;
        const Clock& clock = m_options.clock ? *m_options.clock : systemClock;
        const QDateTime deadline = clock.now().addMSecs(qint64(m_options.launchWait * 1000));
        while (clock.now() < deadline) {
            if (m_options.sleep) {
                m_options.sleep(m_options.retryInterval);
            } else {
                const timespec step{time_t(m_options.retryInterval),
                                    long((m_options.retryInterval - double(time_t(m_options.retryInterval))) * 1e9)};
                ::nanosleep(&step, nullptr);
            }
            fd = connectOnce();
            if (fd) break;
        }
        if (!fd) return Outcome(Kind::unreachable);
    }

    AutomationSocket::setReceiveTimeout(*fd, double(qint64(timeout)));
    AutomationSocket::write(QByteArray(text.data(), qsizetype(text.size())), *fd);
    const std::optional<QByteArray> message = AutomationSocket::read(*fd);
    ::close(*fd);
    if (!message) return Outcome(Kind::noAnswer);
    const std::optional<json::Json> reply = json::parse(*message);
    if (!reply || !reply->is_object()) return Outcome(Kind::noAnswer);
    return Outcome::answered(*reply);
}

AutomationClient::Options AutomationClient::defaultOptions(const Platform& platform) {
    const QString bundleID = AppFolders::releaseBundleIdentifier();
    const AppFolders folders(*platform.places, bundleID);
    Options options;
    options.socketPath = AutomationSocket::path(folders);
    const QString runtime = platform.places->path(Place::runtime);
    options.launchApp = [runtime, bundleID] {
        // A copy that runs (perhaps still starting) is waited for, never
        // joined by a second one that would ask it to quit.
        if (!RunningApplications(runtime).others(bundleID).empty()) return;
        const QString self = selfExecutable();
        if (!self.isEmpty()) startDetached(self);
    };
    return options;
}

} // namespace vantrel
