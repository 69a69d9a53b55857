#include "platform/power/logind_sleep_notices.h"

#include "platform/dbus/dbus_bus.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace vantrel {

namespace {
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

LogindSleepNotices::LogindSleepNotices(std::shared_ptr<DbusBus> systemBus, QObject* parent)
    : QObject(parent), m_bus(std::move(systemBus)) {
    if (!m_bus) return;
    // Matched by name, so a logind that starts later is heard too.
    m_subscribed = m_bus->connection().connect(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForSleep"), this,
                                               SLOT(prepareForSleep(bool)));
}

LogindSleepNotices::~LogindSleepNotices() {
    if (m_subscribed)
        m_bus->connection().disconnect(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForSleep"), this,
                                       SLOT(prepareForSleep(bool)));
    letDelayGo();
}

std::uint64_t LogindSleepNotices::add(std::function<void(SystemPowerEvent)> handler) {
    const std::uint64_t id = m_next++;
    m_handlers.emplace(id, std::move(handler));
    takeDelay();
    return id;
}

void LogindSleepNotices::remove(std::uint64_t id) {
    m_handlers.erase(id);
    // Nobody left to ask: sleep needn't wait for us.
    if (m_handlers.empty()) letDelayGo();
}

void LogindSleepNotices::takeDelay() {
    if (m_delay >= 0 || !m_bus || m_handlers.empty()) return;
    const std::optional<QVariantList> reply =
        m_bus->call({kLogind, kLogindPath, kManager, QStringLiteral("Inhibit"),
                     {QStringLiteral("sleep"), QStringLiteral("Vantrel"), QStringLiteral("Setting charging for sleep"),
                      QStringLiteral("delay")}});
    if (!reply || reply->isEmpty()) return;
    const auto descriptor = reply->first().value<QDBusUnixFileDescriptor>();
    // Our own copy, closed on exec: a child must not hold sleep back.
    if (descriptor.isValid()) m_delay = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
}

void LogindSleepNotices::letDelayGo() {
    if (m_delay >= 0) ::close(m_delay);
    m_delay = -1;
}

void LogindSleepNotices::prepareForSleep(bool start) {
    if (start) {
        tell(SystemPowerEvent::willSleep);
        letDelayGo(); // done: the machine may sleep now
    } else {
        takeDelay();
        tell(SystemPowerEvent::hasPoweredOn);
    }
}

void LogindSleepNotices::tell(SystemPowerEvent event) {
    // A handler may remove itself or others.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, handler] : m_handlers) ids.push_back(id);
    for (std::uint64_t id : ids)
        if (auto it = m_handlers.find(id); it != m_handlers.end()) {
            auto handler = it->second;
            handler(event);
        }
}

} // namespace vantrel
