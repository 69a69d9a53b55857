#include "helper/charge_helper.h"

#include "helper/legacy_helper_migration.h"
#include "kit/base/clock.h"
#include "platform/charge/charge_hardware.h"
#include "platform/charge/charge_system.h"
#include "platform/power/battery_state.h"
#include "platform/power/power_sources.h"

#include <cerrno>

namespace vantrel {

namespace {
constexpr double kEvaluationPeriod = 10;
constexpr double kIdleExit = 30;
constexpr double kRightsRetry = 30;
constexpr double kDay = 86400;

std::int64_t wanted(PmsetSetting s, bool on) {
    if (!on) return 0;
    return s == PmsetSetting::highPowerOnCharger ? 2 : 1;
}
} // namespace

ChargeHelper::ChargeHelper(ChargeHelperEnvironment env)
    : m_env(std::move(env)), m_rights(*m_env.authority, [this](const QString& c, const QString& l) { log(c, l); }) {}

ChargeHelper::~ChargeHelper() {
    if (m_powerSource) m_env.power->removePowerObserver(m_powerSource);
    if (m_systemPower) m_env.power->removeSystemPowerObserver(m_systemPower);
}

double ChargeHelper::now() const { return m_env.loop->clock().continuousTime(); }

void ChargeHelper::log(const QString& category, const QString& line) const {
    if (m_env.log) m_env.log(category, line);
}

bool ChargeHelper::migrate(std::optional<HelperState>* carriedInto) {
    LegacyHelperMigration::Launchctl launchctl = m_env.launchctl;
    if (!launchctl) launchctl = [](const QStringList&) { return -1; }; // no such tool: nothing is loaded
    LegacyHelperMigration migration(
        m_env.stateBase, launchctl, *m_env.pmset,
        [this](const QString& line) { log("migration", line); }, m_env.trust.owners);
    const auto outcome = migration.run();
    m_lastMigrationAttempt = now();
    m_legacyStillRunning = outcome.legacyStillRunning;
    if (carriedInto && outcome.carried) {
        HelperState s;
        s.config = outcome.carried->config;
        s.configured = true;
        s.calibration = outcome.carried->calibration;
        s.lastCalibration = outcome.carried->lastCalibration;
        s.lastCalibrationRequest = outcome.carried->lastCalibrationRequest;
        *carriedInto = s;
    }
    return m_legacyStillRunning;
}

void ChargeHelper::start() {
    std::optional<HelperState> carried;
    migrate(&carried);
    auto opened = RootDirectory::open(m_env.stateBase, m_env.stateComponents, m_env.createModes, m_env.trust);
    if (auto* dir = std::get_if<std::unique_ptr<RootDirectory>>(&opened)) m_directory = std::move(*dir);
    if (!m_directory) {
        m_storageFailed = true;
        log("helper", "The state folder isn't owned by root or is writable by others; the helper changes nothing.");
    } else {
        const auto loaded = HelperState::load(*m_directory);
        if (loaded.kind == HelperState::LoadKind::state) {
            m_state = loaded.state;
            m_state.schema = 2;
            if (m_state.sailing) m_decision = {true, false, MagSafeLight::system, ChargeReason::sailing};
        } else if (loaded.kind == HelperState::LoadKind::none && carried) {
            m_state = *carried;
        } else if (loaded.kind == HelperState::LoadKind::unusable) {
            log("helper", "The saved state couldn't be read; starting from defaults.");
            if (const auto report = m_env.pmset->run({"-g"}); report && pmset::sleepDisabled(*report) == true)
                m_env.pmset->run({"-a", "disablesleep", "0"});
        }
        const std::int64_t floor = versionfloor::load(*m_directory);
        const auto build = buildNumber(m_env.buildString);
        if ((build && *build < floor) || (!build && floor > 0)) {
            m_isOutdated = true;
            log("helper", QStringLiteral("Build %1 is older than one that already ran; changing nothing.").arg(m_env.buildString));
        } else if (build && *build > floor) {
            versionfloor::record(*build, *m_directory);
        }
    }
    if (m_state.lidAwake && m_env.pmset->run({"-a", "disablesleep", "0"})) m_state.lidAwake = false;
    m_rightsAvailable = m_rights.install(true);
    m_lastRightsAttempt = now();
    const PowerSettings current = currentSettings();
    for (const auto& [s, v] : current) m_powerSupport.insert(s);
    if (!m_legacyStillRunning && !m_isOutdated)
        for (const auto& [s, v] : m_state.power.resume(current)) setSetting(s, v);
    saveState();
    if (!m_legacyStillRunning) m_env.hardware->restoreDefaults();
    m_timer.every(*m_env.loop, kEvaluationPeriod, [this] { evaluate(true); });
    m_env.loop->post([this] { evaluate(true); });
    // Without these notices the 10-second evaluation still runs.
    m_powerSource = m_env.power->observePowerSource([this] { evaluate(true); });
    m_systemPower = m_env.power->observeSystemPower([this](SystemPowerEvent event) {
        // The sleep's evaluation runs before the system goes on (the notice waits for it).
        setAsleep(event == SystemPowerEvent::willSleep);
    });
    scheduleIdleExit();
}

void ChargeHelper::addDailyTimer() {
    m_daily.every(*m_env.loop, kDay, [] {});
}

bool ChargeHelper::saveState() {
    if (m_removing || m_isOutdated || !m_directory) return false;
    return m_directory->write("state.json", m_state.encode(), 0600);
}

void ChargeHelper::scheduleIdleExit() {
    if (m_idleExit.isActive()) return;
    m_idleExit.after(*m_env.loop, kIdleExit, [this] {
        if (!mayExitWhenIdle()) return;
        m_env.hardware->restoreDefaults();
        if (m_env.exit) m_env.exit(0);
    });
}

bool ChargeHelper::mayExitWhenIdle() const {
    return m_sessions.empty() && !controlsCharging() && !m_state.lidAwake && !m_legacyStillRunning;
}

bool ChargeHelper::ownerConnected() const {
    if (!m_state.ownerUID) return false;
    for (const auto& [id, s] : m_sessions)
        if (s.uid == *m_state.ownerUID) return true;
    return false;
}

bool ChargeHelper::controlsCharging() const {
    return !m_isOutdated && !m_storageFailed && !m_removing && !m_legacyStillRunning && m_state.configured && m_state.config.isOn &&
           (m_state.config.keepWhenAppClosed || ownerConnected());
}

bool ChargeHelper::isConsole(std::uint32_t uid) const {
    const auto console = m_env.console->consoleUid();
    return console && *console == uid;
}

void ChargeHelper::releaseLidAwake() {
    m_lidOwner.reset();
    if (m_state.lidAwake && m_env.pmset->run({"-a", "disablesleep", "0"})) {
        m_state.lidAwake = false;
        saveState();
    }
}

PowerSettings ChargeHelper::currentSettings() {
    const auto text = m_env.pmset->run({"-g", "custom"});
    if (!text) return {};
    return pmset::values(pmset::parseCustom(*text));
}

bool ChargeHelper::setSetting(PmsetSetting s, std::int64_t value) {
    const QString name = settingName(s);
    return m_env.pmset->run({name.startsWith("b.") ? "-b" : "-c", name.mid(2), QString::number(value)}).has_value();
}

void ChargeHelper::setAsleep(bool asleep) {
    m_isAsleep = asleep;
    evaluate(!asleep);
}

void ChargeHelper::restoreForExit() {
    m_env.hardware->restoreDefaults();
    releaseLidAwake();
    if (m_removing || m_legacyStillRunning || m_isOutdated) return;
    for (const auto& [s, v] : m_state.power.suspend(currentSettings())) setSetting(s, v);
    saveState();
}

// --- control loop ---

void ChargeHelper::advanceCalibration(const BatteryState& r) {
    if (!m_state.calibration) return;
    const bool full = r.hardwarePercent >= 99.5 || r.isFullyCharged;
    switch (*m_state.calibration) {
    case CalibrationStep::toFull:
        if (!full) return;
        m_state.calibration = CalibrationStep::toLow;
        break;
    case CalibrationStep::toLow:
        if (r.hardwarePercent > 10) return;
        m_state.calibration = CalibrationStep::backToFull;
        break;
    case CalibrationStep::backToFull:
        if (!full) return;
        m_state.calibration.reset();
        m_state.lastCalibration = toReferenceSeconds(m_env.loop->clock().now());
        break;
    }
    saveState();
}

void ChargeHelper::evaluate(bool retryMigration) {
    if (m_lidOwner) {
        const auto record = m_sessions.find(*m_lidOwner);
        const auto console = m_env.console->consoleUid();
        const bool keep = record != m_sessions.end() ? (console && *console == record->second.uid) : !console;
        if (!keep) releaseLidAwake();
    }
    if (m_legacyStillRunning) {
        if (!retryMigration || now() - m_lastMigrationAttempt <= 60) return;
        if (migrate(nullptr)) return;
        m_env.hardware->restoreDefaults();
        scheduleIdleExit();
    }
    if (m_removing) return;
    const auto reading = BatteryState::read(*m_env.power);
    if (!reading) return;
    bool pluggedIn = reading->isPluggedIn;
    if (m_wasPluggedIn && !reading->isPluggedIn && (m_state.config.topUp || m_state.config.discharge)) {
        m_state.config.topUp = m_state.config.discharge = false;
        saveState();
    }
    m_wasPluggedIn = pluggedIn;
    advanceCalibration(*reading);
    if (m_state.config.discharge && m_state.config.limit >= reading->percent) {
        m_state.config.discharge = false;
        saveState();
    }
    const bool controls = controlsCharging();
    ChargeRules::Inputs in;
    in.config = m_state.config;
    in.config.isOn = controls;
    in.percent = double(reading->percent);
    in.temperature = reading->temperature;
    in.isPluggedIn = pluggedIn;
    in.isAsleep = m_isAsleep;
    const ThermalState thermal = m_env.power->thermalState();
    in.thermalPressure = thermal == ThermalState::serious || thermal == ThermalState::critical;
    in.chargingWasStopped = m_decision.stopCharging;
    in.wasHot = m_wasHot;
    in.calibration = controls ? m_state.calibration : std::nullopt;
    const ChargeRules::Decision next = ChargeRules::decide(in);
    m_wasHot = next.reason == ChargeReason::hot;
    bool sailing = false;
    if (controls) {
        m_env.hardware->setChargingStopped(next.stopCharging);
        m_env.hardware->setRunsOnBattery(next.runOnBattery);
        if (m_env.hardware->canSetLight()) m_env.hardware->setLight(std::uint8_t(next.light));
        sailing = next.reason == ChargeReason::atLimit || next.reason == ChargeReason::sailing;
    } else if (m_decision.stopCharging || m_decision.runOnBattery || m_decision.light != MagSafeLight::system) {
        m_env.hardware->restoreDefaults();
    }
    m_decision = next;
    if (m_state.sailing != sailing) {
        m_state.sailing = sailing;
        saveState();
    }
}

// --- admission ---

ChargeHelper::Context ChargeHelper::requestContext(const Peer& peer) {
    if (!m_rightsAvailable && !m_removing && now() - m_lastRightsAttempt > kRightsRetry) {
        m_lastRightsAttempt = now();
        m_rightsAvailable = m_rights.install(false);
    }
    Context c;
    c.sessionKnown = m_sessions.contains(peer.sessionId);
    c.uid = peer.uid;
    c.consoleUID = m_env.console->consoleUid();
    c.isLidOwner = m_lidOwner == peer.sessionId;
    return c;
}

ChargeHelper::Gate ChargeHelper::gate(Kind kind, const ChargeActions& actions, ChargeOrigin origin, const Context& c) const {
    auto refuse = [](HelperError e) { return Gate{e, std::nullopt}; };
    auto needs = [this, &refuse](ChargeRight r) {
        return m_rightsAvailable ? Gate{std::nullopt, r} : refuse(HelperError::authorizationUnavailable);
    };
    const bool console = c.consoleUID && *c.consoleUID == c.uid;
    const bool interactive = origin == ChargeOrigin::interactive;
    if (!c.sessionKnown) return refuse(HelperError::handshakeRequired);
    if (kind == Kind::lidOff) return console || c.isLidOwner ? Gate{} : refuse(HelperError::notConsoleUser);
    if (!console) return refuse(HelperError::notConsoleUser);
    if (kind == Kind::prepareForRemoval) return interactive ? needs(ChargeRight::admin) : refuse(HelperError::notAllowedByPolicy);
    if (m_removing) return refuse(HelperError::removing);
    if (kind == Kind::allowDowngrade) {
        if (!interactive) return refuse(HelperError::notAllowedByPolicy);
        if (m_storageFailed) return refuse(HelperError::storageUntrusted);
        if (!m_isOutdated) return refuse(HelperError::invalidValue);
        return needs(ChargeRight::admin);
    }
    if (m_isOutdated) return refuse(HelperError::outdatedHelper);
    if (m_storageFailed) return refuse(HelperError::storageUntrusted);
    const AutomationPolicy& policy = m_state.policy;
    switch (kind) {
    case Kind::apply:
        if (m_legacyStillRunning) return refuse(HelperError::legacyHelperRunning);
        if (actions.empty()) return Gate{};
        if (interactive) return needs(ChargeRight::charge);
        return policy.allows(origin, actions) ? Gate{} : refuse(HelperError::notAllowedByPolicy);
    case Kind::powerModes:
        if (m_legacyStillRunning) return refuse(HelperError::legacyHelperRunning);
        if (interactive) return needs(ChargeRight::system);
        return policy.allows(origin, {ChargeAction::powerModes}) ? Gate{} : refuse(HelperError::notAllowedByPolicy);
    case Kind::lidOn:
        if (m_legacyStillRunning) return refuse(HelperError::legacyHelperRunning);
        if (origin == ChargeOrigin::link) return refuse(HelperError::notAllowedByPolicy);
        if (interactive) return needs(ChargeRight::system);
        return policy.allows(origin, {ChargeAction::lidAwake}) ? Gate{} : refuse(HelperError::notAllowedByPolicy);
    case Kind::policy: return interactive ? needs(ChargeRight::admin) : refuse(HelperError::notAllowedByPolicy);
    default: return Gate{};
    }
}

std::optional<HelperReply> ChargeHelper::authorizeRequest(const std::optional<QByteArray>& form, ChargeRight right, const Peer& peer) {
    const auto outcome = m_rights.authorize(form, right, peer.pid, peer.processUid);
    if (outcome == HelperRights::Outcome::authorized) return std::nullopt;
    HelperReply reply = HelperReply::refusal(HelperError::authorizationRequired);
    reply.right = right;
    if (outcome == HelperRights::Outcome::definitionWrong) {
        bool all = true;
        for (ChargeRight r : kChargeRights) {
            if (m_rights.isCurrent(r)) continue;
            if (all) reply.error = HelperError::authorizationUnavailable;
            all = false;
        }
        m_rightsAvailable = all;
    }
    return reply;
}

HelperStatus ChargeHelper::fullStatus() {
    const PowerSettings current = currentSettings();
    if (m_powerSupport.empty())
        for (const auto& [s, v] : current) m_powerSupport.insert(s);
    HelperStatus s;
    s.canStopCharging = m_env.hardware->canStopCharging();
    s.canRunOnBattery = m_env.hardware->canRunOnBattery();
    s.canSetLight = m_env.hardware->canSetLight();
    s.canLowPowerMode = m_powerSupport.contains(PmsetSetting::lowPowerOnCharger) || m_powerSupport.contains(PmsetSetting::lowPowerOnBattery);
    s.canHighPowerMode = m_powerSupport.contains(PmsetSetting::highPowerOnCharger);
    for (PmsetSetting p : m_powerSupport) s.supportedPowerModes.push_back(settingName(p));
    s.reason = m_decision.reason;
    s.chargingStopped = m_decision.stopCharging;
    s.runningOnBattery = m_decision.runOnBattery;
    s.calibration = m_state.calibration;
    s.lastCalibration = m_state.lastCalibration;
    if (m_state.configured) s.config = m_state.config;
    s.isConfigured = m_state.configured;
    s.policy = m_state.policy;
    s.legacyStillRunning = m_legacyStillRunning;
    s.rightsAvailable = m_rightsAvailable;
    for (const auto& [p, v] : current) s.currentPowerModes[settingName(p)] = v;
    return s;
}

HelperStatus ChargeHelper::statusFor(std::uint32_t uid) {
    HelperStatus s = fullStatus();
    if (!isConsole(uid)) {
        s.config.reset();
        s.policy = {};
        s.calibration.reset();
        s.lastCalibration.reset();
        s.currentPowerModes.clear();
    }
    return s;
}

// --- requests ---

HelperReply ChargeHelper::handle(HelperMethod method, const QByteArray& body, const Peer& peer) {
    switch (method) {
    case HelperMethod::hello: return handleHello(body, peer);
    case HelperMethod::status: return handleStatus(peer);
    case HelperMethod::apply: return handleApply(body, peer);
    case HelperMethod::setPowerModes: return handleSetPowerModes(body, peer);
    case HelperMethod::setLidAwake: return handleSetLidAwake(body, peer);
    case HelperMethod::setPolicy: return handleSetPolicy(body, peer);
    case HelperMethod::allowDowngrade: return handleAllowDowngrade(body, peer);
    case HelperMethod::prepareForRemoval: return handlePrepareForRemoval(body, peer);
    case HelperMethod::restartForUpdate: return handleRestartForUpdate(peer);
    }
    return HelperReply::refusal(HelperError::malformed);
}

HelperReply ChargeHelper::handleHello(const QByteArray& body, const Peer& peer) {
    const auto r = decodeHelloRequest(body);
    if (!r) return HelperReply::refusal(r.error());
    if (!buildNumber(r.value().appBuild)) return HelperReply::refusal(HelperError::invalidValue);
    if (r.value().protocolVersion != kChargeProtocolVersion) return HelperReply::refusal(HelperError::incompatibleProtocol);
    m_sessions[peer.sessionId] = Session{peer.uid};
    m_idleExit.reset();
    HelperReply reply = HelperReply::success();
    reply.hello = HelloReply{kChargeProtocolVersion, m_env.buildString, m_isOutdated};
    return reply;
}

HelperReply ChargeHelper::handleStatus(const Peer& peer) {
    const Context c = requestContext(peer);
    if (!c.sessionKnown) return HelperReply::refusal(HelperError::handshakeRequired);
    evaluate(true);
    HelperReply reply = HelperReply::success();
    reply.status = statusFor(peer.uid);
    return reply;
}

HelperReply ChargeHelper::handleApply(const QByteArray& body, const Peer& peer) {
    const auto r = decodeApplyRequest(body);
    if (!r) return HelperReply::refusal(r.error());
    const ApplyRequest& req = r.value();
    ChargeConfig inForce = m_state.config;
    if (!m_state.configured) {
        inForce = ChargeConfig{};
        inForce.calibrationRequest = req.config.calibrationRequest;
        m_state.lastCalibrationRequest = req.config.calibrationRequest;
    }
    const Context c = requestContext(peer);
    const Gate g = gate(Kind::apply, req.config.actions(inForce), req.origin, c);
    std::optional<HelperReply> refused;
    if (g.refuse) refused = HelperReply::refusal(*g.refuse);
    else if (g.right) refused = authorizeRequest(req.authorization, *g.right, peer);
    if (refused) {
        if (!m_state.configured) m_state.lastCalibrationRequest = 0;
        if (m_sessions.contains(peer.sessionId)) refused->status = statusFor(peer.uid);
        return *refused;
    }
    if (req.config.calibrationRequest != m_state.lastCalibrationRequest) {
        m_state.lastCalibrationRequest = req.config.calibrationRequest;
        m_state.calibration = CalibrationStep::toFull;
    }
    if (!req.config.isOn) m_state.calibration.reset();
    m_state.config = req.config;
    m_state.configured = true;
    m_state.ownerUID = peer.uid;
    saveState();
    evaluate(true);
    scheduleIdleExit();
    HelperReply reply = HelperReply::success();
    reply.status = statusFor(peer.uid);
    return reply;
}

HelperReply ChargeHelper::handleSetPowerModes(const QByteArray& body, const Peer& peer) {
    const auto r = decodePowerModesRequest(body);
    if (!r) return HelperReply::refusal(r.error());
    const PowerModesRequest& req = r.value();
    std::vector<std::pair<PmsetSetting, bool>> asked;
    if (req.lowPowerOnBattery) asked.emplace_back(PmsetSetting::lowPowerOnBattery, *req.lowPowerOnBattery);
    if (req.lowPowerOnCharger) asked.emplace_back(PmsetSetting::lowPowerOnCharger, *req.lowPowerOnCharger);
    if (req.highPowerOnCharger) asked.emplace_back(PmsetSetting::highPowerOnCharger, *req.highPowerOnCharger);
    if (asked.empty()) return HelperReply::refusal(HelperError::invalidValue);
    for (const auto& [s, on] : asked)
        if (!m_powerSupport.contains(s)) return HelperReply::refusal(HelperError::unsupportedByHardware);
    const Context c = requestContext(peer);
    const Gate g = gate(Kind::powerModes, {}, req.origin, c);
    if (g.refuse) return HelperReply::refusal(*g.refuse);
    if (g.right)
        if (auto refused = authorizeRequest(req.authorization, *g.right, peer)) return *refused;
    const PowerSettings current = currentSettings();
    bool incomplete = false;
    for (const auto& [s, on] : asked) {
        const auto now = current.find(s);
        if (now == current.end()) {
            incomplete = true;
            continue;
        }
        const std::int64_t want = wanted(s, on);
        if (now->second == want) continue;
        m_state.power.noteOriginal(s, now->second);
        if (!saveState()) return HelperReply::refusal(HelperError::failed); // the user's value must be on disk first
        if (!setSetting(s, want)) {
            incomplete = true;
            continue;
        }
        m_state.power.noteApplied(s, want);
        saveState();
    }
    HelperReply reply = incomplete ? HelperReply::refusal(HelperError::failed) : HelperReply::success();
    reply.status = statusFor(peer.uid);
    return reply;
}

HelperReply ChargeHelper::handleSetLidAwake(const QByteArray& body, const Peer& peer) {
    const auto r = decodeLidRequest(body);
    if (!r) return HelperReply::refusal(r.error());
    const LidRequest& req = r.value();
    const Context c = requestContext(peer);
    if (!req.on) {
        const Gate g = gate(Kind::lidOff, {}, req.origin, c);
        if (g.refuse) return HelperReply::refusal(*g.refuse);
        releaseLidAwake();
        return HelperReply::success();
    }
    const Gate g = gate(Kind::lidOn, {}, req.origin, c);
    if (g.refuse) return HelperReply::refusal(*g.refuse);
    if (g.right)
        if (auto refused = authorizeRequest(req.authorization, *g.right, peer)) return *refused;
    if (m_state.lidAwake) {
        m_lidOwner = peer.sessionId;
        return HelperReply::success();
    }
    if (const auto report = m_env.pmset->run({"-g"}); report && pmset::sleepDisabled(*report) == true) {
        m_lidOwner = peer.sessionId;
        return HelperReply::success();
    }
    m_state.lidAwake = true;
    if (!saveState()) {
        m_state.lidAwake = false;
        return HelperReply::refusal(HelperError::failed);
    }
    if (m_env.pmset->run({"-a", "disablesleep", "1"})) {
        m_lidOwner = peer.sessionId;
        return HelperReply::success();
    }
    m_state.lidAwake = false;
    saveState();
    return HelperReply::refusal(HelperError::failed);
}

HelperReply ChargeHelper::handleSetPolicy(const QByteArray& body, const Peer& peer) {
    const auto r = decodePolicyRequest(body);
    if (!r) return HelperReply::refusal(r.error());
    const Context c = requestContext(peer);
    const Gate g = gate(Kind::policy, {}, ChargeOrigin::interactive, c);
    if (g.refuse) return HelperReply::refusal(*g.refuse);
    if (g.right)
        if (auto refused = authorizeRequest(r.value().authorization, *g.right, peer)) return *refused;
    m_state.policy = r.value().policy;
    if (!saveState()) return HelperReply::refusal(HelperError::failed);
    HelperReply reply = HelperReply::success();
    reply.status = statusFor(peer.uid);
    return reply;
}

HelperReply ChargeHelper::handleAllowDowngrade(const QByteArray& body, const Peer& peer) {
    const auto r = decodeAdminRequest(body);
    if (!r) return HelperReply::refusal(r.error());
    const Context c = requestContext(peer);
    const Gate g = gate(Kind::allowDowngrade, {}, ChargeOrigin::interactive, c);
    if (g.refuse) return HelperReply::refusal(*g.refuse);
    if (g.right)
        if (auto refused = authorizeRequest(r.value().authorization, *g.right, peer)) return *refused;
    if (!m_directory || !versionfloor::record(buildNumber(m_env.buildString).value_or(0), *m_directory))
        return HelperReply::refusal(HelperError::failed);
    m_isOutdated = false;
    saveState();
    evaluate(true);
    HelperReply reply = HelperReply::success();
    reply.status = statusFor(peer.uid);
    return reply;
}

HelperReply ChargeHelper::handlePrepareForRemoval(const QByteArray& body, const Peer& peer) {
    const auto r = decodeAdminRequest(body);
    if (!r) return HelperReply::refusal(r.error());
    if (m_removing && !m_rightsAvailable) {
        m_rightsAvailable = m_rights.install(false);
        m_lastRightsAttempt = now();
    }
    const Context c = requestContext(peer);
    const Gate g = gate(Kind::prepareForRemoval, {}, ChargeOrigin::interactive, c);
    if (g.refuse) return HelperReply::refusal(*g.refuse);
    if (g.right)
        if (auto refused = authorizeRequest(r.value().authorization, *g.right, peer)) return *refused;
    m_env.hardware->restoreDefaults();
    releaseLidAwake();
    for (const auto& [s, v] : m_state.power.restorations(currentSettings())) setSetting(s, v);
    m_removing = true;
    m_state = HelperState{};
    if (m_directory) {
        const int error = m_directory->remove("state.json");
        if (error != 0 && error != ENOENT) return HelperReply::refusal(HelperError::failed);
    }
    m_rights.removeAll();
    m_rightsAvailable = false;
    return HelperReply::success();
}

HelperReply ChargeHelper::handleRestartForUpdate(const Peer& peer) {
    requestContext(peer);
    if (!isConsole(peer.uid)) return HelperReply::refusal(HelperError::notConsoleUser);
    m_env.hardware->restoreDefaults();
    releaseLidAwake();
    saveState();
    m_restartExit.after(*m_env.loop, 0.3, [this] {
        if (m_env.exit) m_env.exit(0);
    });
    return HelperReply::success();
}

void ChargeHelper::sessionEnded(std::uint64_t sessionId) {
    if (!m_sessions.erase(sessionId)) return;
    if (m_lidOwner == sessionId) releaseLidAwake();
    evaluate(true);
    scheduleIdleExit();
}

} // namespace vantrel
