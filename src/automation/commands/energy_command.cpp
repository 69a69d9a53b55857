#include "automation/commands/energy_command.h"

#include "automation/commands/command_context.h"
#include "kit/base/clock.h"
#include "platform/power/battery_state.h"
#include "platform/power/power_sources.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vantrel {

namespace {

constexpr double kSampleInterval = 0.5;

struct Reading {
    QString name;
    double joules = 0;
};

// Each process keeps its highest reading, so one that ends between samples
// still counts with its last.
void sample(std::int64_t root, const CommandContext& context, std::map<std::int64_t, Reading>& readings) {
    if (!context.processes || !context.power) return;
    for (const std::int64_t pid : processTree(root, *context.processes)) {
        const std::optional<double> joules = context.power->processEnergyJoules(pid);
        if (!joules) continue;
        QString name = context.processes->name(pid);
        if (name.isEmpty()) name = QStringLiteral("?");
        Reading& reading = readings[pid];
        reading.name = name;
        reading.joules = std::max(reading.joules, *joules);
    }
}

QString busiestList(const std::map<std::int64_t, Reading>& readings) {
    std::map<QString, double> byName;
    for (const auto& [pid, reading] : readings) byName[reading.name] += reading.joules;
    std::vector<std::pair<QString, double>> sorted(byName.begin(), byName.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList parts;
    for (std::size_t i = 0; i < sorted.size() && i < 3; ++i)
        parts << sorted[i].first + ' ' + QString::number(sorted[i].second / 3600.0, 'f', 2) + QStringLiteral(" Wh");
    return parts.join(QStringLiteral(", "));
}

} // namespace

std::vector<std::int64_t> processTree(std::int64_t root, const CommandProcessTable& table) {
    std::map<std::int64_t, std::vector<std::int64_t>> children;
    for (const std::int64_t pid : table.allProcessIDs()) {
        if (const std::optional<std::int64_t> parent = table.parentID(pid); parent && *parent != pid)
            children[*parent].push_back(pid);
    }
    std::vector<std::int64_t> result;
    std::vector<std::int64_t> stack{root};
    std::map<std::int64_t, bool> seen;
    while (!stack.empty()) {
        const std::int64_t pid = stack.back();
        stack.pop_back();
        if (seen[pid]) continue; // a listing taken while processes come and go may hold a cycle
        seen[pid] = true;
        result.push_back(pid);
        const auto it = children.find(pid);
        if (it != children.end()) stack.insert(stack.end(), it->second.begin(), it->second.end());
    }
    return result;
}

int runEnergyCommand(const QStringList& words, const CommandContext& context) {
    const qsizetype dashes = words.indexOf(QStringLiteral("--"));
    if (words.isEmpty() || words.first() != QLatin1String("run") || dashes < 0 || dashes + 1 >= words.size())
        return context.fail(QStringLiteral("Usage: vantrel energy run -- <command>"), 2);
    const QStringList command = words.mid(dashes + 1);

    // env looks the command up on the PATH and takes leading NAME=value
    // words; "--" keeps a command word that starts with "-" from being read
    // as one of env's own options.
    const QStringList argv = QStringList{QStringLiteral("/usr/bin/env"), QStringLiteral("--")} + command;
    const double start = context.clock->continuousTime();
    const std::optional<BatteryState> before = context.power ? BatteryState::read(*context.power) : std::nullopt;

    QString error;
    std::unique_ptr<RunningChild> child = context.startChild ? context.startChild(argv, &error) : nullptr;
    if (!child) return context.fail(QStringLiteral("Couldn't run %1: %2").arg(command.first(), error), 127);

    const std::int64_t pid = child->pid();
    double lastSample = context.clock->continuousTime();
    double macJoules = 0;
    std::map<std::int64_t, Reading> readings;
    while (child->isRunning()) {
        context.sleep(kSampleInterval);
        const double now = context.clock->continuousTime();
        if (const std::optional<BatteryState> state = context.power ? BatteryState::read(*context.power) : std::nullopt)
            macJoules += (now - lastSample) * state->drawWatts();
        lastSample = now;
        sample(pid, context, readings);
    }
    const double elapsed = context.clock->continuousTime() - start;

    const long long seconds = std::max(0LL, static_cast<long long>(elapsed));
    QString summary = QStringLiteral("\u26A1 %1 took %2 min %3 s").arg(command.first()).arg(seconds / 60).arg(seconds % 60);
    if (macJoules > 0) {
        const double usedWh = macJoules / 3600.0;
        summary += QStringLiteral(" \u00B7 the Mac used %1 Wh").arg(QString::number(usedWh, 'f', 2));
        const double fullWh = before ? double(before->maxCapacity) * std::max(before->voltage, 10.0) / 1000.0 : 0.0;
        if (fullWh > 0)
            summary += QStringLiteral(" (%1% of a full battery)").arg(QString::number(usedWh / fullWh * 100.0, 'f', 1));
    }
    const QString busiest = busiestList(readings);
    if (!busiest.isEmpty()) summary += QStringLiteral("\n   busiest: ") + busiest;
    context.err(summary.toUtf8() + '\n');
    return child->exitStatus();
}

} // namespace vantrel
