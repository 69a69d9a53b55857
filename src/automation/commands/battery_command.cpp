#include "automation/commands/battery_command.h"

#include "automation/commands/command_context.h"
#include "automation/commands/link_commands.h"
#include "kit/base/json.h"
#include "platform/power/battery_state.h"
#include "platform/power/power_sources.h"

#include <cmath>

namespace vantrel {

namespace {

// Fixed decimals with a point whatever the user's locale.
QString decimals(double value, int places) { return QString::number(value, 'f', places); }

// A whole base-10 number: optional sign, digits, nothing else.
std::optional<long long> wholeNumber(const QString& text) {
    const int start = (text.startsWith('+') || text.startsWith('-')) ? 1 : 0;
    if (text.size() <= start) return std::nullopt;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    bool ok = false;
    const long long value = (text[0] == '+' ? text.mid(1) : text).toLongLong(&ok, 10);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

int printState(const QStringList& words, const CommandContext& context) {
    const std::optional<BatteryState> state = context.power ? BatteryState::read(*context.power) : std::nullopt;
    if (!state) return context.fail(QStringLiteral("This Mac has no battery."));
    if (words.contains(QStringLiteral("--json"))) {
        try {
            const std::string text = state->toJson().dump(2, ' ', false, json::Json::error_handler_t::replace);
            context.printLine(QString::fromStdString(text));
        } catch (const nlohmann::json::exception&) {
            // Nothing printed when the reading can't be written.
        }
        return 0;
    }
    context.printLine(words.contains(QStringLiteral("--prompt")) ? batteryPromptLine(*state) : batteryReport(*state));
    return 0;
}

} // namespace

QString batteryReport(const BatteryState& s) {
    QStringList lines;
    lines << QStringLiteral("Charge: %1% (%2% from the battery itself)").arg(s.percent).arg(decimals(s.hardwarePercent, 1));
    lines << (s.isCharging ? QStringLiteral("Charging")
                           : s.isPluggedIn ? QStringLiteral("Plugged in, not charging") : QStringLiteral("On battery"));
    if (s.minutesRemaining)
        lines << QStringLiteral("Time: %1 h %2 min").arg(*s.minutesRemaining / 60).arg(*s.minutesRemaining % 60);
    lines << QStringLiteral("Health: %1% of new, %2 cycles").arg(s.healthPercent()).arg(s.cycleCount);
    if (s.temperature) lines << QStringLiteral("Temperature: %1 \u00B0C").arg(decimals(*s.temperature, 1));
    if (s.charger) {
        QString line = QStringLiteral("Charger: %1 W").arg(s.charger->watts);
        if (s.charger->name) line += QStringLiteral(" (%1)").arg(*s.charger->name);
        lines << line;
    }
    lines << QStringLiteral("Mac is using: %1 W").arg(decimals(s.drawWatts(), 1));
    return lines.join('\n');
}

QString batteryPromptLine(const BatteryState& s) {
    QString line = QString::number(s.percent) + '%';
    line += s.isCharging ? QStringLiteral("\u26A1") : s.isPluggedIn ? QStringLiteral("\U0001F50C") : QStringLiteral("\U0001F50B");
    if (s.temperature) line += QStringLiteral(" %1\u00B0").arg(qint64(std::round(*s.temperature)));
    return line;
}

int runBatteryCommand(const QStringList& words, const CommandContext& context) {
    if (words.isEmpty() || words.first() == QLatin1String("status")) return printState(words.mid(1), context);
    const QString& word = words.first();
    if (word == QLatin1String("limit")) {
        const std::optional<long long> limit = words.size() > 1 ? wholeNumber(words.at(1)) : std::nullopt;
        if (!limit || *limit < 50 || *limit > 100)
            return context.fail(QStringLiteral("Give a limit from 50 to 100."), 2);
        return sendLinkToApp(QStringLiteral("vantrel://battery/limit/%1").arg(*limit),
                             QStringLiteral("Asked Vantrel to hold the battery at %1%.").arg(*limit), context);
    }
    if (word == QLatin1String("top-up"))
        return sendLinkToApp(QStringLiteral("vantrel://battery/topup"),
                             QStringLiteral("Asked Vantrel to charge to 100% until it's unplugged."), context);
    if (word == QLatin1String("discharge"))
        return sendLinkToApp(QStringLiteral("vantrel://battery/discharge"),
                             QStringLiteral("Asked Vantrel to run down to the limit."), context);
    if (word == QLatin1String("calibrate"))
        return sendLinkToApp(QStringLiteral("vantrel://battery/calibrate"),
                             QStringLiteral("Asked Vantrel to calibrate (100%, down to 10%, back to 100%)."), context);
    return context.printUsage();
}

} // namespace vantrel
