#pragma once

// Doubles for the power and link commands: a scripted machine on virtual time.

#include "automation/commands/command_context.h"
#include "kit/base/json.h"
#include "kit/base/virtual_main_loop.h"
#include "platform/power/power_sources.h"

#include <map>
#include <set>

namespace vantrel::testing {

class FakePowerSources final : public PowerSources {
public:
    std::optional<BatteryState> state;
    bool refuse = false;
    std::map<std::int64_t, double> energy;
    std::map<std::uint32_t, QString> held;
    std::vector<std::uint32_t> released;
    std::uint32_t next = 1;

    std::optional<BatteryState> battery() const override { return state; }
    ThermalState thermalState() const override { return ThermalState::nominal; }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString& type, int level, const QString& name) override {
        if (refuse || type != "PreventUserIdleSystemSleep" || level != 255) return std::nullopt;
        held[next] = name;
        return next++;
    }
    bool releaseAssertion(std::uint32_t id) override {
        released.push_back(id);
        return held.erase(id) > 0;
    }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return {}; }
    std::optional<double> processEnergyJoules(std::int64_t pid) const override {
        const auto it = energy.find(pid);
        return it == energy.end() ? std::nullopt : std::optional<double>(it->second);
    }
};

class FakeProcessTable final : public CommandProcessTable {
public:
    struct Entry {
        std::int64_t parent;
        QString name;
    };
    std::map<std::int64_t, Entry> entries;
    std::set<std::int64_t> alive;

    std::vector<std::int64_t> allProcessIDs() const override {
        std::vector<std::int64_t> ids;
        for (const auto& [pid, e] : entries) ids.push_back(pid);
        return ids;
    }
    std::optional<std::int64_t> parentID(std::int64_t pid) const override {
        const auto it = entries.find(pid);
        return it == entries.end() ? std::nullopt : std::optional<std::int64_t>(it->second.parent);
    }
    QString name(std::int64_t pid) const override {
        const auto it = entries.find(pid);
        return it == entries.end() ? QString() : it->second.name;
    }
    bool exists(std::int64_t pid) const override { return alive.count(pid) > 0; }
};

// A child that runs for a number of polls.
class FakeChild final : public RunningChild {
public:
    FakeChild(std::int64_t pid, int polls, int status) : m_pid(pid), m_polls(polls), m_status(status) {}
    std::int64_t pid() const override { return m_pid; }
    bool isRunning() override { return m_polls-- > 0; }
    int exitStatus() const override { return m_status; }

private:
    std::int64_t m_pid;
    int m_polls;
    int m_status;
};

struct CommandWorld {
    VirtualClock clock;
    FakePowerSources power;
    FakeProcessTable processes;
    QByteArray out, err;
    int usagePrinted = 0;
    std::vector<json::Json> sent;
    std::function<AutomationClient::Outcome(const json::Json&)> reply = [](const json::Json&) {
        return AutomationClient::Outcome::answered(json::Json{{"ok", true}});
    };
    std::vector<QStringList> opened;
    int openStatus = 0;
    std::vector<QStringList> started;
    std::function<std::unique_ptr<RunningChild>(const QStringList&, QString*)> start;
    // Runs at every sleep, after the clock has moved.
    std::function<void()> onSleep;
    double slept = 0;

    CommandContext context() {
        CommandContext c;
        c.out = [this](const QByteArray& b) { out += b; };
        c.err = [this](const QByteArray& b) { err += b; };
        c.printUsage = [this] {
            ++usagePrinted;
            out += "usage\n";
            return 0;
        };
        c.callerName = [] { return QStringLiteral("tester"); };
        c.power = &power;
        c.processes = &processes;
        c.clock = &clock;
        c.sleep = [this](double seconds) {
            clock.advance(seconds);
            slept += seconds;
            if (onSleep) onSleep();
        };
        c.send = [this](const json::Json& request, double) {
            sent.push_back(request);
            return reply(request);
        };
        c.startChild = [this](const QStringList& argv, QString* error) -> std::unique_ptr<RunningChild> {
            started.push_back(argv);
            return start ? start(argv, error) : nullptr;
        };
        c.runOpen = [this](const QStringList& arguments) {
            opened.push_back(arguments);
            return openStatus;
        };
        return c;
    }
};

inline BatteryState sampleBattery() {
    BatteryState s;
    s.percent = 80;
    s.hardwarePercent = 79.62;
    s.isCharging = true;
    s.isPluggedIn = true;
    s.minutesRemaining = 95;
    s.maxCapacity = 4550;
    s.designCapacity = 5000;
    s.cycleCount = 312;
    s.temperature = 31.24;
    s.voltage = 12.5;
    s.amperage = 1000;
    s.charger = BatteryState::Charger{96, QStringLiteral("USB-C Power Adapter"), false};
    s.systemWatts = 12.46;
    return s;
}

} // namespace vantrel::testing
