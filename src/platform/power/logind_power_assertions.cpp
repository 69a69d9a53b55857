#include "platform/power/logind_power_assertions.h"

#include "platform/dbus/dbus_bus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kWho = QStringLiteral("Vantrel");

bool keepsDisplayOn(const QString& type) {
    return type == u"PreventUserIdleDisplaySleep" || type == u"NoDisplaySleepAssertion";
}

// What logind calls a lock, as the assertion type a Mac would list.
std::optional<QString> assertionType(const QString& what) {
    const QStringList parts = what.split(QLatin1Char(':'));
    if (parts.contains(QStringLiteral("sleep"))) return QStringLiteral("PreventSystemSleep");
    if (parts.contains(QStringLiteral("idle"))) return QStringLiteral("PreventUserIdleSystemSleep");
    return std::nullopt;
}

QString processName(std::uint32_t pid) {
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

LogindPowerAssertions::LogindPowerAssertions(std::shared_ptr<DbusBus> systemBus, std::shared_ptr<DbusBus> sessionBus)
    : m_system(std::move(systemBus)), m_session(std::move(sessionBus)) {}

LogindPowerAssertions::~LogindPowerAssertions() {
    std::lock_guard lock(m_mutex);
    for (auto& [id, held] : m_held) let(held);
}

std::optional<std::uint32_t> LogindPowerAssertions::create(const QString& type, int level, const QString& name) {
    if (type.isEmpty()) return std::nullopt;
    Held held{type, name, -1, std::nullopt, level != 0};
    if (held.isOn) {
        if (m_system) {
            const std::optional<QVariantList> reply = m_system->call(
                {kLogind, kLogindPath, kManager, QStringLiteral("Inhibit"),
                 {QStringLiteral("idle"), kWho, name, QStringLiteral("block")}});
            if (reply && !reply->isEmpty()) {
                const auto descriptor = reply->first().value<QDBusUnixFileDescriptor>();
                // Our own copy, closed on exec: a child we start must not keep the lock alive.
                if (descriptor.isValid()) held.fd = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
            }
        }
        if (keepsDisplayOn(type) && m_session) {
            const std::optional<QVariantList> reply =
                m_session->call({kScreenSaver, kScreenSaverPath, kScreenSaver, QStringLiteral("Inhibit"), {kWho, name}});
            if (reply && !reply->isEmpty()) held.cookie = reply->first().toUInt();
        }
        if (held.fd < 0 && !held.cookie) return std::nullopt; // nobody took it
    }
    std::lock_guard lock(m_mutex);
    const std::uint32_t id = m_next++;
    m_held.emplace(id, std::move(held));
    return id;
}

void LogindPowerAssertions::let(Held& held) {
    if (held.fd >= 0) ::close(held.fd);
    held.fd = -1;
    if (held.cookie && m_session)
        m_session->call({kScreenSaver, kScreenSaverPath, kScreenSaver, QStringLiteral("UnInhibit"), {*held.cookie}});
    held.cookie.reset();
}

bool LogindPowerAssertions::release(std::uint32_t id) {
    std::lock_guard lock(m_mutex);
    const auto it = m_held.find(id);
    if (it == m_held.end()) return false;
    let(it->second);
    m_held.erase(it);
    return true;
}

std::optional<std::vector<PowerAssertionRecord>> LogindPowerAssertions::list() const {
    if (!m_system) return std::nullopt;
    const std::optional<QVariantList> reply =
        m_system->call({kLogind, kLogindPath, kManager, QStringLiteral("ListInhibitors"), {}});
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>()) return std::nullopt;
    std::vector<PowerAssertionRecord> records;
    const qint64 self = ::getpid();
    std::lock_guard lock(m_mutex);
    std::map<std::uint32_t, bool> matched;
    const QDBusArgument list = reply->first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        const std::optional<QString> type = assertionType(what);
        if (!type) continue; // shutdown, lid and key locks are no power assertions
        PowerAssertionRecord r;
        r.pid = std::int32_t(pid);
        r.process = processName(pid);
        if (r.process.isEmpty()) r.process = who;
        r.type = *type;
        r.name = why;
        // Our own locks carry our ids and the type they were asked for.
        if (qint64(pid) == self) {
            for (const auto& [id, held] : m_held) {
                if (matched[id] || held.fd < 0 || held.name != why) continue;
                matched[id] = true;
                r.id = id;
                r.type = held.type;
                break;
            }
        }
        records.push_back(std::move(r));
    }
    list.endArray();
    // Display-only assertions of ours live with the screen saver, not logind; "off" ones nowhere.
    for (const auto& [id, held] : m_held) {
        if (matched[id] || (held.fd >= 0 && held.isOn)) continue;
        records.push_back({std::int32_t(self), processName(std::uint32_t(self)), held.type, held.name, id, held.isOn});
    }
    return records;
}

} // namespace vantrel
