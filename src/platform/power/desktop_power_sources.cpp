#include "platform/power/desktop_power_sources.h"

#include "platform/dbus/dbus_bus.h"
#include "platform/power/logind_power_assertions.h"
#include "platform/power/sysfs_power_supply.h"
#include "platform/power/logind_sleep_notices.h"
#include "platform/power/upower_changes.h"
#include "platform/power/upower_battery.h"

#include <mutex>

namespace vantrel {

namespace {

// A bus connected when first needed; a bus that can't be reached is tried
// again on the next use, as its service may start later.
class LazyBus {
public:
    explicit LazyBus(QString address) : m_address(std::move(address)) {}
    std::shared_ptr<DbusBus> get() {
        std::lock_guard lock(m_mutex);
        if (!m_bus && !m_address.isEmpty()) m_bus = DbusBus::connect(m_address);
        return m_bus;
    }

private:
    QString m_address;
    std::mutex m_mutex;
    std::shared_ptr<DbusBus> m_bus;
};

class DesktopPowerSources final : public PowerSources {
public:
    DesktopPowerSources(const DbusAddresses& buses, const QString& sysfsRoot)
        : m_system(buses.system), m_session(buses.session), m_sysfs(sysfsRoot) {}

    std::optional<BatteryState> battery() const override {
        if (const std::shared_ptr<DbusBus> bus = m_system.get())
            if (const std::optional<PowerSupplyReading> reading = readUpower(*bus, &m_sysfs))
                return reading->toBatteryState();
        return m_sysfs.battery();
    }

    ThermalState thermalState() const override { return m_sysfs.thermalState(); }

    bool lowPowerMode() const override {
        const std::shared_ptr<DbusBus> bus = m_system.get();
        if (!bus) return false;
        // power-profiles-daemon, under its newer name first.
        static const std::pair<const char*, const char*> daemons[] = {
            {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
            {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
        };
        for (const auto& [name, path] : daemons) {
            const QString service = QString::fromLatin1(name);
            const std::optional<QVariantMap> p = bus->properties(service, QString::fromLatin1(path), service);
            if (p) return p->value(QStringLiteral("ActiveProfile")).toString() == u"power-saver";
        }
        return false;
    }

    std::optional<std::uint32_t> createAssertion(const QString& type, int level, const QString& name) override {
        return assertions().create(type, level, name);
    }
    bool releaseAssertion(std::uint32_t id) override { return assertions().release(id); }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override {
        return assertions().list();
    }

    std::optional<double> processEnergyJoules(std::int64_t) const override { return std::nullopt; }

    // UPower's display device tells of every change of the power source.
    // Main thread only, like the handlers it calls.
    PowerObserverId observePowerSource(std::function<void()> handler) override {
        if (!handler) return 0;
        if (!m_changes) {
            auto changes = std::make_unique<UpowerChanges>(m_system.get());
            if (!changes->isSubscribed()) return 0;
            m_changes = std::move(changes);
        }
        return m_changes->add(std::move(handler));
    }
    void removePowerObserver(PowerObserverId id) override {
        if (m_changes) m_changes->remove(id);
    }

    // logind's PrepareForSleep, with a delay lock so the handlers run before the machine sleeps.
    PowerObserverId observeSystemPower(std::function<void(SystemPowerEvent)> handler) override {
        if (!handler) return 0;
        if (!m_sleep) {
            auto notices = std::make_unique<LogindSleepNotices>(m_system.get());
            if (!notices->isSubscribed()) return 0;
            m_sleep = std::move(notices);
        }
        return m_sleep->add(std::move(handler));
    }
    void removeSystemPowerObserver(PowerObserverId id) override {
        if (m_sleep) m_sleep->remove(id);
    }

private:
    LogindPowerAssertions& assertions() const {
        std::call_once(m_assertionsOnce, [this] {
            m_assertions = std::make_unique<LogindPowerAssertions>(m_system.get(), m_session.get());
        });
        return *m_assertions;
    }

    mutable LazyBus m_system;
    mutable LazyBus m_session;
    SysfsPowerSupply m_sysfs;
    mutable std::once_flag m_assertionsOnce;
    mutable std::unique_ptr<LogindPowerAssertions> m_assertions;
    std::unique_ptr<UpowerChanges> m_changes;
    std::unique_ptr<LogindSleepNotices> m_sleep;
};

} // namespace

std::unique_ptr<PowerSources> makeDesktopPowerSources(const DbusAddresses& buses, const QString& sysfsRoot) {
    return std::make_unique<DesktopPowerSources>(buses, sysfsRoot);
}

} // namespace vantrel
