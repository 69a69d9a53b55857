#include "tools/battery_care/page/battery_tiles.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/battery_care/page/care_card.h"
#include "tools/battery_care/store/battery_care_store.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <memory>

namespace vantrel {

namespace {

constexpr double kRestingWatts = 0.2;

QString oneDecimal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return QString::fromLatin1(buffer);
}

double batteryWatts(const BatteryState& s) { return s.voltage * double(s.amperage) / 1000.0; }

QString healthVerdict(const BatteryState& s) {
    if (s.designCapacity < 1) return QStringLiteral("Good");
    const double ratio = double(s.maxCapacity) / double(s.designCapacity);
    if (ratio >= 0.9) return QStringLiteral("Good");
    if (ratio >= 0.8) return QStringLiteral("Fine");
    return QStringLiteral("Worn");
}

QString temperatureVerdict(const std::optional<double>& t) {
    if (!t) return QStringLiteral("Unknown");
    if (*t < 30) return QStringLiteral("Cool");
    if (*t < 36) return QStringLiteral("Normal");
    if (*t < 40) return QStringLiteral("Warm");
    return QStringLiteral("Hot");
}

QString powerVerdict(double draw) {
    if (draw < 8) return QStringLiteral("Light");
    if (draw < 25) return QStringLiteral("Moderate");
    return QStringLiteral("Heavy");
}

QString powerNote(const BatteryState& s) {
    if (s.charger) return QStringLiteral("From a ") + QString::number(s.charger->watts) + QStringLiteral(" W charger.");
    if (!s.minutesRemaining) return QStringLiteral("Your Mac's draw right now.");
    return QStringLiteral("About ") + BatteryCareStore::durationText(double(*s.minutesRemaining) * 60.0) +
           QStringLiteral(" left at this rate.");
}

QWidget* tileView(const BatteryTileSpec& spec) {
    auto* tile = new RoundedSurface(14);
    tile->setFill(FillLevel::quinary);
    tile->setObjectName(QStringLiteral("batteryTile"));
    tile->setMinimumWidth(200);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    auto* symbol = new SymbolView(spec.symbol, 11);
    symbol->setTone(Tone::secondary);
    titleRow->addWidget(symbol);
    auto* title = new TextLabel(spec.title, TextStyle::caption, Tone::secondary);
    title->setTextStyle(TextStyle::caption, QFont::DemiBold);
    titleRow->addWidget(title);
    titleRow->addStretch();
    column->addLayout(titleRow);
    auto* verdict = new TextLabel(spec.verdict, TextStyle::title2);
    verdict->setTextStyle(TextStyle::title2, QFont::DemiBold);
    column->addWidget(verdict);
    column->addWidget(new TextLabel(spec.value, TextStyle::title3, Tone::secondary));
    column->addStretch();
    auto* note = new TextLabel(spec.note, TextStyle::caption, Tone::secondary);
    note->setWraps(true);
    column->addWidget(note);
    tile->setAccessibleName(spec.title + QStringLiteral(", ") + spec.verdict + QStringLiteral(", ") + spec.value +
                            QStringLiteral(". ") + spec.note);
    return tile;
}

// Four tiles in one row when 842 points fit, else two by two.
class TilesView final : public QWidget {
public:
    explicit TilesView(const std::vector<BatteryTileSpec>& specs) {
        setObjectName(QStringLiteral("batteryTiles"));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(14);
        for (const BatteryTileSpec& spec : specs) m_tiles.push_back(tileView(spec));
        arrange(false);
    }
    bool isOneRow() const { return m_oneRow; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        arrange(event->size().width() >= kTilesOneRowWidth);
        QWidget::resizeEvent(event);
    }

private:
    void arrange(bool oneRow) {
        if (oneRow == m_oneRow && m_arranged) return;
        m_arranged = true;
        m_oneRow = oneRow;
        for (QWidget* t : m_tiles) m_grid->removeWidget(t);
        for (int c = 0; c < 4; ++c) m_grid->setColumnStretch(c, 0);
        for (int i = 0; i < int(m_tiles.size()); ++i) {
            if (oneRow) m_grid->addWidget(m_tiles[std::size_t(i)], 0, i);
            else m_grid->addWidget(m_tiles[std::size_t(i)], i / 2, i % 2);
        }
        for (int c = 0; c < (oneRow ? 4 : 2); ++c) m_grid->setColumnStretch(c, 1);
        setProperty("oneRow", oneRow);
    }

    QGridLayout* m_grid;
    std::vector<QWidget*> m_tiles;
    bool m_oneRow = false;
    bool m_arranged = false;
};

QWidget* nodeView(const PowerFlowSpec::Node& node) {
    auto* box = new QWidget;
    box->setFixedWidth(130);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* symbol = new SymbolView(node.symbol, 26);
    symbol->setFixedHeight(32);
    if (node.active) symbol->setColor(brand::accentText());
    else symbol->setTone(Tone::secondary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new TextLabel(node.title, TextStyle::callout);
    title->setTextStyle(TextStyle::callout, QFont::Medium);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* value = new TextLabel(node.value, TextStyle::caption, Tone::secondary);
    value->setAlignment(Qt::AlignHCenter);
    column->addWidget(value);
    box->setAccessibleName(node.title + QStringLiteral(", ") + node.value);
    return box;
}

QWidget* arrowView(const PowerFlowSpec::Arrow& arrow) {
    auto* box = new QWidget;
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* symbol = new SymbolView(arrow.reversed ? QStringLiteral("arrow.left") : QStringLiteral("arrow.right"),
                                  double(textFont(TextStyle::title3).pixelSize()));
    if (arrow.active) {
        symbol->setColor(brand::success());
    } else {
        DynamicColor faint{toneColor(Tone::secondary, ColorScheme::light), toneColor(Tone::secondary, ColorScheme::dark)};
        faint.light.setAlphaF(faint.light.alphaF() * 0.4);
        faint.dark.setAlphaF(faint.dark.alphaF() * 0.4);
        symbol->setColor(faint);
    }
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* label = new TextLabel(arrow.label, TextStyle::caption2, Tone::secondary);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    return box;
}

QWidget* powerFlowContent(const PowerFlowSpec& spec) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(nodeView(spec.charger), 0, Qt::AlignVCenter);
    layout->addWidget(arrowView(spec.toMac), 1, Qt::AlignVCenter);
    layout->addWidget(nodeView(spec.mac), 0, Qt::AlignVCenter);
    layout->addWidget(arrowView(spec.toBattery), 1, Qt::AlignVCenter);
    layout->addWidget(nodeView(spec.battery), 0, Qt::AlignVCenter);
    return row;
}

// Rebuilds the holder's one child from the reading whenever the texts change;
// hides it (taking no space) without a reading.
template <class Key, class Build>
QWidget* readingView(BatteryCareStore& store, const char* name, Key key, Build build) {
    auto* holder = new QWidget;
    holder->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<BatteryCareStore> weak(&store);
    auto last = std::make_shared<std::optional<decltype(key(std::declval<BatteryState>()))>>();
    if (!store.state()) holder->hide(); // shown with the first reading
    auto refresh = [holder, layout, weak, key, build, last] {
        if (!weak) return;
        const auto& state = weak->state();
        std::optional<decltype(key(std::declval<BatteryState>()))> now;
        if (state) now = key(*state);
        if (*last == now && (layout->count() > 0 || !now)) return;
        *last = now;
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* old = item->widget()) {
                old->hide();
                old->deleteLater();
            }
            delete item;
        }
        if (now) layout->addWidget(build(*now));
        // A holder not placed yet stays unshown: showing it would open a window.
        if (holder->parentWidget() || !now) holder->setVisible(now.has_value());
    };
    refresh();
    onChanged(&store, holder, refresh);
    return holder;
}

} // namespace

std::vector<BatteryTileSpec> batteryTiles(const BatteryState& s) {
    std::vector<BatteryTileSpec> tiles;
    tiles.push_back({QStringLiteral("Charge"), QStringLiteral("battery.75percent"),
                     s.isCharging ? QStringLiteral("Charging") : s.isPluggedIn ? QStringLiteral("Plugged in") : QStringLiteral("On battery"),
                     QString::number(s.percent) + QLatin1Char('%'),
                     QStringLiteral("The battery itself reads ") + oneDecimal(s.hardwarePercent) + QStringLiteral("%.")});
    tiles.push_back({QStringLiteral("Health"), QStringLiteral("heart"), healthVerdict(s),
                     QString::number(s.healthPercent()) + QLatin1Char('%'),
                     QString::number(s.cycleCount) + QStringLiteral(" of ") + QString::number(s.designCycles) +
                         QStringLiteral(" cycles \u00B7 ") + QString::number(s.maxCapacity) + QStringLiteral(" of ") +
                         QString::number(s.designCapacity) + QStringLiteral(" mAh")});
    const bool hot = s.temperature && *s.temperature >= 36;
    tiles.push_back({QStringLiteral("Temperature"), QStringLiteral("thermometer.medium"), temperatureVerdict(s.temperature),
                     s.temperature ? oneDecimal(*s.temperature) + QStringLiteral("\u00B0") : QStringLiteral("\u2014"),
                     hot ? QStringLiteral("Heat wears batteries fastest.") : QStringLiteral("Batteries last longest below 35\u00B0.")});
    const double draw = s.macWatts();
    tiles.push_back({QStringLiteral("Power"), QStringLiteral("bolt"), powerVerdict(draw), oneDecimal(draw) + QStringLiteral(" W"),
                     powerNote(s)});
    return tiles;
}

PowerFlowSpec powerFlow(const BatteryState& s) {
    const double p = batteryWatts(s);
    const bool charging = p > kRestingWatts, giving = p < -kRestingWatts;
    PowerFlowSpec f;
    if (!s.isPluggedIn) f.sentence = QStringLiteral("On battery: the battery powers your Mac.");
    else if (charging) f.sentence = QStringLiteral("The charger powers your Mac and charges the battery.");
    else if (giving)
        f.sentence = QStringLiteral("Plugged in, but the battery is helping: the charger alone isn't enough, or Vantrel is "
                                    "running it down to the limit.");
    else f.sentence = QStringLiteral("The charger powers your Mac directly; the battery is resting.");

    f.charger = {QStringLiteral("powerplug.fill"), QStringLiteral("Charger"),
                 s.charger ? QString::number(s.charger->watts) + QStringLiteral(" W max") : QStringLiteral("Not connected"),
                 s.isPluggedIn};
    f.mac = {QStringLiteral("laptopcomputer"), QStringLiteral("Your Mac"), oneDecimal(s.macWatts()) + QStringLiteral(" W"), true};
    f.battery = {charging ? QStringLiteral("battery.100percent.bolt") : QStringLiteral("battery.75percent"), QStringLiteral("Battery"),
                 charging  ? QStringLiteral("+") + oneDecimal(p) + QStringLiteral(" W")
                 : giving ? oneDecimal(p) + QStringLiteral(" W")
                           : QStringLiteral("Resting"),
                 charging || giving};
    f.toMac = {false, s.isPluggedIn,
               s.isPluggedIn ? oneDecimal(s.chargerInWatts.value_or(0)) + QStringLiteral(" W") : QStringLiteral(" ")};
    f.toBattery = {p < 0, charging || giving, charging || giving ? oneDecimal(std::fabs(p)) + QStringLiteral(" W") : QStringLiteral(" ")};
    return f;
}

QWidget* makeBatteryCards(BatteryCareStore& store) {
    return readingView(store, "batteryCards", [](const BatteryState& s) { return batteryTiles(s); },
                       [](const std::vector<BatteryTileSpec>& specs) -> QWidget* { return new TilesView(specs); });
}

QWidget* makePowerFlowCard(BatteryCareStore& store) {
    return readingView(store, "powerFlowCard", [](const BatteryState& s) { return powerFlow(s); },
                       [](const PowerFlowSpec& spec) -> QWidget* {
                           return careCard(QStringLiteral("Power Flow"), spec.sentence, std::nullopt, powerFlowContent(spec));
                       });
}

} // namespace vantrel
