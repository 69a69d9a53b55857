#pragma once

// The "Health and History" card: health and its forecast, the chart of the
// last year, the lifetime tiles, and the one-page battery report.

#include "tools/battery_care/store/battery_history.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace vantrel {

class Alerts;
class BatteryCareStore;
class SavePanel;

// "about 2 years away", "in about 11 months": how far a forecast lies.
QString forecastPhrase(double secondsAway);
// The card's subtitle.
QString healthForecastText(const std::optional<BatteryState>& state, const BatteryHistory& history, const QDateTime& now);

struct LifetimeTile {
    QString label;
    QString value;
    std::optional<QString> detail;
    bool operator==(const LifetimeTile&) const = default;
};
std::vector<LifetimeTile> lifetimeTiles(const BatteryHistory::Lifetime& lifetime);
// "Since <date>, while Vantrel was open."
QString lifetimeSinceText(const BatteryHistory::Lifetime& lifetime, const QLocale& locale, const QTimeZone& zone);

// The days the chart draws: the newest 365.
std::vector<BatteryDay> chartDays(const BatteryHistory& history);

// "Battery Report <numeric date>.pdf", never with a "/".
QString reportFileName(const QDate& today, const QLocale& locale);

struct ReportRow {
    QString label;
    QString value;
    bool operator==(const ReportRow&) const = default;
};
std::vector<ReportRow> reportRows(const BatteryState& state, const BatteryHistory& history, const QLocale& locale,
                                  const QTimeZone& zone);
// The line under the title: host name (or "Mac") · the date and time.
QString reportSubtitle(const QString& hostName, const QDateTime& now, const QLocale& locale, const QTimeZone& zone);

// The report page, 612 × 792 pt, for rendering.
QWidget* makeReportPage(const BatteryState& state, const BatteryHistory& history, const QString& hostName,
                        const QDateTime& now, const QLocale& locale, const QTimeZone& zone);
// Renders the report as a one-page PDF at `path`; false when it couldn't be written.
bool writeBatteryReport(const QString& path, const BatteryState& state, const BatteryHistory& history,
                        const QString& hostName, const QDateTime& now, const QLocale& locale, const QTimeZone& zone);

struct ReportServices {
    SavePanel* savePanel = nullptr;
    Alerts* alerts = nullptr;
    QString hostName;
    QLocale locale;
};
// The "Save Battery Report" action: asks where, writes, reveals; a report
// that couldn't be written says so and reveals nothing.
void saveBatteryReport(const BatteryCareStore& store, const ReportServices& services);

QWidget* makeBatteryHistoryCard(BatteryCareStore& store, ReportServices services);

} // namespace vantrel
