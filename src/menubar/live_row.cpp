#include "menubar/live_row.h"

#include "model/directory/tool_reader.h"
#include "model/settings/app_settings.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace vantrel {

namespace {
const QString kDot = QStringLiteral(" \u00B7 ");
}

QString clockDurationText(double seconds) {
    long long total = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(std::floor(seconds)) : 0;
    long long h = total / 3600, m = (total % 3600) / 60, s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QString LiveRowState::title(Action action) {
    switch (action) {
    case Action::pause: return QStringLiteral("Pause");
    case Action::resume: return QStringLiteral("Resume");
    case Action::stop: return QStringLiteral("Stop");
    case Action::topUp: return QStringLiteral("Top Up");
    case Action::cancelTopUp: return QStringLiteral("Cancel Top Up");
    }
    return {};
}

std::vector<LiveRowState> liveRows(const ToolReader& directory, const AppSettings& settings,
                                   const MenuBarSources& sources) {
    std::vector<LiveRowState> rows;
    using Action = LiveRowState::Action;

    if (auto take = sources.take ? sources.take() : std::nullopt; take && take->isRecording()) {
        LiveRowState row;
        row.kind = LiveRowState::Kind::recording;
        row.symbol = QStringLiteral("record.circle.fill");
        row.dangerTint = true;
        row.text = (take->isPaused() ? QStringLiteral("Paused") : QStringLiteral("Recording")) + kDot +
                   clockDurationText(take->elapsed);
        row.actions = {take->isPaused() ? Action::resume : Action::pause, Action::stop};
        rows.push_back(std::move(row));
    }

    const bool batteryListed = !settings.hiddenMenuTools.count(ToolID::batteryCare) &&
                               !isUnreleased(ToolID::batteryCare) && directory.hasBattery();
    if (auto reading = batteryListed && sources.batteryState ? sources.batteryState() : std::nullopt) {
        LiveRowState row;
        row.kind = LiveRowState::Kind::battery;
        row.symbol = reading->isCharging ? QStringLiteral("battery.100percent.bolt") : QStringLiteral("battery.75percent");
        row.text = QStringLiteral("Battery ") + QString::number(reading->percent) + QStringLiteral("%") + kDot +
                   (sources.batteryStatusLine ? sources.batteryStatusLine() : QString());
        const bool installed =
            sources.helperState && sources.helperState() == BatteryHelperInstallState::installed;
        const bool limitOn = sources.chargeLimitOn && sources.chargeLimitOn();
        if (installed && limitOn)
            row.actions = {sources.topUpOn && sources.topUpOn() ? Action::cancelTopUp : Action::topUp};
        rows.push_back(std::move(row));
    }
    return rows;
}

LiveRow::LiveRow(const LiveRowState& state, std::function<void(LiveRowState::Action)> act, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setObjectName(state.kind == LiveRowState::Kind::recording ? QStringLiteral("recordingRow")
                                                              : QStringLiteral("batteryRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);

    auto* symbol = new SymbolView(state.symbol, 15, this);
    if (state.dangerTint)
        symbol->setColor(brand::danger());
    else
        symbol->setTone(Tone::secondary);
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* text = new TextLabel(state.text, TextStyle::body, Tone::primary, this);
    text->setFontExplicit(systemFont(12));
    text->setOneLine(Qt::ElideRight);
    text->setObjectName(QStringLiteral("liveRowText"));
    row->addWidget(text, 1, Qt::AlignVCenter);
    row->addSpacing(4);

    for (LiveRowState::Action action : state.actions) {
        auto* button = new KitButton(LiveRowState::title(action), ButtonStyle::borderless, this);
        button->setSmall(true);
        connect(button, &QPushButton::clicked, this, [act, action] {
            if (act) act(action);
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    setAccessibleName(state.text);
}

void LiveRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRectPath(QRectF(rect()), 10), fillColor(FillLevel::quinary, colorScheme(this)));
}

} // namespace vantrel
