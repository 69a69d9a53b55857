#include "tools/battery_care/store/battery_care_store.h"

#include "kit/base/checked_file.h"
#include "kit/base/json.h"
#include "kit/base/main_loop.h"
#include "platform/alerts/alerts.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/core/user_defaults.h"
#include "platform/power/power_sources.h"
#include "platform/process/proc_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrlQuery>
#include <QVariant>
#include <cmath>

namespace vantrel {

namespace {

BatteryCareStore* g_current = nullptr;

constexpr const char* kPushFlag = "batteryCare.pushSettingsWhenAllowed";
constexpr const char* kAgentLogFile = "agent-actions.json";
constexpr std::size_t kLogCap = 200;
constexpr qint64 kLogReadLimit = 4 << 20;

using Json = nlohmann::json;

// The components of a link's path, "/" dropped.
QStringList pathComponents(const QUrl& url) {
    QStringList out;
    for (const QString& part : url.path(QUrl::FullyDecoded).split(QLatin1Char('/')))
        if (!part.isEmpty()) out.push_back(part);
    return out;
}

// The first query item of that exact name with a value.
std::optional<QString> queryValue(const QUrl& url, const QString& name) {
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        if (key == name) return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    return std::nullopt;
}

std::optional<std::vector<AgentAction>> decodeLog(const QByteArray& data) {
    const Json array = Json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!array.is_array()) return std::nullopt;
    std::vector<AgentAction> out;
    for (const Json& o : array) {
        if (!o.is_object()) return std::nullopt;
        auto d = o.find("date"), ag = o.find("agent"), ac = o.find("action"), al = o.find("allowed");
        if (d == o.end() || ag == o.end() || ac == o.end() || al == o.end()) return std::nullopt;
        if (!d->is_number() || !ag->is_string() || !ac->is_string() || !al->is_boolean()) return std::nullopt;
        out.push_back({fromReferenceSeconds(d->get<double>()), QString::fromStdString(ag->get<std::string>()),
                       QString::fromStdString(ac->get<std::string>()), al->get<bool>()});
    }
    return out;
}

// Sets `origin` for a synchronous change unless an outer unattended origin is in force.
class OriginScope {
public:
    explicit OriginScope(ChargeOrigin origin) : m_previous(currentChargeOrigin()) {
        if (m_previous == ChargeOrigin::interactive) currentChargeOrigin() = origin;
    }
    ~OriginScope() { currentChargeOrigin() = m_previous; }
    OriginScope(const OriginScope&) = delete;
    OriginScope& operator=(const OriginScope&) = delete;

private:
    ChargeOrigin m_previous;
};

} // namespace

// A weak hold on the store for closures kept beyond a call.
#define WEAK_SELF std::weak_ptr<BatteryCareStore*> weak = m_self
#define STORE_OR_RETURN(...)                 \
    auto lockedSelf = weak.lock();          \
    if (!lockedSelf) return __VA_ARGS__;    \
    BatteryCareStore* self = *lockedSelf

BatteryCareStore::BatteryCareStore(Dependencies deps)
    : m_deps(std::move(deps)), m_self(std::make_shared<BatteryCareStore*>(this)) {
    if (m_deps.defaults) m_settings = BatteryCareSettings::load(*m_deps.defaults);
    if (m_deps.power) m_thermal = m_deps.power->thermalState();
    if (m_deps.service) {
        m_helperState = BatteryHelperClient::installState(*m_deps.service);
        m_legacy = BatteryHelperClient::legacyHelperInstalled(*m_deps.service);
    }
    loadAgentLog();
    m_history = BatteryHistory::load(m_deps.supportFolder, now(), &m_historySetAside);
    m_calendar = TripCalendar(m_deps.calendar);
    g_current = this;
    if (m_deps.client) {
        std::weak_ptr<BatteryCareStore*> weak = m_self;
        m_deps.client->onInterrupted = [weak] {
            STORE_OR_RETURN();
            if (self->lidInterrupted) self->lidInterrupted();
            if (self->m_state) self->resync();
        };
    }

    const bool hasBattery = m_deps.power && BatteryState::read(*m_deps.power).has_value();
    startEnergyAndLegacy(hasBattery);
    if (!hasBattery || !m_deps.loop) return;
    sampleState();
    restartSampler();
    WEAK_SELF;
    m_minuteTimer.every(*m_deps.loop, 60.0, [weak] {
        STORE_OR_RETURN();
        self->minuteTick();
    });
    m_deps.loop->post([weak] {
        STORE_OR_RETURN();
        self->resync();
    });
}

BatteryCareStore::~BatteryCareStore() {
    if (g_current == this) g_current = nullptr;
    for (const auto& [key, id] : m_holds)
        if (m_deps.power) m_deps.power->releaseAssertion(id);
}

BatteryCareStore* BatteryCareStore::current() { return g_current; }

QDateTime BatteryCareStore::now() const { return m_deps.loop ? m_deps.loop->clock().now() : QDateTime::currentDateTimeUtc(); }

// --- settings ---------------------------------------------------------------

void BatteryCareStore::setSettings(const BatteryCareSettings& value) {
    if (value == m_settings) return;
    const BatteryCareSettings old = m_settings;
    m_settings = value;
    if (m_deps.defaults) m_settings.save(*m_deps.defaults);
    Q_EMIT changed();
    apply(old);
}

void BatteryCareStore::apply(const BatteryCareSettings& previous) {
    if (m_adopting) return updateAwakeHolds();
    const ChargeOrigin origin = currentChargeOrigin();
    WEAK_SELF;
    if (m_settings.charge != previous.charge) {
        const ChargeConfig before = previous.charge, after = m_settings.charge;
        m_deps.loop->post([weak, before, after, origin] {
            STORE_OR_RETURN();
            self->sendChargeChange(before, after, origin);
        });
    }
    PowerModesRequest wanted;
    if (m_settings.lowPowerOnBattery != previous.lowPowerOnBattery) wanted.lowPowerOnBattery = m_settings.lowPowerOnBattery;
    if (m_settings.lowPowerOnCharger != previous.lowPowerOnCharger) wanted.lowPowerOnCharger = m_settings.lowPowerOnCharger;
    if (m_settings.highPowerOnCharger != previous.highPowerOnCharger) wanted.highPowerOnCharger = m_settings.highPowerOnCharger;
    if (wanted.lowPowerOnBattery || wanted.lowPowerOnCharger || wanted.highPowerOnCharger) {
        if (!m_helper) {
            rememberPendingPowerModes(wanted, origin, previous);
            m_deps.loop->post([weak] {
                STORE_OR_RETURN();
                self->resync();
            });
        } else {
            auto supports = [this](const char* key) {
                const auto& list = m_helper->supportedPowerModes;
                return std::find(list.begin(), list.end(), QString::fromLatin1(key)) != list.end();
            };
            if (!supports("b.lowpowermode")) wanted.lowPowerOnBattery.reset();
            if (!supports("c.lowpowermode")) wanted.lowPowerOnCharger.reset();
            if (!supports("c.powermode")) wanted.highPowerOnCharger.reset();
            if (wanted.lowPowerOnBattery || wanted.lowPowerOnCharger || wanted.highPowerOnCharger) {
                m_deps.loop->post([weak, wanted, origin, previous] {
                    STORE_OR_RETURN();
                    self->setPowerModes(wanted, origin, true, previous);
                });
            }
        }
    }
    updateAwakeHolds();
}

void BatteryCareStore::pushCurrentSettings(bool mayAsk, std::function<void()> done) {
    ChargeConfig config = m_settings.charge;
    config.topUp = config.discharge = config.autoDischarge = false;
    WEAK_SELF;
    sendChargeConfig(config, ChargeOrigin::interactive, mayAsk, [weak, done](bool ok) {
        if (auto s = weak.lock()) (*s)->set((*s)->m_helperNeedsSettings, !ok);
        if (done) done();
    });
}

void BatteryCareStore::pushSettingsWhenAllowed() {
    if (m_deps.defaults) m_deps.defaults->setValue(QString::fromLatin1(kPushFlag), true);
    if (!m_deps.client) return;
    WEAK_SELF;
    auto finish = [weak](std::optional<QString> message) {
        STORE_OR_RETURN();
        if (message && message->isEmpty()) message.reset();
        self->set(self->m_installMessage, message);
        self->refreshInstallState();
    };
    if (m_helperState == InstallState::installed) m_deps.client->reinstall(m_helperUnreachable, finish);
    else m_deps.client->install(finish);
}

// --- sampling ---------------------------------------------------------------

void BatteryCareStore::setPageVisible(bool visible) {
    if (visible == m_pageVisible) return;
    m_pageVisible = visible;
    Q_EMIT changed();
    if (m_state || (m_deps.power && BatteryState::read(*m_deps.power))) restartSampler();
}

void BatteryCareStore::restartSampler(bool tickNow) {
    if (!m_deps.loop) return;
    m_sampleInterval = m_pageVisible || !m_agents.workingSessions().empty() ? 3.0 : 15.0;
    WEAK_SELF;
    m_sampleTimer.every(*m_deps.loop, m_sampleInterval, [weak] {
        STORE_OR_RETURN();
        self->sampleTick();
    });
    if (tickNow) sampleTick();
}

void BatteryCareStore::sampleTick() {
    // The reading is announced with the energy groups, not before them: the page redraws once per tick.
    const bool folding = m_foldChanges;
    m_foldChanges = true;
    sampleState();
    finishOneShotModes();
    sampleEnergy();
    m_foldChanges = folding;
    if (!m_foldChanges && m_changePending) {
        m_changePending = false;
        Q_EMIT changed();
    }
    updateAwakeHolds();
    checkAlerts();
    guardAgents();
    if (m_helperState != InstallState::installed || m_pageVisible) refreshInstallState();
    if (m_helperState == InstallState::installed && m_pageVisible) {
        WEAK_SELF;
        m_deps.loop->post([weak] {
            STORE_OR_RETURN();
            self->refreshHelperStatus();
        });
    }
}

void BatteryCareStore::notice(const QString& key, const QString& title, const QString& body) {
    if (m_deps.notify) m_deps.notify(QStringLiteral("vantrel.batteryCare.alert.") + key, title, body);
}

void BatteryCareStore::latchedNotice(const QString& key, bool condition, const QString& title, const QString& body) {
    if (!condition) {
        m_latched.erase(key);
        return;
    }
    if (m_latched.insert(key).second) notice(key, title, body);
}

void BatteryCareStore::checkAlerts() {
    if (!m_state) return;
    const BatteryState& s = *m_state;
    const BatteryCareSettings& c = m_settings;
    const double temperature = s.temperature.value_or(0);
    latchedNotice(QStringLiteral("low"), c.alertLow && !s.isPluggedIn && s.percent <= c.alertLowPercent,
                  QStringLiteral("Battery at %1%").arg(s.percent), QStringLiteral("Plug in soon."));
    latchedNotice(QStringLiteral("minutes"),
                  c.alertMinutes && !s.isPluggedIn && s.minutesRemaining && *s.minutesRemaining <= c.alertMinutesLeft,
                  QStringLiteral("About %1 minutes left").arg(s.minutesRemaining.value_or(0)),
                  QStringLiteral("Plug in soon, or save your work."));
    latchedNotice(QStringLiteral("hot"), c.alertHot && temperature >= c.alertHotTemperature, QStringLiteral("Your battery is hot"),
                  QStringLiteral("It's %1°. Heat wears it fastest.").arg(qint64(std::trunc(temperature))));
    latchedNotice(QStringLiteral("charger"), c.alertWeakCharger && chargerCantKeepUp(), QStringLiteral("Your charger can't keep up"),
                  QStringLiteral("The battery is draining while plugged in. A stronger charger would help."));
    latchedNotice(QStringLiteral("health"),
                  c.alertHealth && s.designCapacity > 0 && std::min(double(s.maxCapacity) / s.designCapacity, 1.0) < 0.8,
                  QStringLiteral("Your battery is worn"),
                  QStringLiteral("It holds %1% of its original charge.").arg(s.healthPercent()));
    const bool due = m_helper && m_helper->lastCalibration &&
                     toReferenceSeconds(now()) - *m_helper->lastCalibration > double(c.calibrationDays) * 86400.0;
    latchedNotice(QStringLiteral("calibrate"), c.alertCalibration && c.charge.isOn && c.charge.limit <= 99 && due,
                  QStringLiteral("Time to calibrate"), QStringLiteral("A calibration keeps the battery's readings accurate."));
}

void BatteryCareStore::minuteTick() {
    if (m_state) {
        m_history.record(*m_state, now(), m_deps.zone);
        Q_EMIT changed();
        m_history.save(m_deps.supportFolder);
    }
    runSchedules();
    checkSmartTopUp();
}

void BatteryCareStore::sampleState() {
    std::optional<BatteryState> reading = m_deps.power ? BatteryState::read(*m_deps.power) : std::nullopt;
    set(m_state, reading);
    if (m_deps.power) set(m_thermal, m_deps.power->thermalState());
}

bool BatteryCareStore::chargerCantKeepUp() const {
    if (!m_state || !m_state->isPluggedIn || !m_state->charger) return false;
    if (m_helper && (m_helper->chargingStopped || m_helper->runningOnBattery)) return false;
    const BatteryState& s = *m_state;
    return s.voltage * s.amperage / 1000.0 < -2 && s.macWatts() + 5 > s.charger->watts;
}

void BatteryCareStore::refreshInstallState() {
    if (!m_deps.service) return;
    set(m_legacy, BatteryHelperClient::legacyHelperInstalled(*m_deps.service));
    const InstallState s = BatteryHelperClient::installState(*m_deps.service);
    if (s == m_helperState) return;
    m_helperState = s;
    Q_EMIT changed();
    if (s == InstallState::installed) {
        WEAK_SELF;
        m_deps.loop->post([weak] {
            STORE_OR_RETURN();
            self->resync();
        });
    } else {
        set(m_helper, std::optional<HelperStatus>());
        set(m_helperUnreachable, false);
    }
}

void BatteryCareStore::refreshHelperStatus(std::function<void()> done) {
    if (m_helperState != InstallState::installed || !m_deps.client) {
        if (done) done();
        return;
    }
    WEAK_SELF;
    m_deps.client->status([weak, done](std::optional<HelperStatus> status) {
        if (auto s = weak.lock()) {
            (*s)->applyHelperStatus(status);
            if (status) (*s)->adoptHelperConfig(*status, false);
        }
        if (done) done();
    });
}

void BatteryCareStore::applyHelperStatus(const std::optional<HelperStatus>& status) {
    set(m_helperUnreachable, !status.has_value());
    if (m_deps.client) {
        set(m_helperProblem, m_deps.client->lastProblem());
        set(m_helperNeedsAdministrator, m_deps.client->lastNeededAdministrator());
        set(m_helperOutdated, m_deps.client->helperIsOutdated());
    }
    set(m_helper, status);
}

void BatteryCareStore::adoptHelperConfig(const HelperStatus& status, bool force) {
    if (!force && m_changesInFlight > 0) return;
    if (!status.config || *status.config == m_settings.charge) return;
    m_adopting = true;
    BatteryCareSettings next = m_settings;
    next.charge = *status.config;
    setSettings(next);
    m_adopting = false;
}

void BatteryCareStore::resync(std::function<void()> done) {
    if (m_helperState != InstallState::installed || m_resyncing || !m_deps.client) {
        if (done) done();
        return;
    }
    m_resyncing = true;
    WEAK_SELF;
    m_deps.client->status([weak, done](std::optional<HelperStatus> status) {
        STORE_OR_RETURN(done ? done() : void());
        self->applyHelperStatus(status);
        if (!status) {
            self->m_resyncing = false;
            if (done) done();
            return;
        }
        bool pushPromised = false;
        if (self->m_deps.defaults) {
            pushPromised = self->m_deps.defaults->value(QString::fromLatin1(kPushFlag)).toBool();
            self->m_deps.defaults->setValue(QString::fromLatin1(kPushFlag), false);
        }
        if (status->isConfigured) {
            self->set(self->m_helperNeedsSettings, false);
            self->adoptHelperConfig(*status, false);
            self->resyncFinish(done);
        } else if (pushPromised) {
            self->pushCurrentSettings(false, [weak, done] {
                STORE_OR_RETURN(done ? done() : void());
                self->resyncFinish(done);
            });
        } else {
            self->set(self->m_helperNeedsSettings, true);
            self->resyncFinish(done);
        }
    });
}

void BatteryCareStore::resyncFinish(std::function<void()> done) {
    std::vector<PendingPowerModes> list;
    for (auto& [origin, entry] : m_pendingPowerModes) list.push_back(entry);
    m_pendingPowerModes.clear();
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.since < b.since; });
    replayPending(std::move(list), std::move(done));
}

void BatteryCareStore::replayPending(std::vector<PendingPowerModes> list, std::function<void()> done) {
    if (list.empty()) {
        m_resyncing = false;
        if (done) done();
        return;
    }
    PendingPowerModes first = list.front();
    list.erase(list.begin());
    const bool mayAsk = first.origin == ChargeOrigin::interactive && first.since.msecsTo(now()) < 15000;
    WEAK_SELF;
    setPowerModes(first.modes, first.origin, mayAsk, first.previous, [weak, list, done]() mutable {
        STORE_OR_RETURN(done ? done() : void());
        self->replayPending(std::move(list), std::move(done));
    });
}

// --- power modes ------------------------------------------------------------

void BatteryCareStore::rememberPendingPowerModes(const PowerModesRequest& modes, ChargeOrigin origin,
                                                 const BatteryCareSettings& previous) {
    auto it = m_pendingPowerModes.find(origin);
    if (it == m_pendingPowerModes.end()) {
        m_pendingPowerModes[origin] = PendingPowerModes{modes, origin, now(), previous};
        return;
    }
    PowerModesRequest& m = it->second.modes;
    if (modes.lowPowerOnBattery) m.lowPowerOnBattery = modes.lowPowerOnBattery;
    if (modes.lowPowerOnCharger) m.lowPowerOnCharger = modes.lowPowerOnCharger;
    if (modes.highPowerOnCharger) m.highPowerOnCharger = modes.highPowerOnCharger;
    it->second.since = now();
}

void BatteryCareStore::setPowerModes(const PowerModesRequest& modes, ChargeOrigin origin, bool mayAsk,
                                     const BatteryCareSettings& previous, std::function<void()> done) {
    if (m_helperState != InstallState::installed || !m_deps.client) {
        rememberPendingPowerModes(modes, origin, previous);
        if (done) done();
        return;
    }
    WEAK_SELF;
    m_deps.client->setPowerModes(modes.lowPowerOnBattery, modes.lowPowerOnCharger, modes.highPowerOnCharger, origin, mayAsk,
                                 [weak, modes, origin, previous, done](std::optional<HelperReply> reply) {
                                     STORE_OR_RETURN(done ? done() : void());
                                     self->set(self->m_helperProblem, self->m_deps.client->lastProblem());
                                     self->set(self->m_helperNeedsAdministrator, self->m_deps.client->lastNeededAdministrator());
                                     if (!reply) {
                                         self->rememberPendingPowerModes(modes, origin, previous);
                                     } else if (!reply->ok) {
                                         // Settle every switch on what the helper really has.
                                         std::map<QString, std::int64_t> current;
                                         if (reply->status) current = reply->status->currentPowerModes;
                                         self->m_adopting = true;
                                         auto settle = [&](bool BatteryCareSettings::*field, const char* key, std::int64_t on) {
                                             BatteryCareSettings next = self->m_settings;
                                             auto it = current.find(QString::fromLatin1(key));
                                             next.*field = it != current.end() ? it->second == on : previous.*field;
                                             self->setSettings(next);
                                         };
                                         settle(&BatteryCareSettings::lowPowerOnBattery, "b.lowpowermode", 1);
                                         settle(&BatteryCareSettings::lowPowerOnCharger, "c.lowpowermode", 1);
                                         settle(&BatteryCareSettings::highPowerOnCharger, "c.powermode", 2);
                                         self->m_adopting = false;
                                     }
                                     if (done) done();
                                 });
}

// --- charge sends -----------------------------------------------------------

QString BatteryCareStore::originLabel(ChargeOrigin origin) {
    switch (origin) {
    case ChargeOrigin::interactive: return {};
    case ChargeOrigin::schedule: return QStringLiteral("Schedule");
    case ChargeOrigin::smartTopUp: return QStringLiteral("Smart top-up");
    case ChargeOrigin::cli: return QStringLiteral("The vantrel command");
    case ChargeOrigin::mcp: return QStringLiteral("An AI agent (MCP)");
    case ChargeOrigin::shortcuts: return QStringLiteral("Shortcuts");
    case ChargeOrigin::link: return QStringLiteral("A vantrel:// link");
    case ChargeOrigin::keepAwake: return QStringLiteral("Keep Awake");
    }
    return {};
}

QString BatteryCareStore::senderLabel(ChargeOrigin origin) {
    switch (origin) {
    case ChargeOrigin::schedule:
    case ChargeOrigin::smartTopUp:
    case ChargeOrigin::keepAwake: return QStringLiteral("Vantrel");
    default: return originLabel(origin);
    }
}

void BatteryCareStore::sendChargeChange(const ChargeConfig& before, const ChargeConfig& after, ChargeOrigin origin,
                                        std::function<void(bool)> done) {
    if (m_helperState != InstallState::installed || !m_deps.client) {
        if (done) done(false);
        return;
    }
    ++m_changesInFlight;
    WEAK_SELF;
    BatteryHelperClient* client = m_deps.client.get();
    std::weak_ptr<BatteryCareStore*> weakForBody = m_self;
    BatteryHelperClient::serialized([client, weakForBody, before, after, origin, done, weak](std::function<void()> leave) {
        if (weakForBody.expired()) {
            leave();
            return;
        }
        auto finish = [weak, origin, done, leave](std::optional<HelperReply> reply) {
            leave();
            STORE_OR_RETURN(done ? done(false) : void());
            --self->m_changesInFlight;
            const bool ok = self->handleApplyReply(reply, origin);
            if (done) done(ok);
        };
        client->fetchStatus([client, before, after, origin, finish](std::optional<HelperReply> statusReply) {
            if (!statusReply) return finish(std::nullopt);
            if (!statusReply->status) return finish(statusReply);
            ChargeConfig config;
            if (const auto& current = statusReply->status->config) {
                config = current->applyingEdits(before, after);
            } else {
                config = after;
                if (after.topUp == before.topUp) config.topUp = false;
                if (after.discharge == before.discharge) config.discharge = false;
                if (after.autoDischarge == before.autoDischarge) config.autoDischarge = false;
            }
            client->sendConfig(config, origin, true, finish);
        });
    });
}

void BatteryCareStore::sendChargeConfig(const ChargeConfig& config, ChargeOrigin origin, bool mayAsk, std::function<void(bool)> done) {
    if (m_helperState != InstallState::installed || !m_deps.client) {
        if (done) done(false);
        return;
    }
    ++m_changesInFlight;
    WEAK_SELF;
    m_deps.client->apply(config, origin, mayAsk, [weak, origin, done](std::optional<HelperReply> reply) {
        STORE_OR_RETURN(done ? done(false) : void());
        --self->m_changesInFlight;
        const bool ok = self->handleApplyReply(reply, origin);
        if (done) done(ok);
    });
}

bool BatteryCareStore::handleApplyReply(const std::optional<HelperReply>& reply, ChargeOrigin origin) {
    std::optional<HelperStatus> keep;
    if (reply) keep = reply->status ? reply->status : m_helper;
    applyHelperStatus(keep);
    if (reply && reply->status) adoptHelperConfig(*reply->status, true);
    if (reply && !reply->ok && origin != ChargeOrigin::interactive)
        logAgentAction(AgentAction{now(), originLabel(origin), QStringLiteral("change charging"), false});
    return reply && reply->ok;
}

void BatteryCareStore::confirmRunDown() {
    const QString limit = QString::number(m_settings.charge.limit);
    AlertRequest request;
    request.style = AlertStyle::informational;
    request.messageText = QStringLiteral("Run the battery down to ") + limit + QStringLiteral("%?");
    request.informativeText = QStringLiteral("Your Mac uses the battery while plugged in until it's back at ") + limit +
                              QStringLiteral("%, then charges normally again.");
    request.buttons = {QStringLiteral("Run Down"), QStringLiteral("Cancel")};
    if (m_deps.bringToFront) m_deps.bringToFront();
    if (m_deps.alerts && m_deps.alerts->runModal(request) == 0) runDown();
}

// --- one-shot actions and schedules -----------------------------------------

void BatteryCareStore::topUp() {
    BatteryCareSettings next = m_settings;
    next.charge.isOn = true;
    next.charge.topUp = true;
    setSettings(next);
}

void BatteryCareStore::runDown() {
    BatteryCareSettings next = m_settings;
    next.charge.isOn = true;
    next.charge.discharge = true;
    setSettings(next);
}

void BatteryCareStore::calibrate() {
    BatteryCareSettings next = m_settings;
    next.charge.isOn = true;
    next.charge.calibrationRequest += 1;
    setSettings(next);
}

void BatteryCareStore::finishOneShotModes() {
    if (!m_state) return;
    m_adopting = true;
    if (!m_state->isPluggedIn && (m_settings.charge.topUp || m_settings.charge.discharge)) {
        BatteryCareSettings next = m_settings;
        next.charge.topUp = false;
        setSettings(next);
        next = m_settings;
        next.charge.discharge = false;
        setSettings(next);
    }
    if (m_settings.charge.discharge && m_state->percent <= m_settings.charge.limit) {
        BatteryCareSettings next = m_settings;
        next.charge.discharge = false;
        setSettings(next);
    }
    m_adopting = false;
}

void BatteryCareStore::runSchedules() {
    const QDateTime at = now();
    const std::size_t count = m_settings.schedules.size();
    for (std::size_t i = 0; i < count && i < m_settings.schedules.size(); ++i) {
        BatterySchedule schedule = m_settings.schedules[i];
        if (!schedule.isDue(at, m_deps.zone)) continue;
        BatteryCareSettings marked = m_settings;
        marked.schedules[i].lastRun = at;
        setSettings(marked);
        const ChargeAction action = BatterySchedule::chargeAction(schedule.action);
        if (!policy().allows(ChargeOrigin::schedule, {action})) {
            logAgentAction(AgentAction{at, QStringLiteral("Schedule"), title(action), false});
            continue;
        }
        OriginScope scope(ChargeOrigin::schedule);
        BatteryCareSettings next = m_settings;
        switch (schedule.action) {
        case BatterySchedule::Action::topUp: topUp(); break;
        case BatterySchedule::Action::calibrate: calibrate(); break;
        case BatterySchedule::Action::setLimit:
            next.charge.limit = std::clamp<std::int64_t>(schedule.limit, 50, 100);
            setSettings(next);
            break;
        case BatterySchedule::Action::lowPowerOn:
            next.lowPowerOnBattery = true;
            setSettings(next);
            break;
        case BatterySchedule::Action::lowPowerOff:
            next.lowPowerOnBattery = false;
            setSettings(next);
            break;
        }
    }
}

void BatteryCareStore::checkSmartTopUp() {
    if (!m_settings.smartTopUp) return;
    const std::optional<CalendarEvent> trip = m_calendar.nextTrip(m_settings.smartTopUpHours, m_settings.tripWords, now());
    if (!trip) return;
    if (!policy().allows(ChargeOrigin::smartTopUp, {ChargeAction::topUp})) {
        // Remembered all the same, so a refused trip isn't asked about every minute.
        logAgentAction(AgentAction{now(), QStringLiteral("Smart top-up"), QStringLiteral("Top up"), false});
        return;
    }
    {
        OriginScope scope(ChargeOrigin::smartTopUp);
        topUp();
    }
    const QString title = trip->title && !trip->title->isEmpty() ? *trip->title : QStringLiteral("Your trip");
    if (m_deps.notify)
        m_deps.notify(QStringLiteral("vantrel.batteryCare.alert.trip"), QStringLiteral("Charging to 100% for your trip"),
                      QStringLiteral("\u201C") + title + QStringLiteral("\u201D starts soon. Back to ") +
                          QString::number(m_settings.charge.limit) + QStringLiteral("% after you unplug."));
}

// --- awake holds --------------------------------------------------------------

void BatteryCareStore::updateAwakeHolds() {
    const std::vector<AgentSession> working = m_agents.workingSessions();
    if (m_settings.agentKeepsAwake && !working.empty()) {
        QStringList names;
        for (const AgentSession& a : working) names.push_back(groupName(a.kind));
        hold(QStringLiteral("agent"), QStringLiteral("Vantrel: ") + names.join(QStringLiteral(", ")) + QStringLiteral(" at work"),
             std::nullopt);
    } else {
        release(QStringLiteral("agent"));
    }
    const ChargeConfig& c = m_settings.charge;
    const bool limit = m_settings.stayAwakeUntilLimit && c.isOn && m_state && m_state->isPluggedIn && m_state->percent < c.limit;
    if (limit) hold(QStringLiteral("limit"), QStringLiteral("Vantrel: charging to %1%").arg(c.limit), std::nullopt);
    else release(QStringLiteral("limit"));
}

void BatteryCareStore::hold(const QString& key, const QString& name, std::optional<double> minutes) {
    if (!m_holds.contains(key) && m_deps.power)
        if (auto id = m_deps.power->createAssertion(QStringLiteral("PreventUserIdleSystemSleep"), 255, name)) m_holds[key] = *id;
    m_holdTimers.erase(key);
    if (minutes && m_deps.loop) {
        auto timer = std::make_unique<ScopedTimer>();
        WEAK_SELF;
        timer->after(*m_deps.loop, *minutes * 60.0, [weak, key] {
            STORE_OR_RETURN();
            // The timer is released with its key; run the release after it returns.
            self->m_deps.loop->post([weak, key] {
                STORE_OR_RETURN();
                self->release(key);
            });
        });
        m_holdTimers[key] = std::move(timer);
    }
}

void BatteryCareStore::release(const QString& key) {
    if (auto it = m_holds.find(key); it != m_holds.end()) {
        if (m_deps.power) m_deps.power->releaseAssertion(it->second);
        m_holds.erase(it);
    }
    m_holdTimers.erase(key);
}

QStringList BatteryCareStore::holdKeys() const {
    QStringList keys;
    for (const auto& [key, id] : m_holds) keys.push_back(key);
    return keys;
}

// --- requests -----------------------------------------------------------------

std::optional<QString> BatteryCareStore::linkActionName(const QString& link) {
    const QStringList parts = pathComponents(QUrl(link));
    if (parts.isEmpty()) return std::nullopt;
    const QString first = parts.front().toLower();
    if (first == QLatin1String("topup")) return QStringLiteral("top_up");
    if (first == QLatin1String("limit")) return QStringLiteral("set_charge_limit");
    if (first == QLatin1String("discharge")) return QStringLiteral("discharge");
    if (first == QLatin1String("calibrate")) return QStringLiteral("calibrate");
    if (first == QLatin1String("keepawake")) return QStringLiteral("keep_awake");
    return std::nullopt;
}

void BatteryCareStore::handleBatteryLink(const QString& link, ChargeOrigin origin) {
    const QUrl url(link);
    QStringList parts = pathComponents(url);
    if (parts.isEmpty()) return;
    for (QString& part : parts) part = part.toLower();
    const QString first = parts.front();
    const QString charging = QStringLiteral("Allow a link to change charging?");
    QString name, title = charging, detail;
    std::function<void(BatteryCareStore*)> perform;
    if (first == QLatin1String("topup")) {
        name = QStringLiteral("top_up");
        detail = QStringLiteral("charge the battery to 100%");
        perform = [](BatteryCareStore* s) { s->topUp(); };
    } else if (first == QLatin1String("limit")) {
        if (parts.size() < 2) return;
        bool ok = false;
        // toInt would also take " 85": only the number as written counts.
        const int limit = parts[1].trimmed() == parts[1] ? parts[1].toInt(&ok) : 0;
        if (!ok || limit < 50 || limit > 100) return;
        name = QStringLiteral("set_charge_limit");
        detail = QStringLiteral("hold the battery at %1%").arg(limit);
        perform = [limit](BatteryCareStore* s) { s->setChargeLimit(limit); };
    } else if (first == QLatin1String("discharge")) {
        name = QStringLiteral("discharge");
        detail = QStringLiteral("run the battery down to the limit while plugged in");
        perform = [](BatteryCareStore* s) { s->runDown(); };
    } else if (first == QLatin1String("calibrate")) {
        name = QStringLiteral("calibrate");
        detail = QStringLiteral("calibrate the battery (100%, down to 10%, back to 100%)");
        perform = [](BatteryCareStore* s) { s->calibrate(); };
    } else if (first == QLatin1String("keepawake")) {
        double minutes = 30;
        if (auto value = queryValue(url, QStringLiteral("minutes"))) {
            bool ok = false;
            const double d = value->toDouble(&ok);
            if (ok && !std::isnan(d)) minutes = d;
        }
        minutes = std::clamp(minutes, 1.0, 1440.0);
        QString reason = queryValue(url, QStringLiteral("reason"))
                             .value_or(origin == ChargeOrigin::link ? QStringLiteral("a link") : QStringLiteral("a script"));
        reason = reason.left(60);
        name = QStringLiteral("keep_awake");
        title = QStringLiteral("Allow a link to keep your Mac awake?");
        detail = QStringLiteral("keep your Mac awake for %1 minutes").arg(qint64(minutes));
        perform = [minutes, reason](BatteryCareStore* s) {
            s->hold(QStringLiteral("link.") + reason, QStringLiteral("Vantrel: ") + reason, minutes);
        };
    } else {
        return;
    }
    WEAK_SELF;
    auto action = [weak, perform] {
        STORE_OR_RETURN();
        perform(self);
    };
    if (origin != ChargeOrigin::interactive && m_helperState == InstallState::installed && !m_helper &&
        chargeAction(name).has_value()) {
        m_deps.loop->post([weak, name, title, detail, origin, action] {
            STORE_OR_RETURN();
            self->refreshHelperStatus([weak, name, title, detail, origin, action] {
                STORE_OR_RETURN();
                self->runRequest(name, title, detail, origin, action);
            });
        });
        return;
    }
    runRequest(name, title, detail, origin, action);
}

bool BatteryCareStore::isAllowed(const QString& name, ChargeOrigin origin) const {
    if (auto action = chargeAction(name)) return policy().allows(origin, {*action});
    if (origin == ChargeOrigin::link) return true;
    return m_settings.agentPermissions.contains(name);
}

void BatteryCareStore::runRequest(const QString& name, const QString& title, const QString& detail, ChargeOrigin origin,
                                  std::function<void()> perform) {
    if (origin == ChargeOrigin::interactive) return perform();
    const QString sender = senderLabel(origin);
    if (origin != ChargeOrigin::link) {
        const bool allowed = isAllowed(name, origin);
        logAgentAction(AgentAction{now(), sender, name, allowed});
        if (allowed) {
            OriginScope scope(origin);
            perform();
        }
        return;
    }
    if (!isAllowed(name, origin)) {
        logAgentAction(AgentAction{now(), sender, name, false});
        if (chargeAction(name))
            set(m_helperProblem, std::optional<QString>(QStringLiteral("An administrator hasn't allowed this to change charging unattended.")));
        return;
    }
    WEAK_SELF;
    auto answered = [weak, name, perform, sender](bool allowed) {
        STORE_OR_RETURN();
        self->logAgentAction(AgentAction{self->now(), sender, name, allowed});
        if (!allowed) return;
        OriginScope scope(ChargeOrigin::link);
        perform();
    };
    if (m_linkQuestion.ask) {
        if (m_linkQuestion.mayAsk && !m_linkQuestion.mayAsk()) {
            logAgentAction(AgentAction{now(), sender, name, false});
            return;
        }
        m_linkQuestion.ask(title, detail, answered);
        return;
    }
    // Without the app's shared question: the same rules, kept here.
    if (m_ownQuestionShowing || (m_ownQuietUntil.isValid() && now() < m_ownQuietUntil)) {
        logAgentAction(AgentAction{now(), sender, name, false});
        return;
    }
    m_ownQuestionShowing = true;
    m_deps.loop->post([weak, title, detail, answered] {
        STORE_OR_RETURN();
        AlertRequest request;
        request.style = AlertStyle::warning;
        request.messageText = title;
        request.informativeText = QStringLiteral("A link asked Vantrel to ") + detail +
                                  QStringLiteral(". Links can come from any app or web page, so only allow this if you "
                                                 "started it. Charging changes also need an administrator to allow links "
                                                 "in Battery Care \u203A Settings \u203A Unattended Changes.");
        request.buttons = {QStringLiteral("Don't Allow"), QStringLiteral("Allow")};
        if (self->m_deps.bringToFront) self->m_deps.bringToFront();
        const int answer = self->m_deps.alerts ? self->m_deps.alerts->runModal(request) : 0;
        self->m_ownQuestionShowing = false;
        if (answer != 1) self->m_ownQuietUntil = self->now().addSecs(60);
        answered(answer == 1);
    });
}

void BatteryCareStore::setChargeLimit(std::int64_t limit) {
    BatteryCareSettings next = m_settings;
    next.charge.isOn = true;
    next.charge.limit = limit;
    setSettings(next);
}

// --- agent log and notices ------------------------------------------------------

void BatteryCareStore::logAgentAction(const AgentAction& entry) {
    m_agentLog.insert(m_agentLog.begin(), entry);
    if (m_agentLog.size() > kLogCap) m_agentLog.resize(kLogCap);
    Q_EMIT changed();
    saveAgentLog();
}

void BatteryCareStore::clearAgentLog() {
    const bool had = !m_agentLog.empty();
    m_agentLog.clear();
    if (had) Q_EMIT changed();
    saveAgentLog();
}

void BatteryCareStore::loadAgentLog() {
    if (m_deps.supportFolder.isEmpty()) return;
    const QString path = m_deps.supportFolder + QLatin1Char('/') + QLatin1String(kAgentLogFile);
    QFile file(path);
    if (!file.exists()) return;
    const QFileInfo info(path);
    std::optional<std::vector<AgentAction>> log;
    if (info.isFile() && info.size() <= kLogReadLimit && file.open(QIODevice::ReadOnly)) log = decodeLog(file.read(kLogReadLimit));
    file.close();
    if (log) {
        m_agentLog = std::move(*log);
        if (m_agentLog.size() > kLogCap) m_agentLog.resize(kLogCap);
        return;
    }
    // Kept aside, so the next save doesn't erase what may still be read by hand.
    if (info.isFile()) {
        const QString aside = unreadableCopyPath(path, now());
        if (QFile::rename(path, aside)) m_agentLogSetAside = aside;
    }
}

void BatteryCareStore::saveAgentLog() const {
    if (m_deps.supportFolder.isEmpty()) return;
    Json array = Json::array();
    for (const AgentAction& a : m_agentLog)
        array.push_back({{"date", toReferenceSeconds(a.date)},
                         {"agent", a.agent.toStdString()},
                         {"action", a.action.toStdString()},
                         {"allowed", a.allowed}});
    QDir().mkpath(m_deps.supportFolder);
    QSaveFile file(m_deps.supportFolder + QLatin1Char('/') + QLatin1String(kAgentLogFile));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QByteArray::fromStdString(array.dump()));
    file.commit();
}

void BatteryCareStore::notifyLink(const QString& link) {
    QString title = QStringLiteral("Done");
    const QUrlQuery query{QUrl(link)};
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("text")) {
            title = value;
            break;
        }
    }
    if (m_deps.notify) m_deps.notify(QStringLiteral("vantrel.batteryCare.alert.notify"), title, QString());
}

// --- permissions and removal ----------------------------------------------------

void BatteryCareStore::setAutomationPermission(ChargeOrigin origin, const std::set<ChargeAction>& actions, bool allowed,
                                               bool reportsProblem, std::function<void(bool)> done) {
    const std::optional<QString> firstText = QStringLiteral("Install and allow the charging helper first.");
    if (m_helperState != InstallState::installed || !m_deps.client) {
        if (reportsProblem) set(m_helperProblem, firstText);
        if (done) done(false);
        return;
    }
    WEAK_SELF;
    m_deps.client->status([weak, origin, actions, allowed, reportsProblem, done, firstText](std::optional<HelperStatus> status) {
        STORE_OR_RETURN(done ? done(false) : void());
        if (!status) {
            if (reportsProblem) self->set(self->m_helperProblem, firstText);
            if (done) done(false);
            return;
        }
        self->applyHelperStatus(status);
        AutomationPolicy policy = status->policy;
        std::set<ChargeAction> set = policy.allowed.contains(origin) ? policy.allowed[origin] : std::set<ChargeAction>{};
        for (ChargeAction a : actions) {
            if (allowed) set.insert(a);
            else set.erase(a);
        }
        if (set.empty()) policy.allowed.erase(origin);
        else policy.allowed[origin] = set;
        if (policy == status->policy) {
            if (done) done(true);
            return;
        }
        self->m_deps.client->setPolicy(policy, [weak, reportsProblem, done](std::optional<HelperStatus> updated) {
            STORE_OR_RETURN(done ? done(false) : void());
            if (reportsProblem) {
                self->set(self->m_helperProblem, self->m_deps.client->lastProblem());
                self->set(self->m_helperNeedsAdministrator, self->m_deps.client->lastNeededAdministrator());
            }
            if (updated) self->applyHelperStatus(updated);
            if (done) done(updated.has_value());
        });
    });
}

void BatteryCareStore::removeHelper(std::function<void()> done) {
    if (!m_deps.client) return;
    WEAK_SELF;
    m_deps.client->remove(false, [weak, done](std::optional<QString> message) {
        STORE_OR_RETURN(done ? done() : void());
        if (message && message->isEmpty()) message.reset();
        self->set(self->m_installMessage, message);
        self->set(self->m_canForceRemoval, self->m_deps.client->removalCanBeForced());
        if (!message) self->set(self->m_helper, std::optional<HelperStatus>());
        self->refreshInstallState();
        if (done) done();
    });
}

void BatteryCareStore::confirmForcedRemoval() {
    AlertRequest request;
    request.messageText = QStringLiteral("Remove the charging helper anyway?");
    request.informativeText = QStringLiteral(
        "It isn't answering, so it can't confirm it gave charging back. macOS stops it when it's removed, and stopping "
        "gives charging, lid sleep and the power modes Battery Care changed back to macOS. Its saved settings and "
        "unattended approvals stay on this Mac and come back if it's installed again. An administrator approves this.");
    request.buttons = {QStringLiteral("Remove"), QStringLiteral("Cancel")};
    if (!m_deps.alerts || m_deps.alerts->runModal(request) != 0 || !m_deps.client) return;
    WEAK_SELF;
    m_deps.loop->post([weak] {
        STORE_OR_RETURN();
        self->m_deps.client->remove(true, [weak](std::optional<QString> message) {
            STORE_OR_RETURN();
            if (message && message->isEmpty()) message.reset();
            self->set(self->m_installMessage, message);
            self->set(self->m_canForceRemoval, false);
            if (!message) self->set(self->m_helper, std::optional<HelperStatus>());
            self->refreshInstallState();
        });
    });
}

void BatteryCareStore::allowOlderHelper(std::function<void()> done) {
    if (!m_deps.client) return;
    WEAK_SELF;
    m_deps.client->allowDowngrade([weak, done](bool ok) {
        STORE_OR_RETURN(done ? done() : void());
        if (ok) {
            self->set(self->m_helperOutdated, false);
            self->resync(done);
            return;
        }
        self->set(self->m_installMessage, self->m_deps.client->lastProblem());
        if (done) done();
    });
}

// --- texts --------------------------------------------------------------------------

QString BatteryCareStore::durationText(double seconds) {
    if (!std::isfinite(seconds)) return QStringLiteral("1 min");
    const qint64 minutes = qint64(seconds / 60.0);
    if (minutes >= 60) return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
    return QStringLiteral("%1 min").arg(std::max<qint64>(minutes, 1));
}

QString BatteryCareStore::statusLine() const {
    if (!m_state) return {};
    if (m_helper && m_helper->calibration) {
        switch (*m_helper->calibration) {
        case CalibrationStep::toFull: return QStringLiteral("Step 1 of 3: charging to 100%");
        case CalibrationStep::toLow: return QStringLiteral("Step 2 of 3: running down to 10%");
        case CalibrationStep::backToFull: return QStringLiteral("Step 3 of 3: charging back to 100%");
        }
    }
    if (m_settings.charge.isOn && m_helperState == InstallState::installed && m_helper && m_helper->reason != ChargeReason::off) {
        QString text = title(m_helper->reason);
        if (m_helper->reason == ChargeReason::atLimit || m_helper->reason == ChargeReason::sailing)
            text += QStringLiteral(" of %1%").arg(m_settings.charge.limit);
        return text;
    }
    const BatteryState& s = *m_state;
    if (s.isCharging) {
        if (!s.minutesRemaining) return QStringLiteral("Charging");
        return QStringLiteral("Charging · full in ") + durationText(*s.minutesRemaining * 60.0);
    }
    if (s.isPluggedIn) return s.isFullyCharged ? QStringLiteral("Full") : QStringLiteral("Plugged in, not charging");
    if (!s.minutesRemaining) return QStringLiteral("On battery");
    return durationText(*s.minutesRemaining * 60.0) + QStringLiteral(" left");
}

HealthSummary BatteryCareStore::healthSummary() const {
    if (!m_state) return {QStringLiteral("No battery"), QStringLiteral("This Mac doesn't have one."), false};
    const BatteryState& s = *m_state;
    const int health = s.healthPercent();
    const QString cycles = QStringLiteral("%1 of the %2 cycles it's designed for").arg(s.cycleCount).arg(s.designCycles);
    if (health <= 79)
        return {QStringLiteral("Your battery is worn"),
                QStringLiteral("It holds %1% of what it did when new, after %2. macOS may suggest a service.").arg(health).arg(cycles),
                true};
    if (s.temperature && *s.temperature >= 40.0)
        return {QStringLiteral("Your battery is hot"),
                QStringLiteral("It's %1°. Heat wears batteries fastest; let it cool before charging.")
                    .arg(qint64(std::trunc(*s.temperature))),
                true};
    return {health >= 88 ? QStringLiteral("Your battery is in good shape") : QStringLiteral("Your battery is fine"),
            QStringLiteral("It holds %1% of its original charge, after %2.").arg(health).arg(cycles), false};
}

} // namespace vantrel
