#include "automation/links/link_confirmation.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "platform/alerts/alerts.h"

namespace vantrel {

LinkConfirmation::LinkConfirmation(MainLoop& loop, Asker asker)
    : m_loop(loop), m_asker(std::move(asker)), m_quietUntil(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)) {}

LinkConfirmation::~LinkConfirmation() { *m_alive = false; }

LinkConfirmation::Asker LinkConfirmation::alertAsker(Alerts& alerts) {
    return [&alerts](const Question& question, std::function<void(bool)> answer) {
        AlertRequest request;
        request.style = AlertStyle::warning;
        request.messageText = question.title;
        request.informativeText = question.informativeText;
        request.buttons = {question.defaultButton, question.allowButton};
        answer(alerts.runModal(request) == 1);
    };
}

QString LinkConfirmation::informativeText(const QString& actionPhrase) {
    return QStringLiteral("A link asked Vantrel to ") + actionPhrase +
           QStringLiteral(". Links can come from any app or web page, so only allow this if you started it. "
                          "Charging changes also need an administrator to allow links in Battery Care \u203A "
                          "Settings \u203A Unattended Changes.");
}

void LinkConfirmation::ask(const QString& title, const QString& actionPhrase, std::function<void(bool)> completion) {
    if (m_showing || m_loop.clock().now() < m_quietUntil) return;
    m_showing = true;
    Question question{title, informativeText(actionPhrase), QStringLiteral("Don't Allow"), QStringLiteral("Allow")};
    std::weak_ptr<bool> alive = m_alive;
    m_loop.post([this, alive, question, completion = std::move(completion)] {
        if (alive.expired()) return;
        if (m_bringToFront) m_bringToFront();
        auto answered = std::make_shared<bool>(false);
        auto answer = [this, alive, answered, completion](bool allowed) {
            if (alive.expired() || *answered) return;
            *answered = true;
            m_showing = false;
            if (!allowed) m_quietUntil = m_loop.clock().now().addMSecs(qint64(kQuietPeriod * 1000));
            if (completion) completion(allowed);
        };
        if (m_asker) m_asker(question, answer);
        else answer(false);
    });
}

} // namespace vantrel
