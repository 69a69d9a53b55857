#include "platform/alerts/alerts.h"

#include "platform/alerts/qt_alerts.h"

#include <cstdio>

namespace vantrel {

QStringList alertButtons(const AlertRequest& request) {
    return request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons;
}

int ScriptedAlerts::runModal(const AlertRequest& request) {
    m_shown.push_back(request);
    if (m_echo) {
        const QByteArray line = ("alert: " + request.messageText + " | " + request.informativeText + '\n').toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
    if (m_answers.empty()) return 0;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::unique_ptr<Alerts> makeAlerts() {
    if (qEnvironmentVariableIsSet("VANTREL_SCRIPTED_ALERTS")) return std::make_unique<ScriptedAlerts>(true);
    return std::make_unique<QtAlerts>();
}

} // namespace vantrel
