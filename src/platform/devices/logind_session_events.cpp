#include "platform/devices/logind_session_events.h"

#include "platform/dbus/dbus_bus.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <unistd.h>

namespace vantrel {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QString objectPath(const std::optional<QVariantList>& reply) {
    if (!reply || reply->isEmpty()) return {};
    return reply->front().value<QDBusObjectPath>().path();
}

} // namespace

LogindSessionEvents::LogindSessionEvents(std::shared_ptr<DbusBus> systemBus, const QString& sessionID)
    : m_bus(std::move(systemBus)) {
    if (!m_bus) return;
    m_path = sessionID.isEmpty()
                 ? objectPath(m_bus->call({kLogind, kManagerPath, kManager, QStringLiteral("GetSessionByPID"),
                                           {QVariant::fromValue(std::uint32_t(::getpid()))}}))
                 : objectPath(m_bus->call({kLogind, kManagerPath, kManager, QStringLiteral("GetSession"), {sessionID}}));
    if (!m_path.isEmpty()) {
        if (const auto properties = m_bus->properties(kLogind, m_path, kSession)) {
            m_active = properties->value(QStringLiteral("Active"), true).toBool();
            m_locked = properties->value(QStringLiteral("LockedHint"), false).toBool();
        }
    }
    m_subscribed = subscribe(true);
}

LogindSessionEvents::~LogindSessionEvents() {
    if (m_subscribed) subscribe(false);
}

bool LogindSessionEvents::subscribe(bool on) {
    QDBusConnection c = m_bus->connection();
    const auto hook = [&](const QString& path, const QString& interface, const QString& name, const QStringList& match,
                          const QString& signature, const char* slot) {
        return on ? c.connect(kLogind, path, interface, name, match, signature, this, slot)
                  : c.disconnect(kLogind, path, interface, name, match, signature, this, slot);
    };
    bool ok = hook(kManagerPath, kManager, QStringLiteral("PrepareForSleep"), {}, QStringLiteral("b"),
                   SLOT(prepareForSleep(bool)));
    if (m_path.isEmpty()) return ok;
    ok = hook(m_path, kProperties, QStringLiteral("PropertiesChanged"), {kSession}, QStringLiteral("sa{sv}as"),
              SLOT(propertiesChanged(QString, QVariantMap, QStringList))) && ok;
    ok = hook(m_path, kSession, QStringLiteral("Lock"), {}, QString(), SLOT(locked())) && ok;
    ok = hook(m_path, kSession, QStringLiteral("Unlock"), {}, QString(), SLOT(unlocked())) && ok;
    return ok;
}

SessionObserverToken LogindSessionEvents::observe(SessionEvent event, std::function<void()> handler) {
    const SessionObserverToken token = m_next++;
    m_observers.emplace(token, std::make_pair(event, std::move(handler)));
    return token;
}

void LogindSessionEvents::removeObserver(SessionObserverToken token) { m_observers.erase(token); }

void LogindSessionEvents::post(SessionEvent event) {
    // A handler may remove observers: go over a copy.
    const auto observers = m_observers;
    for (const auto& [token, observer] : observers)
        if (observer.first == event && m_observers.contains(token)) observer.second();
}

void LogindSessionEvents::propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface != kSession) return;
    if (auto it = changed.find(QStringLiteral("LockedHint")); it != changed.end()) m_locked = it->toBool();
    auto active = changed.find(QStringLiteral("Active"));
    if (active == changed.end() || active->toBool() == m_active) return;
    m_active = active->toBool();
    post(m_active ? SessionEvent::sessionBecameActive : SessionEvent::sessionResigned);
}

void LogindSessionEvents::locked() {
    m_locked = true;
    post(SessionEvent::screenLocked);
}

void LogindSessionEvents::unlocked() {
    m_locked = false;
    post(SessionEvent::screenUnlocked);
}

void LogindSessionEvents::prepareForSleep(bool sleeping) { post(sleeping ? SessionEvent::willSleep : SessionEvent::didWake); }

} // namespace vantrel
