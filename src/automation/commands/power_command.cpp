#include "automation/commands/power_command.h"

#include "automation/commands/command_context.h"
#include "kit/base/clock.h"
#include "platform/power/battery_state.h"
#include "platform/power/power_sources.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <limits>

namespace vantrel {

namespace {

constexpr int kUsageError = 2;

std::optional<long long> wholeNumber(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(*text).hasMatch()) return std::nullopt;
    bool ok = false;
    const long long value = (text->startsWith('+') ? text->mid(1) : *text).toLongLong(&ok, 10);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

std::optional<long long> processID(const std::optional<QString>& text) {
    const std::optional<long long> value = wholeNumber(text);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return value;
}

// A minutes value: absent (or not a number), refused, or a finite count.
struct Minutes {
    bool refused = false;
    std::optional<double> value;
};

// strtod in the C locale, so a point is the decimal mark whatever the user's.
std::optional<double> cNumber(const QString& text) {
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || !cLocale) return std::nullopt;
    char* end = nullptr;
    const double value = ::strtod_l(bytes.constData(), &end, cLocale);
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

Minutes minutes(const std::optional<QString>& text) {
    if (!text) return {};
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const std::optional<double> value = cNumber(*text);
    // "nan", "inf" and numbers too large to hold: a limit the clock could
    // never reach is refused, not taken as no limit.
    if (value && !std::isfinite(*value)) return {true, std::nullopt};
    if (!value || !decimal.match(*text).hasMatch()) return {};
    return {false, *value};
}

int usageError(const CommandContext& context) {
    context.printUsage();
    return kUsageError;
}

double now(const CommandContext& context) { return context.clock->continuousTime(); }

// `--poll-seconds`, left out of the usage text, lets a test check more often
// than the standard pace; it never slows a command down.
double pollInterval(const QStringList& words, double standard) {
    const std::optional<QString> text = optionValue(QStringLiteral("--poll-seconds"), words);
    const std::optional<double> value = text ? cNumber(*text) : std::nullopt;
    if (!value || !(*value >= 0.01) || *value > standard) return standard;
    return *value;
}

int waitForPower(const QStringList& words, const CommandContext& context) {
    const Minutes timeout = minutes(optionValue(QStringLiteral("--timeout"), words));
    if (timeout.refused) return usageError(context);
    const std::optional<long long> threshold = wholeNumber(optionValue(QStringLiteral("--above"), words));
    const bool pluggedIn = words.contains(QStringLiteral("--plugged-in"));
    const double start = now(context);
    for (;;) {
        const std::optional<BatteryState> state = context.power ? BatteryState::read(*context.power) : std::nullopt;
        // A Mac without a battery is always plugged in and full.
        const long long charge = state ? state->percent : 100;
        const bool plugged = state ? state->isPluggedIn : true;
        const bool over = pluggedIn ? plugged : threshold ? charge >= *threshold : plugged;
        if (over) return 0;
        if (timeout.value && now(context) - start > *timeout.value * 60.0) return 1;
        context.sleep(pollInterval(words, 5.0));
    }
}

int keepAwake(const QStringList& words, const CommandContext& context) {
    const Minutes duration = minutes(optionValue(QStringLiteral("--for"), words));
    if (duration.refused) return usageError(context);
    const QString reason = optionValue(QStringLiteral("--reason"), words).value_or(QStringLiteral("a script"));
    if (!context.power) return 1;
    const std::optional<std::uint32_t> assertion =
        context.power->createAssertion(QStringLiteral("PreventUserIdleSystemSleep"), 255, QStringLiteral("Vantrel: ") + reason);
    if (!assertion) return 1;
    const std::optional<long long> pid = processID(optionValue(QStringLiteral("--while-pid"), words));
    const double start = now(context);
    while (!pid || (context.processes && context.processes->exists(*pid))) {
        if (duration.value && now(context) - start > *duration.value * 60.0) break;
        context.sleep(pid || duration.value ? pollInterval(words, 2.0) : 3600.0);
    }
    context.power->releaseAssertion(*assertion);
    return 0;
}

} // namespace

std::optional<QString> optionValue(const QString& name, const QStringList& words) {
    const qsizetype at = words.indexOf(name);
    if (at < 0 || at + 1 >= words.size()) return std::nullopt;
    return words.at(at + 1);
}

int runPowerCommand(const QStringList& words, const CommandContext& context) {
    if (words.isEmpty()) return context.printUsage();
    if (words.first() == QLatin1String("wait")) return waitForPower(words, context);
    if (words.first() == QLatin1String("keep-awake")) return keepAwake(words, context);
    return context.printUsage();
}

} // namespace vantrel
