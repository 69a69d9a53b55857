#include "platform/charge/charge_hardware.h"

#include "platform/sim/sim_shared_state.h"

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

namespace vantrel {

SmcChargeHardware::SmcChargeHardware(std::unique_ptr<Smc> smc) : m_smc(std::move(smc)) {
    if (!m_smc) return;
    m_usesCHTE = m_smc->hasKey("CHTE");
    m_usesCH0B = !m_usesCHTE && m_smc->hasKey("CH0B");
    m_usesCHIE = m_smc->hasKey("CHIE");
    m_usesCH0I = !m_usesCHIE && m_smc->hasKey("CH0I");
    m_canSetLight = m_smc->hasKey("ACLC");
}

bool SmcChargeHardware::setChargingStopped(bool stopped) {
    if (!m_smc) return false;
    if (m_usesCHTE) return m_smc->write("CHTE", stopped ? QByteArray("\x01\x00\x00\x00", 4) : QByteArray(4, '\0'));
    if (m_usesCH0B) {
        const QByteArray b(1, stopped ? '\x02' : '\0');
        const bool first = m_smc->write("CH0B", b);
        const bool second = m_smc->write("CH0C", b);
        return first && second;
    }
    return false;
}

bool SmcChargeHardware::setRunsOnBattery(bool on) {
    if (!m_smc) return false;
    if (m_usesCHIE) return m_smc->write("CHIE", QByteArray(1, on ? '\x08' : '\0'));
    if (m_usesCH0I) return m_smc->write("CH0I", QByteArray(1, on ? '\x01' : '\0'));
    return false;
}

bool SmcChargeHardware::setLight(std::uint8_t value) {
    return m_smc && m_canSetLight && m_smc->write("ACLC", QByteArray(1, char(value)));
}

void SmcChargeHardware::restoreDefaults() {
    setChargingStopped(false);
    if (!m_smc) return;
    if (m_usesCHIE) m_smc->write("CHIE", QByteArray(1, '\0'));
    else if (m_usesCH0I) m_smc->write("CH0I", QByteArray(1, '\0'));
    if (m_canSetLight) m_smc->write("ACLC", QByteArray(1, '\0'));
}

// --- sysfs ---

namespace {
std::optional<QString> readSmall(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(f.read(4096)).trimmed();
}
} // namespace

SysfsChargeHardware::SysfsChargeHardware(QString sysRoot) {
    const QDir supplies(sysRoot + "/class/power_supply");
    for (const QString& name : supplies.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = supplies.filePath(name);
        if (readSmall(folder + "/type") != QStringLiteral("Battery")) continue;
        if (readSmall(folder + "/scope") == QStringLiteral("Device")) continue;
        m_battery = folder;
        break;
    }
    if (m_battery.isEmpty()) return;
    // "auto [inhibit-charge] force-discharge": the bracket marks the one in force.
    if (const auto behaviours = read("charge_behaviour")) {
        QString plain = *behaviours;
        plain.remove('[').remove(']');
        const QStringList words = plain.split(' ', Qt::SkipEmptyParts);
        m_behaviourInhibit = words.contains("inhibit-charge") && words.contains("auto");
        m_behaviourForce = words.contains("force-discharge") && words.contains("auto");
    }
    m_hasEndThreshold = read("charge_control_end_threshold").has_value() && read("capacity").has_value();
}

std::optional<QString> SysfsChargeHardware::read(const char* name) const { return readSmall(m_battery + "/" + name); }

bool SysfsChargeHardware::write(const char* name, const QString& value) {
    const QString key = QString::fromLatin1(name);
    if (!m_saved.contains(key)) {
        auto now = read(name);
        if (!now) return false;
        if (key == "charge_behaviour") { // keep only the selected word
            const auto open = now->indexOf('['), close = now->indexOf(']');
            *now = open >= 0 && close > open ? now->mid(open + 1, close - open - 1) : QStringLiteral("auto");
        }
        m_saved[key] = *now;
    }
    if (const auto now = read(name)) {
        QString selected = *now;
        const auto open = selected.indexOf('['), close = selected.indexOf(']');
        if (open >= 0 && close > open) selected = selected.mid(open + 1, close - open - 1);
        if (selected == value) return true; // already in force
    }
    QFile f(m_battery + "/" + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly)) return false;
    const QByteArray bytes = value.toUtf8() + '\n';
    return f.write(bytes) == bytes.size() && f.flush();
}

bool SysfsChargeHardware::applyBehaviour() {
    const char* want = m_onBattery ? "force-discharge" : (m_stopped && m_behaviourInhibit ? "inhibit-charge" : "auto");
    return write("charge_behaviour", QString::fromLatin1(want));
}

bool SysfsChargeHardware::setChargingStopped(bool stopped) {
    if (m_battery.isEmpty()) return false;
    m_stopped = stopped;
    if (m_behaviourInhibit) return applyBehaviour();
    if (!m_hasEndThreshold) return false;
    if (!stopped) {
        const auto saved = m_saved.find("charge_control_end_threshold");
        return saved == m_saved.end() || write("charge_control_end_threshold", saved->second);
    }
    const auto capacity = read("capacity");
    if (!capacity) return false;
    // The end threshold may not fall below the start threshold.
    int end = capacity->toInt();
    if (const auto start = read("charge_control_start_threshold")) end = std::max(end, start->toInt() + 1);
    return write("charge_control_end_threshold", QString::number(std::min(end, 100)));
}

bool SysfsChargeHardware::setRunsOnBattery(bool on) {
    if (!canRunOnBattery()) return false;
    m_onBattery = on;
    return applyBehaviour();
}

void SysfsChargeHardware::restoreDefaults() {
    m_stopped = m_onBattery = false;
    for (const auto& [name, value] : m_saved) {
        QFile f(m_battery + "/" + name);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly)) f.write(value.toUtf8() + '\n');
    }
}

// --- simulated SMC ---

SimSmc::SimSmc(SimSharedState& state, const QByteArray& scenarioSectionJson) : m_state(state), m_scenario(scenarioSectionJson) {}

std::uint32_t SimSmc::keySize(const QString& key) const {
    if (key.toUtf8().size() != 4) return 0;
    const auto state = m_state.read();
    nlohmann::json keys;
    if (state.contains("smc") && state["smc"].contains("keys")) keys = state["smc"]["keys"];
    else {
        const auto scenario = nlohmann::json::parse(m_scenario.toStdString(), nullptr, false);
        if (scenario.is_object() && scenario.contains("keys")) keys = scenario["keys"];
    }
    const auto it = keys.find(key.toStdString());
    if (it == keys.end() || !it->is_number_unsigned()) return 0;
    return std::min<std::uint32_t>(it->get<std::uint32_t>(), 32);
}

bool SimSmc::writeKey(const QString& key, const QByteArray& bytes) {
    const std::uint32_t size = keySize(key);
    if (size == 0) return false;
    QByteArray sent = bytes.left(size);
    sent.append(QByteArray(size - sent.size(), '\0'));
    const std::string hex = sent.toHex().toStdString();
    {
        // The same bytes again change nothing: no write of the shared state.
        const auto now = m_state.read();
        if (now.contains("smc") && now["smc"].is_object() && now["smc"].contains("values") &&
            now["smc"]["values"].value(key.toStdString(), std::string()) == hex)
            return true;
    }
    const auto scenario = nlohmann::json::parse(m_scenario.toStdString(), nullptr, false);
    return m_state.update([&](nlohmann::json& state) {
        nlohmann::json& smc = state["smc"];
        if (!smc.is_object()) smc = nlohmann::json::object();
        if (!smc.contains("keys")) smc["keys"] = scenario.is_object() && scenario.contains("keys") ? scenario["keys"] : nlohmann::json::object();
        smc["values"][key.toStdString()] = hex;
    });
}

} // namespace vantrel
