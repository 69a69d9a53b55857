#include "tools/battery_care/page/battery_tiles.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/battery_care/page/parts/care_card.h"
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

void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

// Holds one single-line label without a layout. A label's new text asks its
// parent for a layout pass, which reaches the whole page; here a text that
// still fits the space it has is only repainted, and only a text that needs
// more asks the page to lay out again.
class TextFence final : public QWidget {
public:
    explicit TextFence(QLabel* label) : m_label(label) {
        label->setParent(this);
        setSizePolicy(label->sizePolicy());
        m_hint = label->sizeHint();
        m_minimum = label->minimumSizeHint();
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_minimum; }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            const QSize hint = m_label->sizeHint(), minimum = m_label->minimumSizeHint();
            const bool fits = hint.height() == m_hint.height() && hint.width() <= width() && minimum.height() == m_minimum.height() &&
                              minimum.width() <= width();
            if (!fits) {
                m_hint = hint;
                m_minimum = minimum;
                updateGeometry();
            }
            return true;
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        m_label->setGeometry(rect());
        QWidget::resizeEvent(event);
    }

private:
    QLabel* m_label;
    QSize m_hint, m_minimum;
};

// One tile; its texts follow each new reading in place.
class TileView final : public RoundedSurface {
public:
    explicit TileView(const BatteryTileSpec& spec) : RoundedSurface(14) {
        setFill(FillLevel::quinary);
        setObjectName(QStringLiteral("batteryTile"));
        setMinimumWidth(200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(6);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(4);
        m_symbol = new SymbolView(spec.symbol, 11);
        m_symbol->setTone(Tone::secondary);
        titleRow->addWidget(m_symbol);
        m_title = new TextLabel(spec.title, TextStyle::caption, Tone::secondary);
        m_title->setTextStyle(TextStyle::caption, QFont::DemiBold);
        titleRow->addWidget(m_title);
        titleRow->addStretch();
        column->addLayout(titleRow);
        m_verdict = new TextLabel(spec.verdict, TextStyle::title2);
        m_verdict->setTextStyle(TextStyle::title2, QFont::DemiBold);
        column->addWidget(new TextFence(m_verdict));
        m_value = new TextLabel(spec.value, TextStyle::title3, Tone::secondary);
        column->addWidget(new TextFence(m_value));
        column->addStretch();
        m_note = new TextLabel(spec.note, TextStyle::caption, Tone::secondary);
        m_note->setWraps(true);
        column->addWidget(m_note);
        set(spec);
    }
    void set(const BatteryTileSpec& spec) {
        if (m_symbol->symbol() != spec.symbol) m_symbol->setSymbol(spec.symbol);
        setTextIfChanged(m_title, spec.title);
        setTextIfChanged(m_verdict, spec.verdict);
        setTextIfChanged(m_value, spec.value);
        setTextIfChanged(m_note, spec.note);
        setAccessibleName(spec.title + QStringLiteral(", ") + spec.verdict + QStringLiteral(", ") + spec.value +
                          QStringLiteral(". ") + spec.note);
    }

private:
    SymbolView* m_symbol;
    TextLabel *m_title, *m_verdict, *m_value, *m_note;
};

// Four tiles in one row when 842 points fit, else two by two.
class TilesView final : public QWidget {
public:
    explicit TilesView(const std::vector<BatteryTileSpec>& specs) {
        setObjectName(QStringLiteral("batteryTiles"));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(14);
        for (const BatteryTileSpec& spec : specs) m_tiles.push_back(new TileView(spec));
        arrange(false);
    }
    void set(const std::vector<BatteryTileSpec>& specs) {
        for (std::size_t i = 0; i < specs.size() && i < m_tiles.size(); ++i) m_tiles[i]->set(specs[i]);
    }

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
    std::vector<TileView*> m_tiles;
    bool m_oneRow = false;
    bool m_arranged = false;
};

class NodeView final : public QWidget {
public:
    explicit NodeView(const PowerFlowSpec::Node& node) {
        setFixedWidth(130);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        m_symbol = new SymbolView(node.symbol, 26);
        m_symbol->setFixedHeight(32);
        column->addWidget(m_symbol, 0, Qt::AlignHCenter);
        m_title = new TextLabel(node.title, TextStyle::callout);
        m_title->setTextStyle(TextStyle::callout, QFont::Medium);
        m_title->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_title);
        m_value = new TextLabel(node.value, TextStyle::caption, Tone::secondary);
        m_value->setAlignment(Qt::AlignHCenter);
        column->addWidget(new TextFence(m_value));
        set(node);
    }
    void set(const PowerFlowSpec::Node& node) {
        if (m_symbol->symbol() != node.symbol) m_symbol->setSymbol(node.symbol);
        if (node.active) m_symbol->setColor(brand::accentText());
        else m_symbol->setTone(Tone::secondary);
        setTextIfChanged(m_title, node.title);
        setTextIfChanged(m_value, node.value);
        setAccessibleName(node.title + QStringLiteral(", ") + node.value);
    }

private:
    SymbolView* m_symbol;
    TextLabel *m_title, *m_value;
};

class ArrowView final : public QWidget {
public:
    explicit ArrowView(const PowerFlowSpec::Arrow& arrow) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        m_symbol = new SymbolView(QStringLiteral("arrow.right"), double(textFont(TextStyle::title3).pixelSize()));
        column->addWidget(m_symbol, 0, Qt::AlignHCenter);
        m_label = new TextLabel(arrow.label, TextStyle::caption2, Tone::secondary);
        m_label->setAlignment(Qt::AlignHCenter);
        column->addWidget(new TextFence(m_label));
        set(arrow);
    }
    void set(const PowerFlowSpec::Arrow& arrow) {
        const QString symbol = arrow.reversed ? QStringLiteral("arrow.left") : QStringLiteral("arrow.right");
        if (m_symbol->symbol() != symbol) m_symbol->setSymbol(symbol);
        if (arrow.active) {
            m_symbol->setColor(brand::success());
        } else {
            DynamicColor faint{toneColor(Tone::secondary, ColorScheme::light), toneColor(Tone::secondary, ColorScheme::dark)};
            faint.light.setAlphaF(faint.light.alphaF() * 0.4);
            faint.dark.setAlphaF(faint.dark.alphaF() * 0.4);
            m_symbol->setColor(faint);
        }
        setTextIfChanged(m_label, arrow.label);
    }

private:
    SymbolView* m_symbol;
    TextLabel* m_label;
};

// The card with its diagram; the sentence and the diagram follow each reading in place.
class PowerFlowView final : public QWidget {
public:
    explicit PowerFlowView(const PowerFlowSpec& spec) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_charger = new NodeView(spec.charger);
        m_toMac = new ArrowView(spec.toMac);
        m_mac = new NodeView(spec.mac);
        m_toBattery = new ArrowView(spec.toBattery);
        m_battery = new NodeView(spec.battery);
        layout->addWidget(m_charger, 0, Qt::AlignVCenter);
        layout->addWidget(m_toMac, 1, Qt::AlignVCenter);
        layout->addWidget(m_mac, 0, Qt::AlignVCenter);
        layout->addWidget(m_toBattery, 1, Qt::AlignVCenter);
        layout->addWidget(m_battery, 0, Qt::AlignVCenter);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(careCard(QStringLiteral("Power Flow"), spec.sentence, std::nullopt, row));
        m_sentence = findChild<QLabel*>(QStringLiteral("careCardSubtitle"));
    }
    void set(const PowerFlowSpec& spec) {
        if (m_sentence) setTextIfChanged(m_sentence, spec.sentence);
        m_charger->set(spec.charger);
        m_toMac->set(spec.toMac);
        m_mac->set(spec.mac);
        m_toBattery->set(spec.toBattery);
        m_battery->set(spec.battery);
    }

private:
    QLabel* m_sentence = nullptr;
    NodeView *m_charger, *m_mac, *m_battery;
    ArrowView *m_toMac, *m_toBattery;
};

// Holds one view made with the first reading and updated by later ones;
// hidden (taking no space) without a reading.
template <class View, class Spec>
QWidget* readingView(BatteryCareStore& store, const char* name, Spec (*specOf)(const BatteryState&)) {
    auto* holder = new QWidget;
    holder->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<BatteryCareStore> weak(&store);
    auto view = std::make_shared<QPointer<View>>();
    auto last = std::make_shared<std::optional<Spec>>();
    if (!store.state()) holder->hide(); // shown with the first reading
    auto refresh = [holder, layout, weak, specOf, view, last] {
        if (!weak) return;
        std::optional<Spec> now;
        if (weak->state()) now = specOf(*weak->state());
        if (*last == now && (*view || !now)) return;
        *last = now;
        if (now) {
            if (*view) (*view)->set(*now);
            else {
                *view = new View(*now);
                layout->addWidget(*view);
            }
        }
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
    return readingView<TilesView, std::vector<BatteryTileSpec>>(store, "batteryCards", &batteryTiles);
}

QWidget* makePowerFlowCard(BatteryCareStore& store) {
    return readingView<PowerFlowView, PowerFlowSpec>(store, "powerFlowCard", &powerFlow);
}

} // namespace vantrel
