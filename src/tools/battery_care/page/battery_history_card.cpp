#include "tools/battery_care/page/battery_history_card.h"

#include "kit/ui/adaptive_grid.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "platform/alerts/alerts.h"
#include "platform/panels/save_panel.h"
#include "tools/battery_care/page/parts/care_card.h"
#include "tools/battery_care/store/battery_care_store.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <memory>

namespace vantrel {

namespace {

constexpr double kYear = 31536000.0;
constexpr double kMonth = 2592000.0;
const QString kEnDash = QStringLiteral("\u2013");

// As printf's "%.Nf" writes it (exact halves go to the even digit).
QString fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return QString::fromLatin1(buffer);
}

// The locale's long date without the weekday ("December 16, 2026").
QString longFormat(const QLocale& locale) {
    QString f = locale.dateFormat(QLocale::LongFormat);
    f.remove(QStringLiteral("dddd, ")).remove(QStringLiteral("dddd ")).remove(QStringLiteral("dddd"));
    return f.trimmed();
}

// The same with the month shortened ("Dec 16, 2026").
QString abbreviatedFormat(const QLocale& locale) {
    QString f = longFormat(locale);
    f.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return f;
}

QDate localDate(const QDateTime& date, const QTimeZone& zone) { return date.toTimeZone(zone).date(); }

bool belowServiceLevel(const BatteryState& s) {
    return s.designCapacity >= 1 && double(s.maxCapacity) / double(s.designCapacity) < 0.8;
}

// Health of the newest year as a line over an area from 70 %, with the
// service level dashed at 80 %.
class HealthChart final : public QWidget {
public:
    explicit HealthChart(BatteryCareStore& store) : m_store(&store) {
        setFixedHeight(160);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Battery health over time"));
        // No repaint of its own on store changes: it draws the history only, and the card
        // makes a new chart when the history changes.
    }

protected:
    // A year of days is drawn once per size and scheme: the page repaints around the chart on every reading.
    void paintEvent(QPaintEvent*) override {
        if (!m_store) return;
        const qreal ratio = devicePixelRatioF();
        const ColorScheme scheme = colorScheme(this);
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        const std::size_t dayCount = m_store->history().days.size();
        if (m_drawn.isNull() || m_drawn.size() != pixels || m_drawnScheme != scheme || m_drawnDays != dayCount) {
            m_drawn = QPixmap(pixels);
            m_drawn.setDevicePixelRatio(ratio);
            m_drawn.fill(Qt::transparent);
            QPainter p(&m_drawn);
            draw(p, scheme);
            m_drawnScheme = scheme;
            m_drawnDays = dayCount;
        }
        QPainter(this).drawPixmap(0, 0, m_drawn);
    }

private:
    void draw(QPainter& p, ColorScheme scheme) {
        const std::vector<BatteryDay> days = chartDays(m_store->history());
        if (days.size() < 2) return;
        p.setRenderHint(QPainter::Antialiasing);
        const QFont axisFont = textFont(TextStyle::caption2);
        p.setFont(axisFont);
        const QFontMetricsF fm(axisFont);
        const double labelWidth = fm.horizontalAdvance(QStringLiteral("100%")) + 6;
        const QRectF plot(0, 6, width() - labelWidth, height() - 6 - fm.height() - 6);
        const qint64 first = days.front().date.toMSecsSinceEpoch();
        const qint64 last = days.back().date.toMSecsSinceEpoch();
        const double span = std::max<double>(1.0, double(last - first));
        auto x = [&](const QDateTime& d) { return plot.left() + double(d.toMSecsSinceEpoch() - first) / span * plot.width(); };
        auto y = [&](double percent) {
            return plot.bottom() - (std::clamp(percent, 70.0, 100.0) - 70.0) / 30.0 * plot.height();
        };

        // Grid lines and the percent labels at the trailing edge.
        for (int mark : {70, 80, 90, 100}) {
            p.setPen(QPen(separatorColor(scheme), 0.5));
            p.drawLine(QPointF(plot.left(), y(mark)), QPointF(plot.right(), y(mark)));
            p.setPen(toneColor(Tone::secondary, scheme));
            p.drawText(QRectF(plot.right() + 6, y(mark) - fm.height() / 2, labelWidth, fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::number(mark) + QLatin1Char('%'));
        }

        // Both marks are joined by straight lines between days.
        QPainterPath line, area;
        area.moveTo(x(days.front().date), y(70));
        for (std::size_t i = 0; i < days.size(); ++i) {
            const QPointF point(x(days[i].date), y(days[i].health * 100.0));
            if (i == 0) line.moveTo(point);
            else line.lineTo(point);
            area.lineTo(point);
        }
        area.lineTo(x(days.back().date), y(70));
        area.closeSubpath();
        QColor accent = brand::accentColor().resolve(scheme);
        QColor faint = accent;
        faint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(faint);
        p.drawPath(area);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(line);

        QColor orange = brand::warning().resolve(scheme);
        orange.setAlphaF(0.6);
        QPen dashed(orange, 1);
        dashed.setDashPattern({4, 3});
        p.setPen(dashed);
        p.drawLine(QPointF(plot.left(), y(80)), QPointF(plot.right(), y(80)));

        // The date axis: the first, middle and last day.
        p.setPen(toneColor(Tone::secondary, scheme));
        const QLocale locale;
        const QString format = span > 300.0 * 86400000.0 ? QStringLiteral("MMM yyyy") : QStringLiteral("MMM d");
        const double baseline = plot.bottom() + 4;
        const QString firstText = locale.toString(days.front().date.date(), format);
        const QString lastText = locale.toString(days.back().date.date(), format);
        const QRectF firstBox(plot.left(), baseline, fm.horizontalAdvance(firstText), fm.height());
        const QRectF lastBox(plot.right() - fm.horizontalAdvance(lastText), baseline, fm.horizontalAdvance(lastText), fm.height());
        p.drawText(firstBox, Qt::AlignLeft, firstText);
        if (!lastBox.intersects(firstBox)) p.drawText(lastBox, Qt::AlignRight, lastText);
        // A middle date only where it has room between the two.
        const BatteryDay& middle = days[days.size() / 2];
        const QString middleText = locale.toString(middle.date.date(), format);
        const double w = fm.horizontalAdvance(middleText);
        const QRectF middleBox(x(middle.date) - w / 2, baseline, w, fm.height());
        if (days.size() >= 3 && !middleBox.adjusted(-8, 0, 8, 0).intersects(firstBox) &&
            !middleBox.adjusted(-8, 0, 8, 0).intersects(lastBox))
            p.drawText(middleBox, Qt::AlignHCenter, middleText);
    }

private:
    QPixmap m_drawn;
    ColorScheme m_drawnScheme = ColorScheme::light;
    std::size_t m_drawnDays = 0;
    QPointer<BatteryCareStore> m_store;
};

QWidget* tileView(const LifetimeTile& tile) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new TextLabel(tile.label, TextStyle::caption, Tone::secondary));
    auto* value = new TextLabel(tile.value, TextStyle::callout);
    value->setTextStyle(TextStyle::callout, QFont::Medium);
    column->addWidget(value);
    if (tile.detail) column->addWidget(new TextLabel(*tile.detail, TextStyle::caption2, Tone::secondary));
    column->addStretch();
    return box;
}

// The card's content, rebuilt when what it shows changes.
QWidget* historyContent(BatteryCareStore& store, const ReportServices& services) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    const BatteryHistory& history = store.history();
    if (history.days.size() < 2) {
        auto* placeholder = new TextLabel(
            QStringLiteral("Vantrel saves the battery's health once a day. The chart fills in from tomorrow."),
            TextStyle::callout, Tone::secondary);
        placeholder->setWraps(true);
        layout->addWidget(placeholder);
    } else {
        layout->addWidget(new HealthChart(store));
    }
    if (const auto lifetime = history.lifetime()) {
        auto* grid = new QWidget;
        auto* gridLayout = new AdaptiveGridLayout(150, 12, 12, grid);
        for (const LifetimeTile& tile : lifetimeTiles(*lifetime)) gridLayout->addWidget(tileView(tile));
        layout->addWidget(grid);
        auto* since = new TextLabel(lifetimeSinceText(*lifetime, services.locale, store.timeZone()), TextStyle::caption,
                                    Tone::secondary);
        since->setWraps(true);
        layout->addWidget(since);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* save = new KitButton(QStringLiteral("Save Battery Report"), ButtonStyle::standard);
    save->setObjectName(QStringLiteral("saveBatteryReport"));
    save->setSymbol(QStringLiteral("doc.richtext"));
    save->setToolTip(QStringLiteral("A one-page PDF with health, cycles and age, for selling or servicing your Mac."));
    save->setEnabled(store.state().has_value());
    QPointer<BatteryCareStore> weak(&store);
    QObject::connect(save, &QPushButton::clicked, save, [weak, services] {
        if (weak) saveBatteryReport(*weak, services);
    });
    row->addWidget(save);
    layout->addLayout(row);
    return content;
}

} // namespace

QString healthForecastText(const std::optional<BatteryState>& state, const BatteryHistory& history, const QDateTime& now) {
    if (!state) return {};
    if (state->designCapacity > 0 && double(state->maxCapacity) / double(state->designCapacity) < 0.8)
        return QStringLiteral("It's below 80%, where macOS suggests a battery service.");
    const std::optional<QDateTime> at = history.healthForecast(now);
    if (!at)
        return QStringLiteral("At ") + QString::number(state->healthPercent()) +
               QStringLiteral("% of new. A forecast appears after a few weeks of history.");
    return QStringLiteral("At this rate it reaches 80%, where macOS suggests a service, ") +
           forecastPhrase(double(now.msecsTo(*at)) / 1000.0) + QLatin1Char('.');
}

QString forecastPhrase(double seconds) {
    const double years = seconds / kYear;
    if (years >= 1) {
        const long long n = std::llround(years);
        return QStringLiteral("about ") + QString::number(n) + QStringLiteral(" year") + (n == 1 ? QString() : QStringLiteral("s")) +
               QStringLiteral(" away");
    }
    const long long months = std::max<long long>(1, (long long)(seconds / kMonth));
    return QStringLiteral("in about ") + QString::number(months) + QStringLiteral(" month") +
           (months == 1 ? QString() : QStringLiteral("s"));
}

std::vector<LifetimeTile> lifetimeTiles(const BatteryHistory::Lifetime& l) {
    std::vector<LifetimeTile> tiles;
    LifetimeTile temperature{QStringLiteral("Temperature"), kEnDash, std::nullopt};
    if (l.minTemperature && l.maxTemperature)
        temperature.value = fixed(*l.minTemperature, 0) + kEnDash + fixed(*l.maxTemperature, 0) + QStringLiteral("\u00B0");
    if (l.averageTemperature)
        temperature.detail = QStringLiteral("Average ") + fixed(*l.averageTemperature, 0) + QStringLiteral("\u00B0");
    tiles.push_back(temperature);
    LifetimeTile voltage{QStringLiteral("Voltage"), kEnDash, std::nullopt};
    if (l.minVoltage && l.maxVoltage) voltage.value = fixed(*l.minVoltage, 2) + kEnDash + fixed(*l.maxVoltage, 2) + QStringLiteral(" V");
    tiles.push_back(voltage);
    tiles.push_back({QStringLiteral("Fastest charge"), fixed(l.maxChargeWatts, 0) + QStringLiteral(" W"), std::nullopt});
    tiles.push_back({QStringLiteral("Heaviest use"), fixed(l.maxDrainWatts, 0) + QStringLiteral(" W"), std::nullopt});
    tiles.push_back({QStringLiteral("On battery"), fixed(l.hoursOnBattery, 0) + QStringLiteral(" hours"), std::nullopt});
    return tiles;
}

QString lifetimeSinceText(const BatteryHistory::Lifetime& lifetime, const QLocale& locale, const QTimeZone& zone) {
    return QStringLiteral("Since ") + locale.toString(localDate(lifetime.since, zone), abbreviatedFormat(locale)) +
           QStringLiteral(", while Vantrel was open.");
}

std::vector<BatteryDay> chartDays(const BatteryHistory& history) {
    const std::size_t count = std::min<std::size_t>(history.days.size(), 365);
    return {history.days.end() - std::ptrdiff_t(count), history.days.end()};
}

QString reportFileName(const QDate& today, const QLocale& locale) {
    QString date = locale.toString(today, QLocale::ShortFormat);
    date.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QStringLiteral("Battery Report ") + date + QStringLiteral(".pdf");
}

std::vector<ReportRow> reportRows(const BatteryState& s, const BatteryHistory& history, const QLocale& locale,
                                  const QTimeZone& zone) {
    std::vector<ReportRow> rows;
    rows.push_back({QStringLiteral("Health"), QString::number(s.healthPercent()) + QStringLiteral("% of its original capacity")});
    rows.push_back({QStringLiteral("Capacity"), QString::number(s.maxCapacity) + QStringLiteral(" mAh now, ") +
                                                    QString::number(s.designCapacity) + QStringLiteral(" mAh when new")});
    rows.push_back({QStringLiteral("Cycles"), QString::number(s.cycleCount) + QStringLiteral(" of the ") +
                                                  QString::number(s.designCycles) + QStringLiteral(" it's designed for")});
    if (s.temperature) rows.push_back({QStringLiteral("Temperature now"), fixed(*s.temperature, 1) + QStringLiteral(" \u00B0C")});
    if (const auto l = history.lifetime()) {
        rows.push_back({QStringLiteral("Recorded since"), locale.toString(localDate(l->since, zone), longFormat(locale))});
        if (l->maxTemperature)
            rows.push_back({QStringLiteral("Highest temperature"), fixed(*l->maxTemperature, 0) + QStringLiteral(" \u00B0C")});
    }
    rows.push_back({QStringLiteral("Condition"),
                    belowServiceLevel(s) ? QStringLiteral("Service recommended (below 80%)") : QStringLiteral("Normal")});
    return rows;
}

QString reportSubtitle(const QString& hostName, const QDateTime& now, const QLocale& locale, const QTimeZone& zone) {
    const QDateTime local = now.toTimeZone(zone);
    return (hostName.isEmpty() ? QStringLiteral("Mac") : hostName) + QStringLiteral(" \u00B7 ") +
           locale.toString(local.date(), longFormat(locale)) + QStringLiteral(" at ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

QWidget* makeReportPage(const BatteryState& state, const BatteryHistory& history, const QString& hostName,
                        const QDateTime& now, const QLocale& locale, const QTimeZone& zone) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("batteryReportPage"));
    page->setFixedSize(612, 792);
    QPalette palette = makePalette(ColorScheme::light);
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(14);
    auto* title = new TextLabel(QStringLiteral("Battery Report"));
    title->setFontExplicit(systemFont(28, QFont::Bold));
    layout->addWidget(title);
    layout->addWidget(new TextLabel(reportSubtitle(hostName, now, locale, zone), TextStyle::body, Tone::secondary));
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = palette;
    line.setColor(QPalette::Window, separatorColor(ColorScheme::light));
    divider->setPalette(line);
    layout->addWidget(divider);
    for (const ReportRow& row : reportRows(state, history, locale, zone)) {
        auto* h = new QHBoxLayout;
        h->setSpacing(0);
        auto* label = new TextLabel(row.label, TextStyle::body, Tone::secondary);
        label->setFontExplicit(systemFont(14));
        label->setFixedWidth(180);
        auto* value = new TextLabel(row.value);
        value->setFontExplicit(systemFont(14));
        h->addWidget(label, 0, Qt::AlignTop);
        h->addWidget(value, 1, Qt::AlignTop);
        layout->addLayout(h);
    }
    layout->addStretch();
    layout->addWidget(new TextLabel(QStringLiteral("Made with Vantrel. Figures come from the battery's own readings."),
                                    TextStyle::caption, Tone::secondary));
    return page;
}

bool writeBatteryReport(const QString& path, const BatteryState& state, const BatteryHistory& history,
                        const QString& hostName, const QDateTime& now, const QLocale& locale, const QTimeZone& zone) {
    std::unique_ptr<QWidget> page(makeReportPage(state, history, hostName, now, locale, zone));
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->ensurePolished();
    page->layout()->activate();
    // A file of the same name is replaced only once the new one is complete.
    const QString partial = path + QStringLiteral(".partial");
    bool drawn = false;
    {
        QPdfWriter writer(partial);
        writer.setResolution(72); // one unit is one point
        writer.setPageSize(QPageSize(QSizeF(612, 792), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QStringLiteral("Battery Report"));
        writer.setCreator(QStringLiteral("Vantrel"));
        QPainter painter;
        if (painter.begin(&writer)) {
            page->render(&painter);
            drawn = painter.end();
        }
    }
    if (!drawn || QFileInfo(partial).size() <= 0) {
        QFile::remove(partial);
        return false;
    }
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        return false;
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

void saveBatteryReport(const BatteryCareStore& store, const ReportServices& services) {
    if (!store.state() || !services.savePanel) return;
    const BatteryState reading = *store.state(); // as it was when the button was pressed
    const QDateTime now = store.currentDate();
    SavePanelRequest request;
    request.proposedName = reportFileName(now.toTimeZone(store.timeZone()).date(), services.locale);
    request.allowedTypes = {QStringLiteral("pdf")};
    const std::optional<QString> path = services.savePanel->runModal(request);
    if (!path) return;
    if (!writeBatteryReport(*path, reading, store.history(), services.hostName, store.currentDate(), services.locale,
                            store.timeZone())) {
        if (services.alerts) {
            AlertRequest alert;
            alert.messageText = QStringLiteral("The battery report couldn't be saved.");
            services.alerts->runModal(alert);
        }
        return;
    }
    services.savePanel->reveal(*path);
}

QWidget* makeBatteryHistoryCard(BatteryCareStore& store, ReportServices services) {
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("batteryHistoryCard"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<BatteryCareStore> weak(&store);
    auto last = std::make_shared<QString>(QStringLiteral("\x01"));
    auto refresh = [layout, weak, services, last] {
        if (!weak) return;
        const BatteryCareStore& s = *weak;
        // What the card shows; a new reading alone doesn't rebuild it.
        const QString subtitle = healthForecastText(s.state(), s.history(), s.currentDate());
        const QString key = subtitle + QLatin1Char('|') + QString::number(s.history().days.size()) + QLatin1Char('|') +
                            QString::number(s.state().has_value()) + QLatin1Char('|') +
                            QString::fromUtf8(s.history().days.empty() ? QByteArray()
                                                                       : BatteryHistory{{s.history().days.back()}}.encode());
        if (key == *last) return;
        *last = key;
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* old = item->widget()) {
                old->hide();
                old->deleteLater();
            }
            delete item;
        }
        // An empty subtitle takes no line.
        const std::optional<QString> shown = subtitle.isEmpty() ? std::nullopt : std::optional<QString>(subtitle);
        layout->addWidget(careCard(QStringLiteral("Health and History"), shown, std::nullopt, historyContent(*weak, services)));
    };
    refresh();
    onChanged(&store, holder, refresh);
    return holder;
}

} // namespace vantrel
