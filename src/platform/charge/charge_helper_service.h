#pragma once

// The app's side of the charge helper's installation: the system service
// that runs it, where it listens, and the authorizations the app makes.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace vantrel {

class SimSharedState;

class ChargeHelperService {
public:
    enum class Status { notRegistered, enabled, requiresApproval };
    struct Error {
        int code = 0;
        QString description;
    };

    virtual ~ChargeHelperService() = default;
    virtual Status status() const = 0;
    // Registers the helper with the service manager; none on success.
    virtual std::optional<Error> registerHelper() = 0;
    virtual std::optional<Error> unregisterHelper() = 0;
    // Where the user allows the helper to run.
    virtual void openLoginItems() = 0;
    // Where the running helper listens, and which user must own its end.
    virtual QString socketPath() const = 0;
    virtual std::uint32_t helperUid() const = 0;
    // Starts the helper the way the system would on a first connection.
    virtual void ensureRunning() = 0;
    // The older helper's job: none, else whether its program is missing.
    virtual std::optional<bool> legacyProgramIsMissing() const = 0;
    // Whether the app runs from a place only an administrator can change.
    virtual bool appLocationIsTrusted() const = 0;
};

// Authorizations of the app's own process, in the form the helper checks.
class ChargeAuthorizations {
public:
    enum class Answer { granted, cancelled, denied };
    virtual ~ChargeAuthorizations() = default;
    // A new 32-byte form owned by this process; none when it can't be made.
    virtual std::optional<QByteArray> create() = 0;
    // Asks the person at the machine for `right`, showing `prompt`.
    virtual Answer extend(const QByteArray& form, const QString& right, const QString& prompt) = 0;
    // Frees a form; with `destroy` its rights are revoked at once.
    virtual void release(const QByteArray& form, bool destroy) = 0;
};

// The simulated Mac's service manager, under "serviceManager" in the shared
// state: "status", scripted "registerErrors"/"unregisterErrors" (lists of
// {"code", "description"}, taken one per call), "approvalRequired",
// "loginItemsOpened" (count), "appExecutable" (recorded at registration),
// "appLocation" (default "/Applications/Vantrel.app"), "legacyProgramIsMissing".
// It starts the real helper with --sim on the first connection, once, under
// a lock.
class SimChargeHelperService final : public ChargeHelperService {
public:
    SimChargeHelperService(SimSharedState& state, QString simRoot, QString serviceName, QString helperExecutable);
    Status status() const override;
    std::optional<Error> registerHelper() override;
    std::optional<Error> unregisterHelper() override;
    void openLoginItems() override;
    QString socketPath() const override;
    std::uint32_t helperUid() const override;
    void ensureRunning() override;
    std::optional<bool> legacyProgramIsMissing() const override;
    bool appLocationIsTrusted() const override;

private:
    SimSharedState& m_state;
    QString m_root;
    QString m_serviceName;
    QString m_helper;
};

class SimChargeAuthorizations final : public ChargeAuthorizations {
public:
    explicit SimChargeAuthorizations(SimSharedState& state) : m_state(state) {}
    std::optional<QByteArray> create() override;
    Answer extend(const QByteArray& form, const QString& right, const QString& prompt) override;
    void release(const QByteArray& form, bool destroy) override;

private:
    SimSharedState& m_state;
};

} // namespace vantrel
