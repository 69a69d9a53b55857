#pragma once

// The rest of what the charge helper needs of the system: the power-settings
// tool, who sits at the console, and the rights database.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace vantrel {

class SimSharedState;

// Runs the power-settings tool (pmset's arguments, without its path); its
// output on exit status 0, else none.
class PowerSettingsTool {
public:
    virtual ~PowerSettingsTool() = default;
    virtual std::optional<QString> run(const QStringList& arguments) = 0;
};

// A machine without the tool: every command fails.
class NoPowerSettingsTool final : public PowerSettingsTool {
public:
    std::optional<QString> run(const QStringList&) override { return std::nullopt; }
};

// The simulated Mac's pmset, under "pmset" in the shared state:
// {"settings": {"b.lowpowermode": 0, ...}, "sleepDisabled": bool,
//  "failing": bool, "runs": [[args...]]}; seeded from the scenario's "pmset".
class SimPowerSettingsTool final : public PowerSettingsTool {
public:
    SimPowerSettingsTool(SimSharedState& state, const QByteArray& scenarioSectionJson);
    std::optional<QString> run(const QStringList& arguments) override;

private:
    SimSharedState& m_state;
    QByteArray m_scenario;
};

// Who is at the console, and which user a peer counts as.
class ConsoleUsers {
public:
    virtual ~ConsoleUsers() = default;
    // None when nobody is, or root is (root is never the console user).
    virtual std::optional<std::uint32_t> consoleUid() const = 0;
    // The user a peer process of this uid stands for.
    virtual std::uint32_t userOf(std::uint32_t peerUid) const { return peerUid; }
};

// logind's active user on seat0, read from its seat file under `runRoot`.
class LogindConsoleUsers final : public ConsoleUsers {
public:
    explicit LogindConsoleUsers(QString runRoot = QStringLiteral("/run"));
    std::optional<std::uint32_t> consoleUid() const override;

private:
    QString m_runRoot;
};

// The simulated Mac: "console.uid" in the shared state (501 unless scripted);
// the user who started the simulated Mac ("simOwnerUid") stands for 501.
class SimConsoleUsers final : public ConsoleUsers {
public:
    explicit SimConsoleUsers(SimSharedState& state) : m_state(state) {}
    std::optional<std::uint32_t> consoleUid() const override;
    std::uint32_t userOf(std::uint32_t peerUid) const override;

private:
    SimSharedState& m_state;
};

// The rights database as the helper uses it; the external forms are those
// the app's authorizer made, honoured only from the process that made them.
class ChargeAuthority {
public:
    virtual ~ChargeAuthority() = default;
    // None when there is no definition or it can't be read.
    virtual std::optional<nlohmann::json> definition(const QString& right) const = 0;
    virtual bool setDefinition(const QString& right, const nlohmann::json& definition, const QString& prompt) = 0;
    virtual void removeDefinition(const QString& right) = 0;
    // Whether the form holds the right, asking nobody; false for a form made
    // by another process or user.
    virtual bool holds(const QByteArray& form, const QString& right, std::int64_t peerPid, std::uint32_t peerUid) = 0;
};

// A system without a usable rights database: nothing is ever defined.
class NoChargeAuthority final : public ChargeAuthority {
public:
    std::optional<nlohmann::json> definition(const QString&) const override;
    bool setDefinition(const QString&, const nlohmann::json&, const QString&) override { return false; }
    void removeDefinition(const QString&) override {}
    bool holds(const QByteArray&, const QString&, std::int64_t, std::uint32_t) override { return false; }
};

// The simulated Mac's rights database under "authority" in the shared state:
// {"rights": {name: definition}, "refusesDefinitions": bool,
//  "forms": {hex: {"pid", "uid", "rights": [names], "alive": bool}},
//  "answers": ["granted" | "cancelled" | "denied", ...], "prompts": [texts]}.
class SimChargeAuthority final : public ChargeAuthority {
public:
    explicit SimChargeAuthority(SimSharedState& state) : m_state(state) {}
    std::optional<nlohmann::json> definition(const QString& right) const override;
    bool setDefinition(const QString& right, const nlohmann::json& definition, const QString& prompt) override;
    void removeDefinition(const QString& right) override;
    bool holds(const QByteArray& form, const QString& right, std::int64_t peerPid, std::uint32_t peerUid) override;

    // The app's side: a new 32-byte form owned by this process and user.
    std::optional<QByteArray> createForm(std::int64_t pid, std::uint32_t uid);
    // Asks "the user" (the next scripted answer, granted when none is left)
    // for the right; records the prompt. "granted", "cancelled" or "denied".
    QString extend(const QByteArray& form, const QString& right, const QString& prompt);
    // Frees the form; with `destroy` its rights go at once.
    void release(const QByteArray& form, bool destroy);

private:
    SimSharedState& m_state;
};

} // namespace vantrel
