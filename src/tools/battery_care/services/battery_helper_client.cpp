#include "tools/battery_care/services/battery_helper_client.h"

#include "platform/charge/charge_helper_service.h"
#include "tools/battery_care/services/helper_transport.h"

#include <deque>

namespace vantrel {

namespace {

const QString kNotAnswering = QStringLiteral("The charging helper isn't answering.");
const QString kDidNotUpdate = QStringLiteral("The charging helper didn't update. Remove it, then install it again.");
const QString kChangeNeedsApproval = QStringLiteral("This change needs an administrator's approval, so nothing changed.");
const QString kAdminNeedsApproval = QStringLiteral("This needs an administrator's approval, so nothing changed.");

struct ProcessMemory {
    bool signatureRestartAsked = false;
    std::set<QString> updateRestartsAsked;
    bool gateBusy = false;
    std::deque<std::function<void()>> gateQueue;
};
ProcessMemory& memory() {
    static ProcessMemory m;
    return m;
}

} // namespace

BatteryHelperClient::BatteryHelperClient(MainLoop& loop, ChargeHelperService& service, ChargeAuthorizations& authorizations,
                                         std::unique_ptr<HelperTransport> transport, QString bundleIdentifier, QString appBuild)
    : m_loop(loop), m_service(service), m_transport(std::move(transport)), m_authorizer(authorizations),
      m_bundleIdentifier(std::move(bundleIdentifier)), m_appBuild(std::move(appBuild)) {
    m_transport->onInvalidated = [this] { m_negotiated = false; };
}

BatteryHelperClient::~BatteryHelperClient() {
    *m_alive = false;
    m_transport->onInvalidated = nullptr;
}

void BatteryHelperClient::resetProcessMemory() {
    memory().signatureRestartAsked = false;
    memory().updateRestartsAsked.clear();
}

// --- installation state and checks ---

BatteryHelperClient::InstallState BatteryHelperClient::installState(const ChargeHelperService& service) {
    switch (service.status()) {
    case ChargeHelperService::Status::enabled: return InstallState::installed;
    case ChargeHelperService::Status::requiresApproval: return InstallState::needsApproval;
    case ChargeHelperService::Status::notRegistered: break;
    }
    return legacyHelperInstalled(service) ? InstallState::needsUpdate : InstallState::notInstalled;
}

std::optional<BatteryHelperClient::LegacyInstallation> BatteryHelperClient::legacyHelperInstalled(const ChargeHelperService& service) {
    const auto missing = service.legacyProgramIsMissing();
    if (!missing) return std::nullopt;
    return LegacyInstallation{*missing};
}

std::optional<QString> BatteryHelperClient::testCopyProblem() const {
    if (m_bundleIdentifier == chargeBundleIdentifier()) return std::nullopt;
    return QStringLiteral("This test copy of Vantrel doesn't use the charging helper.");
}

std::optional<QString> BatteryHelperClient::locationProblem(const ChargeHelperService& service) {
    if (service.appLocationIsTrusted()) return std::nullopt;
    return QStringLiteral("Move Vantrel to the Applications folder, open it from there, then try again.");
}

// --- install and remove ---

void BatteryHelperClient::install(Callback<std::optional<QString>> done) {
    if (auto p = testCopyProblem()) return done(p);
    if (auto p = locationProblem(m_service)) return done(p);
    if (const auto error = m_service.registerHelper(); error && error->code != 11 && error->code != 12)
        return done(QStringLiteral("macOS didn't add the helper: ") + error->description);
    if (m_service.status() == ChargeHelperService::Status::requiresApproval) m_service.openLoginItems();
    done(std::nullopt);
}

void BatteryHelperClient::remove(bool force, Callback<std::optional<QString>> done) {
    m_removalCanBeForced = false;
    if (auto p = testCopyProblem()) return done(p);
    auto unregister = [this, done] {
        dropConnection();
        if (const auto error = m_service.unregisterHelper(); error && error->code != 6)
            return done(QStringLiteral("macOS didn't remove the helper: ") + error->description);
        done(std::nullopt);
    };
    if (force) {
        if (!m_authorizer.confirmAdministrator(QStringLiteral("Vantrel wants to remove its charging helper.")))
            return done(QStringLiteral("Removing the helper needs an administrator's approval."));
        return unregister();
    }
    if (m_service.status() != ChargeHelperService::Status::enabled) return unregister();
    std::weak_ptr<bool> alive = m_alive;
    serialized([this, alive, done, unregister](std::function<void()> leave) {
        prepareForRemoval([this, alive, done, unregister, leave](bool handedBack) {
            leave();
            if (!alive.lock()) return;
            if (handedBack) return unregister();
            if (!m_lastReplyError) m_removalCanBeForced = !m_lastNeededAdministrator;
            else {
                const HelperError e = *m_lastReplyError;
                m_removalCanBeForced = e == HelperError::incompatibleProtocol || e == HelperError::handshakeRequired ||
                                       e == HelperError::authorizationUnavailable || e == HelperError::storageUntrusted;
            }
            done(m_lastProblem ? m_lastProblem : QStringLiteral("The charging helper didn't hand charging back, so it wasn't removed."));
        });
    });
}

void BatteryHelperClient::reinstall(bool unregisteringFirst, Callback<std::optional<QString>> done) {
    if (auto p = testCopyProblem()) return done(p);
    dropConnection();
    if (unregisteringFirst) (void)m_service.unregisterHelper();
    install(std::move(done));
}

// --- connection and handshake ---

void BatteryHelperClient::dropConnection() {
    m_transport->drop();
    m_negotiated = false;
}

void BatteryHelperClient::negotiate(Callback<bool> done) {
    if (auto p = testCopyProblem()) {
        m_lastProblem = p;
        return done(false);
    }
    if (m_negotiated) return done(true);
    helloAttempt(0, std::move(done));
}

void BatteryHelperClient::helloAttempt(int attempt, Callback<bool> done) {
    std::weak_ptr<bool> alive = m_alive;
    auto again = [this, alive, attempt, done] {
        m_pause.after(m_loop, kRestartPause, [this, alive, attempt, done] {
            if (!alive.lock()) return;
            if (attempt + 1 >= kHelloAttempts) return done(false);
            helloAttempt(attempt + 1, done);
        });
    };
    m_transport->exchange(HelperMethod::hello, encode(HelloRequest{kChargeProtocolVersion, m_appBuild}),
                          [this, alive, done, again](HelperOutcome outcome) {
        if (!alive.lock()) return;
        if (outcome.signatureRejected) {
            if (memory().signatureRestartAsked) {
                m_lastProblem = kNotAnswering;
                return done(false);
            }
            memory().signatureRestartAsked = true;
            dropConnection();
            m_transport->exchange(HelperMethod::restartForUpdate, {}, [](HelperOutcome) {});
            dropConnection();
            return again();
        }
        if (!outcome.reply) {
            m_lastProblem = kNotAnswering;
            return done(false);
        }
        const HelperReply& r = *outcome.reply;
        const std::int64_t appBuild = buildNumber(m_appBuild).value_or(0);
        const bool older = r.hello && buildNumber(r.hello->helperBuild).value_or(0) < appBuild;
        if (r.error == HelperError::incompatibleProtocol || (r.ok && older)) {
            const QString key = r.hello ? r.hello->helperBuild : QStringLiteral("incompatible");
            if (memory().updateRestartsAsked.contains(key)) {
                m_lastProblem = kDidNotUpdate;
                return done(false);
            }
            memory().updateRestartsAsked.insert(key);
            m_transport->exchange(HelperMethod::restartForUpdate, {}, [](HelperOutcome) {});
            dropConnection();
            return again();
        }
        if (r.ok && r.hello) {
            m_helperIsOutdated = r.hello->isOutdated;
            m_negotiated = true;
            return done(true);
        }
        m_lastProblem = message(r.error.value_or(HelperError::failed));
        done(false);
    });
}

// --- requests ---

void BatteryHelperClient::serialized(Body body) {
    auto leave = [] {
        ProcessMemory& m = memory();
        if (!m.gateQueue.empty()) {
            auto next = std::move(m.gateQueue.front());
            m.gateQueue.pop_front();
            next(); // the turn passes straight on; the gate stays busy
        } else {
            m.gateBusy = false;
        }
    };
    if (!memory().gateBusy) {
        memory().gateBusy = true;
        body(leave);
        return;
    }
    memory().gateQueue.push_back([body, leave] { body(leave); });
}

void BatteryHelperClient::request(HelperMethod method, const QByteArray& body, Callback<std::optional<HelperReply>> done) {
    requestAttempt(0, method, body, std::move(done));
}

void BatteryHelperClient::requestAttempt(int retry, HelperMethod method, const QByteArray& body,
                                         Callback<std::optional<HelperReply>> done) {
    std::weak_ptr<bool> alive = m_alive;
    negotiate([this, alive, retry, method, body, done](bool ready) {
        if (!alive.lock()) return;
        if (!ready) return done(std::nullopt);
        m_transport->exchange(method, body, [this, alive, retry, method, body, done](HelperOutcome outcome) {
            if (!alive.lock()) return;
            if (!outcome.reply) {
                m_lastProblem = kNotAnswering;
                return done(std::nullopt);
            }
            const HelperReply& r = *outcome.reply;
            if (r.error == HelperError::handshakeRequired) {
                m_negotiated = false;
                if (retry >= 1) return done(std::nullopt);
                return requestAttempt(retry + 1, method, body, done);
            }
            if (r.ok) {
                m_lastProblem.reset();
                m_lastReplyError.reset();
            } else {
                m_lastProblem = message(r.error.value_or(HelperError::failed));
                m_lastReplyError = r.error;
            }
            done(r);
        });
    });
}

void BatteryHelperClient::fetchStatus(Callback<std::optional<HelperReply>> done) { request(HelperMethod::status, {}, std::move(done)); }

void BatteryHelperClient::status(Callback<std::optional<HelperStatus>> done) {
    std::weak_ptr<bool> alive = m_alive;
    serialized([this, alive, done](std::function<void()> leave) {
        if (!alive.lock()) return leave();
        fetchStatus([leave, done](std::optional<HelperReply> r) {
            leave();
            done(r ? r->status : std::nullopt);
        });
    });
}

// --- changes ---

void BatteryHelperClient::needApproval() {
    m_lastNeededAdministrator = true;
    m_lastProblem = kChangeNeedsApproval;
}

void BatteryHelperClient::changeWithApproval(HelperMethod method, const QByteArray& body, bool interactive, bool mayAsk,
                                             std::optional<std::int64_t> lidGeneration, Callback<std::optional<HelperReply>> done) {
    m_lastNeededAdministrator = false;
    m_lastReplyError.reset();
    if (lidGeneration && *lidGeneration != m_lidGeneration) return done(std::nullopt);
    std::weak_ptr<bool> alive = m_alive;
    request(method, body, [this, alive, method, body, interactive, mayAsk, lidGeneration, done](std::optional<HelperReply> first) {
        if (!alive.lock()) return;
        if (!first || !interactive || first->error != HelperError::authorizationRequired || !first->right) return done(first);
        if (!mayAsk) {
            needApproval();
            return done(first);
        }
        if (m_authorizer.authorize(*first->right) != ChargeAuthorizer::Outcome::granted) {
            needApproval();
            return done(first);
        }
        if (lidGeneration && *lidGeneration != m_lidGeneration) return done(std::nullopt);
        request(method, body, done); // the same bytes: their form now holds the right
    });
}

void BatteryHelperClient::sendConfig(const ChargeConfig& config, ChargeOrigin origin, bool mayAsk,
                                     Callback<std::optional<HelperReply>> done) {
    const bool interactive = origin == ChargeOrigin::interactive;
    ApplyRequest r{config, origin, interactive ? m_authorizer.sharedExternalForm() : std::nullopt};
    changeWithApproval(HelperMethod::apply, encode(r), interactive, mayAsk, std::nullopt, std::move(done));
}

void BatteryHelperClient::apply(const ChargeConfig& config, ChargeOrigin origin, bool mayAsk, Callback<std::optional<HelperReply>> done) {
    std::weak_ptr<bool> alive = m_alive;
    serialized([this, alive, config, origin, mayAsk, done](std::function<void()> leave) {
        if (!alive.lock()) return leave();
        sendConfig(config, origin, mayAsk, [leave, done](std::optional<HelperReply> r) {
            leave();
            done(std::move(r));
        });
    });
}

void BatteryHelperClient::setPowerModes(std::optional<bool> lowPowerOnBattery, std::optional<bool> lowPowerOnCharger, std::optional<bool> highPowerOnCharger, ChargeOrigin origin,
                                        bool mayAsk, Callback<std::optional<HelperReply>> done) {
    std::weak_ptr<bool> alive = m_alive;
    serialized([=, this](std::function<void()> leave) {
        if (!alive.lock()) return leave();
        const bool interactive = origin == ChargeOrigin::interactive;
        PowerModesRequest r{lowPowerOnBattery, lowPowerOnCharger, highPowerOnCharger, origin,
                            interactive ? m_authorizer.sharedExternalForm() : std::nullopt};
        changeWithApproval(HelperMethod::setPowerModes, encode(r), interactive, mayAsk, std::nullopt,
                           [leave, done](std::optional<HelperReply> reply) {
                               leave();
                               done(std::move(reply));
                           });
    });
}

void BatteryHelperClient::setLidAwake(bool on, ChargeOrigin origin, bool mayAsk, Callback<bool> done) {
    const std::int64_t generation = ++m_lidGeneration;
    if (!on) {
        // Letting go never waits behind other work, and needs no approval.
        m_lastNeededAdministrator = false;
        m_lastReplyError.reset();
        request(HelperMethod::setLidAwake, encode(LidRequest{false, ChargeOrigin::keepAwake, std::nullopt}),
                [done](std::optional<HelperReply> r) { done(r && r->ok); });
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    serialized([=, this](std::function<void()> leave) {
        if (!alive.lock()) return leave();
        const bool interactive = origin == ChargeOrigin::interactive;
        LidRequest r{true, origin, interactive ? m_authorizer.sharedExternalForm() : std::nullopt};
        changeWithApproval(HelperMethod::setLidAwake, encode(r), interactive, mayAsk, generation,
                           [leave, done](std::optional<HelperReply> reply) {
                               leave();
                               done(reply && reply->ok);
                           });
    });
}

void BatteryHelperClient::adminOperation(HelperMethod method, std::function<QByteArray(const QByteArray&)> encodeBody,
                                         Callback<std::optional<HelperReply>> done) {
    m_lastNeededAdministrator = false;
    m_lastReplyError.reset();
    std::weak_ptr<bool> alive = m_alive;
    negotiate([this, alive, method, encodeBody, done](bool ready) {
        if (!alive.lock()) return;
        if (!ready) return done(std::nullopt);
        const auto admin = m_authorizer.adminAuthorization();
        if (!admin) {
            m_lastNeededAdministrator = true;
            m_lastProblem = kAdminNeedsApproval;
            return done(std::nullopt);
        }
        request(method, encodeBody(admin->form), [release = admin->release, done](std::optional<HelperReply> r) {
            release();
            done(std::move(r));
        });
    });
}

void BatteryHelperClient::setPolicy(const AutomationPolicy& policy, Callback<std::optional<HelperStatus>> done) {
    std::weak_ptr<bool> alive = m_alive;
    serialized([=, this](std::function<void()> leave) {
        if (!alive.lock()) return leave();
        adminOperation(HelperMethod::setPolicy, [policy](const QByteArray& form) { return encode(PolicyRequest{policy, form}); },
                       [leave, done](std::optional<HelperReply> r) {
                           leave();
                           done(r && r->ok ? r->status : std::nullopt);
                       });
    });
}

void BatteryHelperClient::allowDowngrade(Callback<bool> done) {
    std::weak_ptr<bool> alive = m_alive;
    serialized([=, this](std::function<void()> leave) {
        if (!alive.lock()) return leave();
        adminOperation(HelperMethod::allowDowngrade, [](const QByteArray& form) { return encode(AdminRequest{form}); },
                       [this, alive, leave, done](std::optional<HelperReply> r) {
                           leave();
                           const bool ok = r && r->ok;
                           if (ok && alive.lock()) m_helperIsOutdated = false;
                           done(ok);
                       });
    });
}

void BatteryHelperClient::prepareForRemoval(Callback<bool> done) {
    adminOperation(HelperMethod::prepareForRemoval, [](const QByteArray& form) { return encode(AdminRequest{form}); },
                   [done](std::optional<HelperReply> r) { done(r && r->ok); });
}

} // namespace vantrel
