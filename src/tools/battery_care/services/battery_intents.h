#pragma once

// Battery Care's four Shortcuts actions as plain entry points. The three that
// change charging pass one guard: the automation policy for `shortcuts`, a
// log entry, then the change on the live store.

#include "shared/charge/charge_model.h"
#include "tools/battery_care/battery_care.h"
#include "tools/battery_care/services/battery_helper_client.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace vantrel {

class PowerSources;

// What the intents need of the live Battery Care store.
struct BatteryIntentStore {
    std::function<std::optional<HelperStatus>()> helper;
    std::function<BatteryHelperClient::InstallState()> helperState;
    std::function<void(std::function<void()> done)> refreshHelperStatus;
    std::function<void(const AgentAction&)> logAgentAction;
    std::function<ChargeOrigin()> currentOrigin;
    std::function<void(ChargeOrigin)> setCurrentOrigin;
    std::function<void(std::int64_t limit)> setLimit; // turns charge control on with this limit
    std::function<void()> topUp;
    std::function<void()> runDown;
};

struct BatteryIntents {
    static QString shortcutNotAllowed();
    static constexpr int kDefaultLimit = 80;

    // `store` null: no live store, nothing is checked or changed. `done`
    // gets none on success, else the message the Shortcuts app shows.
    static void runShortcutChange(BatteryIntentStore* store, ChargeAction action, std::function<void()> change,
                                  std::function<QDateTime()> now, std::function<void(std::optional<QString>)> done);
    static void setChargeLimit(BatteryIntentStore* store, int limit, std::function<QDateTime()> now,
                               std::function<void(std::optional<QString>)> done);
    static void topUp(BatteryIntentStore* store, std::function<QDateTime()> now, std::function<void(std::optional<QString>)> done);
    static void runDown(BatteryIntentStore* store, std::function<QDateTime()> now, std::function<void(std::optional<QString>)> done);
    // The battery now, as the summary text the caller gives, or the no-battery sentence.
    static QString batteryStatus(const PowerSources& power, const std::function<QString(const BatteryState&)>& summary);
};

} // namespace vantrel
