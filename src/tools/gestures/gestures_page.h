#pragma once

#include "tools/gestures/gestures_settings.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace vantrel {

class TrackpadGesturesStore;
class UserDefaults;

QString title(SideAction action);
QString symbol(SideAction action);
QString title(ActiveArea area);
QString title(HapticStrength strength);
QString title(RequiredKey key);
QString cornerName(Corner corner);
QString gesturesStatusText(const TrackpadGesturesStore& store);

// One painted area of the trackpad preview, in unit coordinates (y up from the near edge).
struct PreviewZone {
    QString id;
    QRectF rect;
    QColor color;
    QString symbol;
    QString title;
    bool isCorner = false;
    // Left and bottom edges inside, right and top edges outside.
    bool contains(double x, double y) const;
};
double previewAspect(const std::vector<TrackpadDevice>& devices);
std::vector<PreviewZone> previewZones(const TrackpadGesturesSettings& settings, double aspect);
std::vector<PreviewZone> previewLegend(const std::vector<PreviewZone>& zones);
// The corner menu's entries: offered actions, then a held-back stored one.
struct CornerMenu {
    std::vector<CornerAction> offered;
    std::optional<CornerAction> unavailable;
};
CornerMenu cornerMenu(const CornerSetting& setting, bool hasBattery);
QStringList shortcutChoices(const QStringList& names, const QString& stored);

// The page's spring (response 0.5 s, damping fraction 0.85): its position,
// from 0 to 1 with a slight overshoot, `seconds` after it was let go.
double springPosition(double seconds);
// How long the spring takes to come within 0.1 % of rest.
inline constexpr double kSpringSettles = 0.71;

// The page: no trackpad, the Accessibility walkthrough or the tool page.
// `defaults` keeps the chosen tab ("page.tab.gestures").
QWidget* makeGesturesPage(TrackpadGesturesStore& store, UserDefaults* defaults);

} // namespace vantrel
