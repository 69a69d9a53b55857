#pragma once

#include "shared/charge/charge_vocabulary.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace vantrel {

class ChargeAuthorizations;

// The app's proof for the helper: one long-lived authorization whose form
// travels with every interactive change, extended with a right when the
// helper names one, and one-shot administrator authorizations.
class ChargeAuthorizer {
public:
    enum class Outcome { granted, cancelled, denied };
    struct AdminForm {
        QByteArray form;
        std::function<void()> release; // revokes its rights; runs once
    };

    explicit ChargeAuthorizer(ChargeAuthorizations& system) : m_system(system) {}
    ~ChargeAuthorizer();
    ChargeAuthorizer(const ChargeAuthorizer&) = delete;
    ChargeAuthorizer& operator=(const ChargeAuthorizer&) = delete;

    std::optional<QByteArray> sharedExternalForm();
    Outcome authorize(ChargeRight right);
    std::optional<AdminForm> adminAuthorization();
    bool confirmAdministrator(const QString& prompt);

private:
    ChargeAuthorizations& m_system;
    std::optional<QByteArray> m_shared;
};

} // namespace vantrel
