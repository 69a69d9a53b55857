#pragma once

// What the charge helper drives: stop charging, run from the battery with
// the charger connected, the connector light, and handing all back.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace vantrel {

class SimSharedState;

// The SMC as the helper uses it: whether a key exists, and writing its bytes.
class Smc {
public:
    virtual ~Smc() = default;
    // The key's data size in bytes; 0 when it doesn't exist or isn't 4 bytes of name.
    virtual std::uint32_t keySize(const QString& key) const = 0;
    // Sends exactly `size` bytes (given bytes cut or zero-padded); false on failure.
    virtual bool writeKey(const QString& key, const QByteArray& bytes) = 0;

    bool hasKey(const QString& key) const { return keySize(key) != 0; }
    bool write(const QString& key, const QByteArray& bytes) { return hasKey(key) && writeKey(key, bytes); }
};

class ChargeHardware {
public:
    virtual ~ChargeHardware() = default;
    virtual bool canStopCharging() const = 0;
    virtual bool canRunOnBattery() const = 0;
    virtual bool canSetLight() const = 0;
    virtual bool setChargingStopped(bool stopped) = 0;
    virtual bool setRunsOnBattery(bool on) = 0;
    // The light's byte (0 system, 1 off, 3 green, 4 orange); false without a light.
    virtual bool setLight(std::uint8_t value) = 0;
    virtual void restoreDefaults() = 0;
};

// The two SMC key families, probed once: CHTE else CH0B/CH0C to stop,
// CHIE else CH0I to run from the battery, ACLC for the light.
class SmcChargeHardware final : public ChargeHardware {
public:
    explicit SmcChargeHardware(std::unique_ptr<Smc> smc); // none: every capability false
    bool canStopCharging() const override { return m_usesCHTE || m_usesCH0B; }
    bool canRunOnBattery() const override { return m_usesCHIE || m_usesCH0I; }
    bool canSetLight() const override { return m_canSetLight; }
    bool setChargingStopped(bool stopped) override;
    bool setRunsOnBattery(bool on) override;
    bool setLight(std::uint8_t value) override;
    void restoreDefaults() override;

private:
    std::unique_ptr<Smc> m_smc;
    bool m_usesCHTE = false, m_usesCH0B = false, m_usesCHIE = false, m_usesCH0I = false, m_canSetLight = false;
};

// Linux: the first power supply of type Battery (scope not Device) under
// <root>/class/power_supply. Stop = charge_behaviour "inhibit-charge", else
// the end threshold lowered to the present capacity; run from the battery =
// "force-discharge"; no light. Values found are kept before the first write
// and put back by restoreDefaults().
class SysfsChargeHardware final : public ChargeHardware {
public:
    // `sysRoot` is "/sys" for the machine; tests give a fixture tree.
    explicit SysfsChargeHardware(QString sysRoot = QStringLiteral("/sys"));
    bool canStopCharging() const override { return !m_battery.isEmpty() && (m_behaviourInhibit || m_hasEndThreshold); }
    bool canRunOnBattery() const override { return !m_battery.isEmpty() && m_behaviourForce; }
    bool canSetLight() const override { return false; }
    bool setChargingStopped(bool stopped) override;
    bool setRunsOnBattery(bool on) override;
    bool setLight(std::uint8_t) override { return false; }
    void restoreDefaults() override;

    const QString& batteryFolder() const { return m_battery; }

private:
    std::optional<QString> read(const char* name) const;
    bool write(const char* name, const QString& value);
    bool applyBehaviour();

    QString m_battery;
    bool m_behaviourInhibit = false, m_behaviourForce = false, m_hasEndThreshold = false;
    bool m_stopped = false, m_onBattery = false;
    std::map<QString, QString> m_saved; // attribute → value found before our first write
};

// The simulated Mac's SMC: keys and sizes in the shared state under "smc",
// seeded from the scenario's "smc" section ({"keys": {"CHTE": 4, ...}}).
// Written values are kept as hex under "smc.values" for the simulated battery.
class SimSmc final : public Smc {
public:
    SimSmc(SimSharedState& state, const QByteArray& scenarioSectionJson);
    std::uint32_t keySize(const QString& key) const override;
    bool writeKey(const QString& key, const QByteArray& bytes) override;

private:
    SimSharedState& m_state;
    QByteArray m_scenario;
};

} // namespace vantrel
