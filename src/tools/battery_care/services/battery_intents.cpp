#include "tools/battery_care/services/battery_intents.h"

#include "platform/power/power_sources.h"

#include <algorithm>

namespace vantrel {

QString BatteryIntents::shortcutNotAllowed() {
    return QStringLiteral("An administrator hasn't allowed Shortcuts to change charging. They can allow it in Vantrel \u203A Battery Care "
                          "\u203A Settings.");
}

void BatteryIntents::runShortcutChange(BatteryIntentStore* store, ChargeAction action, std::function<void()> change,
                                       std::function<QDateTime()> now, std::function<void(std::optional<QString>)> done) {
    if (!store) return done(std::nullopt);
    auto decide = [store, action, change, now, done] {
        const auto status = store->helper ? store->helper() : std::nullopt;
        const AutomationPolicy policy = status ? status->policy : AutomationPolicy{};
        const bool allowed = policy.allows(ChargeOrigin::shortcuts, {action});
        if (store->logAgentAction) store->logAgentAction(AgentAction{now(), QStringLiteral("Shortcuts"), title(action), allowed});
        if (!allowed) return done(shortcutNotAllowed());
        const ChargeOrigin before = store->currentOrigin ? store->currentOrigin() : ChargeOrigin::interactive;
        if (before == ChargeOrigin::interactive && store->setCurrentOrigin) store->setCurrentOrigin(ChargeOrigin::shortcuts);
        change();
        if (store->setCurrentOrigin) store->setCurrentOrigin(before);
        done(std::nullopt);
    };
    const bool noStatus = !store->helper || !store->helper();
    if (noStatus && store->helperState && store->helperState() == BatteryHelperClient::InstallState::installed && store->refreshHelperStatus)
        return store->refreshHelperStatus(decide);
    decide();
}

void BatteryIntents::setChargeLimit(BatteryIntentStore* store, int limit, std::function<QDateTime()> now,
                                    std::function<void(std::optional<QString>)> done) {
    const int clamped = std::clamp(limit, 50, 100);
    runShortcutChange(store, ChargeAction::setLimit, [store, clamped] { if (store->setLimit) store->setLimit(clamped); }, std::move(now),
                      std::move(done));
}

void BatteryIntents::topUp(BatteryIntentStore* store, std::function<QDateTime()> now, std::function<void(std::optional<QString>)> done) {
    runShortcutChange(store, ChargeAction::topUp, [store] { if (store->topUp) store->topUp(); }, std::move(now), std::move(done));
}

void BatteryIntents::runDown(BatteryIntentStore* store, std::function<QDateTime()> now, std::function<void(std::optional<QString>)> done) {
    runShortcutChange(store, ChargeAction::discharge, [store] { if (store->runDown) store->runDown(); }, std::move(now), std::move(done));
}

QString BatteryIntents::batteryStatus(const PowerSources& power, const std::function<QString(const BatteryState&)>& summary) {
    const auto battery = BatteryState::read(power);
    if (!battery) return QStringLiteral("This Mac has no battery.");
    return summary(*battery);
}

} // namespace vantrel
