#include "tools/battery_care/services/charge_authorizer.h"

#include "platform/charge/charge_helper_service.h"

#include <memory>

namespace vantrel {

namespace {
ChargeAuthorizer::Outcome outcomeOf(ChargeAuthorizations::Answer a) {
    switch (a) {
    case ChargeAuthorizations::Answer::granted: return ChargeAuthorizer::Outcome::granted;
    case ChargeAuthorizations::Answer::cancelled: return ChargeAuthorizer::Outcome::cancelled;
    case ChargeAuthorizations::Answer::denied: return ChargeAuthorizer::Outcome::denied;
    }
    return ChargeAuthorizer::Outcome::denied;
}
} // namespace

ChargeAuthorizer::~ChargeAuthorizer() {
    if (m_shared) m_system.release(*m_shared, false); // rights granted to the user's session stay theirs
}

std::optional<QByteArray> ChargeAuthorizer::sharedExternalForm() {
    if (!m_shared) m_shared = m_system.create();
    return m_shared;
}

ChargeAuthorizer::Outcome ChargeAuthorizer::authorize(ChargeRight right) {
    const auto form = sharedExternalForm();
    if (!form) return Outcome::denied;
    return outcomeOf(m_system.extend(*form, rawValue(right), prompt(right)));
}

std::optional<ChargeAuthorizer::AdminForm> ChargeAuthorizer::adminAuthorization() {
    const auto form = m_system.create();
    if (!form) return std::nullopt;
    if (m_system.extend(*form, rawValue(ChargeRight::admin), prompt(ChargeRight::admin)) != ChargeAuthorizations::Answer::granted) {
        m_system.release(*form, true);
        return std::nullopt;
    }
    auto released = std::make_shared<bool>(false);
    ChargeAuthorizations* system = &m_system;
    QByteArray copy = *form;
    return AdminForm{*form, [system, copy, released] {
                         if (*released) return;
                         *released = true;
                         system->release(copy, true);
                     }};
}

bool ChargeAuthorizer::confirmAdministrator(const QString& prompt) {
    const auto form = m_system.create();
    if (!form) return false;
    const bool granted = m_system.extend(*form, QStringLiteral("system.privilege.admin"), prompt) == ChargeAuthorizations::Answer::granted;
    m_system.release(*form, true);
    return granted;
}

} // namespace vantrel
