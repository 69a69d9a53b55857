#pragma once

#include "automation/consent/agent_access_settings.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <map>

namespace vantrel {

class Clock;
class UserDefaults;

// A confirm token's binding: what it was issued for, and until when.
struct PendingConfirmation {
    QString action;
    QString arguments; // the arguments as compact JSON with sorted keys
    QString client;
    QDateTime expires;
};

// The agents' consent switches and the short-lived confirm tokens of actions
// that cannot be undone. Main thread only.
class AgentAccessStore final : public QObject {
    Q_OBJECT
public:
    static constexpr double kTokenLifetime = 120.0;

    AgentAccessStore(UserDefaults& defaults, const Clock& clock, QObject* parent = nullptr);

    const AgentAccessSettings& settings() const { return m_settings; }
    // An equal value does nothing; a different one is saved at once and announced.
    void setSettings(const AgentAccessSettings& settings);

    // Drops expired tokens, then issues a new one bound to these values.
    QString issueConfirmToken(const QString& action, const QString& arguments, const QString& client);

    // Read and changed directly by the running of actions (a presented token
    // is removed before it is checked). Never stored.
    std::map<QString, PendingConfirmation>& pending() { return m_pending; }

    // Decodes stored settings; anything unusable gives all switches off.
    static AgentAccessSettings decode(const QByteArray& stored);

Q_SIGNALS:
    void changed();

private:
    void saveSettings();

    UserDefaults& m_defaults;
    const Clock& m_clock;
    AgentAccessSettings m_settings;
    std::map<QString, PendingConfirmation> m_pending;
};

} // namespace vantrel
