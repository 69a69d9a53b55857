#include "automation/consent/agent_access_store.h"

#include "kit/base/clock.h"
#include "kit/base/json.h"
#include "platform/core/user_defaults.h"

#include <QUuid>

namespace vantrel {

AgentAccessStore::AgentAccessStore(UserDefaults& defaults, const Clock& clock, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_clock(clock) {
    m_settings = decode(m_defaults.data(QString::fromLatin1(kAgentAccessSettingsKey)));
}

AgentAccessSettings AgentAccessStore::decode(const QByteArray& stored) {
    if (stored.isEmpty()) return {};
    return json::decodeSettings(stored, AgentAccessSettings{});
}

void AgentAccessStore::setSettings(const AgentAccessSettings& settings) {
    if (settings == m_settings) return;
    m_settings = settings;
    saveSettings();
    Q_EMIT changed();
}

void AgentAccessStore::saveSettings() {
    const QByteArray bytes = json::encode(m_settings);
    if (bytes.isEmpty()) return; // nothing stored; the previous value stays
    m_defaults.setValue(QString::fromLatin1(kAgentAccessSettingsKey), bytes);
}

QString AgentAccessStore::issueConfirmToken(const QString& action, const QString& arguments, const QString& client) {
    const QDateTime now = m_clock.now();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second.expires <= now) it = m_pending.erase(it);
        else ++it;
    }
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_pending[token] = PendingConfirmation{action, arguments, client, now.addMSecs(qint64(kTokenLifetime * 1000))};
    return token;
}

} // namespace vantrel
