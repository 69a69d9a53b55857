#pragma once

#include "kit/base/main_loop.h"
#include "shared/charge/charge_messages.h"
#include "tools/battery_care/services/charge_authorizer.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vantrel {

class ChargeAuthorizations;
class ChargeHelperService;
class HelperTransport;

// The app's end of the charge helper: one connection, the hello handshake,
// one request at a time across the whole app, the changes with the right
// the helper names, and installing and removing the helper.
class BatteryHelperClient {
public:
    enum class InstallState { notInstalled, needsApproval, installed, needsUpdate };
    struct LegacyInstallation {
        bool programIsMissing = false;
        bool operator==(const LegacyInstallation&) const = default;
    };
    template <class T>
    using Callback = std::function<void(T)>;
    using Body = std::function<void(std::function<void()> leave)>;

    static constexpr double kRestartPause = 1.0;
    static constexpr int kHelloAttempts = 3;

    BatteryHelperClient(MainLoop& loop, ChargeHelperService& service, ChargeAuthorizations& authorizations,
                        std::unique_ptr<HelperTransport> transport, QString bundleIdentifier, QString appBuild);
    ~BatteryHelperClient();

    // Installation state and checks.
    static InstallState installState(const ChargeHelperService& service);
    static std::optional<LegacyInstallation> legacyHelperInstalled(const ChargeHelperService& service);
    std::optional<QString> testCopyProblem() const;
    static std::optional<QString> locationProblem(const ChargeHelperService& service);

    // Installation and removal; none: done.
    void install(Callback<std::optional<QString>> done);
    void remove(bool force, Callback<std::optional<QString>> done);
    void reinstall(bool unregisteringFirst, Callback<std::optional<QString>> done);

    // Connection and handshake.
    void negotiate(Callback<bool> done);
    void dropConnection();

    // Requests. `serialized` runs one body at a time for every client of the app.
    static void serialized(Body body);
    void request(HelperMethod method, const QByteArray& body, Callback<std::optional<HelperReply>> done);
    void status(Callback<std::optional<HelperStatus>> done);
    void fetchStatus(Callback<std::optional<HelperReply>> done);

    // Changes.
    void apply(const ChargeConfig& config, ChargeOrigin origin, bool mayAsk, Callback<std::optional<HelperReply>> done);
    void sendConfig(const ChargeConfig& config, ChargeOrigin origin, bool mayAsk, Callback<std::optional<HelperReply>> done);
    void setPowerModes(std::optional<bool> lowPowerOnBattery, std::optional<bool> lowPowerOnCharger, std::optional<bool> highPowerOnCharger, ChargeOrigin origin, bool mayAsk,
                       Callback<std::optional<HelperReply>> done);
    void setLidAwake(bool on, ChargeOrigin origin, bool mayAsk, Callback<bool> done);
    void setPolicy(const AutomationPolicy& policy, Callback<std::optional<HelperStatus>> done);
    void allowDowngrade(Callback<bool> done);
    void prepareForRemoval(Callback<bool> done);

    const std::optional<QString>& lastProblem() const { return m_lastProblem; }
    std::optional<HelperError> lastReplyError() const { return m_lastReplyError; }
    bool lastNeededAdministrator() const { return m_lastNeededAdministrator; }
    bool removalCanBeForced() const { return m_removalCanBeForced; }
    bool helperIsOutdated() const { return m_helperIsOutdated; }
    bool negotiated() const { return m_negotiated; }
    std::function<void()> onInterrupted;

    // Process-wide memory of restarts asked for (tests reset it).
    static void resetProcessMemory();

private:
    void helloAttempt(int attempt, Callback<bool> done);
    void requestAttempt(int retry, HelperMethod method, const QByteArray& body, Callback<std::optional<HelperReply>> done);
    void changeWithApproval(HelperMethod method, const QByteArray& body, bool interactive, bool mayAsk,
                            std::optional<std::int64_t> lidGeneration, Callback<std::optional<HelperReply>> done);
    void adminOperation(HelperMethod method, std::function<QByteArray(const QByteArray& form)> encodeBody,
                        Callback<std::optional<HelperReply>> done);
    void needApproval();

    MainLoop& m_loop;
    ChargeHelperService& m_service;
    std::unique_ptr<HelperTransport> m_transport;
    ChargeAuthorizer m_authorizer;
    QString m_bundleIdentifier;
    QString m_appBuild;
    bool m_negotiated = false;
    std::optional<QString> m_lastProblem;
    bool m_lastNeededAdministrator = false;
    std::optional<HelperError> m_lastReplyError;
    bool m_removalCanBeForced = false;
    bool m_helperIsOutdated = false;
    std::int64_t m_lidGeneration = 0;
    ScopedTimer m_pause;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
