#pragma once

// Doubles for Battery Care's store: a helper that answers on the virtual
// loop like the real one (policy, configuration, power modes), a service
// manager, authorizations and a battery.

#include "platform/alerts/alerts.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/core/user_defaults.h"
#include "platform/power/power_sources.h"
#include "shared/charge/charge_messages.h"
#include "tools/battery_care/services/helper_transport.h"
#include "tools/battery_care/store/battery_care_store.h"

#include "kit/base/virtual_main_loop.h"

#include <deque>
#include <unistd.h>

namespace vantrel::testing {

class FakeHelper final : public HelperTransport {
public:
    HelperStatus status;
    bool reachable = true;
    bool holdReplies = false; // keep replies until release()
    std::vector<HelperMethod> methods;
    std::vector<ApplyRequest> applies;
    std::vector<PowerModesRequest> modes;
    std::vector<AutomationPolicy> policies;
    std::optional<bool> modesOk; // none: as the helper decides (ok)
    std::deque<std::function<void()>> held;

    FakeHelper() {
        status.supportedPowerModes = {"b.lowpowermode", "c.lowpowermode", "c.powermode"};
        status.isConfigured = true;
        status.config = ChargeConfig{};
        status.canStopCharging = true;
    }

    void exchange(HelperMethod method, const QByteArray& body, Done done) override {
        methods.push_back(method);
        HelperOutcome o;
        if (reachable) o.reply = answer(method, body);
        if (holdReplies && method != HelperMethod::hello) held.push_back([done, o] { done(o); });
        else done(o);
    }
    void drop() override {}
    void release() {
        while (!held.empty()) {
            auto next = std::move(held.front());
            held.pop_front();
            next();
        }
    }

private:
    HelperReply answer(HelperMethod method, const QByteArray& body) {
        HelperReply r;
        r.ok = true;
        switch (method) {
        case HelperMethod::hello: r.hello = HelloReply{kChargeProtocolVersion, "999999", false}; return r;
        case HelperMethod::status: r.status = status; return r;
        case HelperMethod::apply: {
            auto req = decodeApplyRequest(body);
            if (!req.ok()) return HelperReply::refusal(req.error());
            applies.push_back(req.value());
            const ChargeConfig& c = req.value().config;
            const ChargeOrigin origin = req.value().origin;
            if (origin != ChargeOrigin::interactive && !status.policy.allows(origin, c.actions(status.config.value_or(ChargeConfig{})))) {
                r = HelperReply::refusal(HelperError::notAllowedByPolicy);
            } else {
                status.config = c;
                status.isConfigured = true;
            }
            r.status = status;
            return r;
        }
        case HelperMethod::setPowerModes: {
            auto req = decodePowerModesRequest(body);
            if (req.ok()) modes.push_back(req.value());
            r.ok = modesOk.value_or(true);
            r.status = status;
            return r;
        }
        case HelperMethod::setPolicy: {
            auto req = decodePolicyRequest(body);
            if (!req.ok()) return HelperReply::refusal(req.error());
            policies.push_back(req.value().policy);
            status.policy = req.value().policy;
            r.status = status;
            return r;
        }
        default: return r;
        }
    }
};

class FakeService final : public ChargeHelperService {
public:
    Status current = Status::enabled;
    int registrations = 0, unregistrations = 0;
    Status status() const override { return current; }
    std::optional<Error> registerHelper() override {
        ++registrations;
        current = Status::enabled;
        return std::nullopt;
    }
    std::optional<Error> unregisterHelper() override {
        ++unregistrations;
        current = Status::notRegistered;
        return std::nullopt;
    }
    void openLoginItems() override {}
    QString socketPath() const override { return {}; }
    std::uint32_t helperUid() const override { return ::geteuid(); }
    void ensureRunning() override {}
    std::optional<bool> legacyMissing; // present: an older helper is installed
    std::optional<bool> legacyProgramIsMissing() const override { return legacyMissing; }
    bool appLocationIsTrusted() const override { return true; }
};

class GrantingAuthorizations final : public ChargeAuthorizations {
public:
    std::optional<QByteArray> create() override { return QByteArray(32, 'a'); }
    Answer extend(const QByteArray&, const QString&, const QString&) override { return Answer::granted; }
    void release(const QByteArray&, bool) override {}
};

class FakePower final : public PowerSources {
public:
    std::optional<BatteryState> reading;
    std::map<std::uint32_t, QString> assertions;
    std::uint32_t next = 1;
    std::optional<BatteryState> battery() const override { return reading; }
    ThermalState thermal = ThermalState::nominal;
    ThermalState thermalState() const override { return thermal; }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString&, int, const QString& name) override {
        assertions[next] = name;
        return next++;
    }
    bool releaseAssertion(std::uint32_t id) override { return assertions.erase(id) > 0; }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return std::nullopt; }
    std::optional<double> processEnergyJoules(std::int64_t) const override { return std::nullopt; }
    QStringList names() const {
        QStringList out;
        for (const auto& [id, name] : assertions) out.push_back(name);
        return out;
    }
};

inline BatteryState aBattery(int percent = 60, bool pluggedIn = false) {
    BatteryState s;
    s.percent = percent;
    s.hardwarePercent = percent;
    s.isPluggedIn = pluggedIn;
    s.maxCapacity = 4500;
    s.designCapacity = 5000;
    s.cycleCount = 312;
    s.designCycles = 1000;
    s.voltage = 12.5;
    return s;
}

// A store over the doubles, with its own helper, alerts and folder.
struct StoreRig {
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    FakePower power;
    FakeService service;
    GrantingAuthorizations authorizations;
    ScriptedAlerts alerts;
    FakeHelper* helper = nullptr;
    std::vector<std::tuple<QString, QString, QString>> notices;
    std::unique_ptr<BatteryCareStore> store;
    QString folder;
    // Changes the store's dependencies just before it starts.
    std::function<void(BatteryCareStore::Dependencies&)> adjust;
    CalendarStore* calendar = nullptr;

    explicit StoreRig(QString supportFolder = {}, bool battery = true,
                      QDateTime start = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC))
        : loop(start), folder(std::move(supportFolder)) {
        if (battery) power.reading = aBattery();
    }
    BatteryCareStore& start() {
        BatteryHelperClient::resetProcessMemory();
        BatteryCareStore::Dependencies deps;
        deps.loop = &loop;
        deps.defaults = &defaults;
        deps.power = &power;
        deps.alerts = &alerts;
        deps.service = &service;
        auto transport = std::make_unique<FakeHelper>();
        helper = transport.get();
        deps.client = std::make_unique<BatteryHelperClient>(loop, service, authorizations, std::move(transport),
                                                            chargeBundleIdentifier(), QStringLiteral("12"));
        deps.supportFolder = folder;
        deps.calendar = calendar;
        deps.zone = QTimeZone("Europe/Berlin");
        deps.notify = [this](const QString& id, const QString& title, const QString& body) { notices.emplace_back(id, title, body); };
        if (adjust) adjust(deps);
        store = std::make_unique<BatteryCareStore>(std::move(deps));
        return *store;
    }
    int count(HelperMethod m) const { return int(std::count(helper->methods.begin(), helper->methods.end(), m)); }
};

} // namespace vantrel::testing
