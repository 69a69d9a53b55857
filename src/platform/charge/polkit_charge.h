#pragma once

// The charge helper's rights on a Linux desktop: polkit actions. The helper
// keeps the rights' definitions in a file of its own and writes the policy
// file polkitd reads from them; a right is held when polkit authorizes the
// peer process itself. The app asks polkit for its own process, with the
// person at the machine answering through the desktop's authentication agent.

#include "platform/charge/charge_helper_service.h"
#include "platform/charge/charge_system.h"

#include <QString>
#include <memory>

namespace vantrel {

class DbusBus;

// A polkit action id from a right's name: polkit takes lower case only.
QString polkitActionId(const QString& right);
// The policy file for the defined rights (name → definition, prompt).
QByteArray polkitPolicy(const nlohmann::json& definitions);

// What polkit answered for one subject and action.
enum class PolkitAnswer { authorized, notAuthorized, dismissed, unavailable };
// Asks polkit whether process `pid` (of `uid`) may take `action`; with
// `interactive` the desktop's agent may ask the person at the machine.
PolkitAnswer checkPolkit(DbusBus& systemBus, std::int64_t pid, std::uint32_t uid, const QString& action, bool interactive,
                         int timeoutMs);

class PolkitChargeAuthority final : public ChargeAuthority {
public:
    // `definitionsFile` holds {right: {"definition", "prompt"}}; `policyFile`
    // is where polkitd reads the actions.
    PolkitChargeAuthority(std::shared_ptr<DbusBus> systemBus, QString definitionsFile, QString policyFile);
    std::optional<nlohmann::json> definition(const QString& right) const override;
    bool setDefinition(const QString& right, const nlohmann::json& definition, const QString& prompt) override;
    void removeDefinition(const QString& right) override;
    // The administrator right is never kept by polkit, so the helper asks for
    // it itself, through the peer's agent; the others are checked silently.
    bool holds(const QByteArray& form, const QString& right, std::int64_t peerPid, std::uint32_t peerUid) override;

    static constexpr int kSilentCheckMs = 5000;
    static constexpr int kAskingCheckMs = 120000;

private:
    nlohmann::json readAll() const;
    bool writeAll(const nlohmann::json& all);

    std::shared_ptr<DbusBus> m_bus;
    QString m_definitions;
    QString m_policy;
};

// The app's side: forms are random tokens of this process; extending one
// asks polkit for this very process, so polkit keeps the answer for the
// helper's check of the same process.
class PolkitChargeAuthorizations final : public ChargeAuthorizations {
public:
    // Connects to the system bus at `address` when first asked.
    explicit PolkitChargeAuthorizations(QString systemBusAddress) : m_address(std::move(systemBusAddress)) {}
    std::optional<QByteArray> create() override;
    Answer extend(const QByteArray& form, const QString& right, const QString& prompt) override;
    void release(const QByteArray& form, bool destroy) override;

private:
    QString m_address;
    std::shared_ptr<DbusBus> m_bus;
};

} // namespace vantrel
