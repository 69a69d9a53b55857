#pragma once

// The Battery Care page: a ring and a status in the header, the helper and
// battery notices, the "Battery" tab with the charging card and the
// settings tab with its blocks. What it shows is decided by the plain
// functions below, which tests call without a window.

#include "kit/ui/notices.h"
#include "tools/battery_care/page/parts/battery_page_parts.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vantrel {

class BatteryCareStore;
struct ViewEnvironment;

struct BatteryNoticeSpec {
    enum class Slot { health, installation, settings, problem, charger, heat };
    Slot slot = Slot::health;
    ToolNotice::Kind kind = ToolNotice::Kind::info;
    QString title;
    QString message;
    std::optional<QString> action;
    bool operator==(const BatteryNoticeSpec&) const = default;
};

// The charging card's helper notices, shown instead of its controls.
enum class HelperNoticeKind { install, approve, replace, restart, outdated };

class Alerts;
class SavePanel;

struct BatteryCarePageServices {
    bool atLeastMacOS15 = true;
    std::function<void()> openLoginItems;
    BatteryPartsServices parts; // the activity cards and settings blocks
    // The battery report: where to save it, what to say when it can't be written.
    SavePanel* savePanel = nullptr;
    Alerts* alerts = nullptr;
    QString hostName;
};

// The header's status: the health title and the status line, joined by " · ".
QString batteryPageStatus(const BatteryCareStore& store);
// The health notice, then up to five notices, in their fixed order.
std::vector<BatteryNoticeSpec> batteryNotices(const BatteryCareStore& store, bool atLeastMacOS15);
// None: the card shows its controls.
std::optional<HelperNoticeKind> chargingCardNotice(const BatteryCareStore& store);
// The ring's colour name: "gray", "success", "accent" or "danger".
QString batteryRingColor(const BatteryCareStore& store);

QWidget* makeBatteryCarePage(BatteryCareStore& store, BatteryCarePageServices services = {}, QWidget* parent = nullptr);

} // namespace vantrel
