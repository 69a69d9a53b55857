#include "menubar/menu_bar_label.h"

#include "model/directory/tool_reader.h"
#include "model/navigation/app_navigator.h"
#include "kit/ui/look.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"
#include "menubar/live_row.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace vantrel {

namespace {

constexpr double kHeight = 22;
constexpr double kSpacing = 3;
constexpr double kSymbol = 16;

// Times use a fixed-pitch face so the label does not jitter as digits change.
QFont labelFont(bool monospacedDigits) {
    QFont f = systemFont(13);
    if (monospacedDigits) {
        f.setFamilies({QStringLiteral("monospace")});
        f.setStyleHint(QFont::Monospace);
    }
    return f;
}

// The app's mark: a rounded frame holding a "V".
void paintAppIcon(QPainter& p, const QRectF& r, const QColor& ink) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QRectF frame = r.adjusted(1.5, 1.5, -1.5, -1.5);
    p.drawPath(roundedRectPath(frame, frame.width() * 0.26));
    QPainterPath v;
    v.moveTo(frame.left() + frame.width() * 0.28, frame.top() + frame.height() * 0.3);
    v.lineTo(frame.center().x(), frame.top() + frame.height() * 0.72);
    v.lineTo(frame.right() - frame.width() * 0.28, frame.top() + frame.height() * 0.3);
    p.drawPath(v);
    p.restore();
}

} // namespace

QString batteryStateSymbol(bool chargingStopped, bool isPluggedIn, bool isCharging) {
    if (chargingStopped && isPluggedIn) return QStringLiteral("pause.fill");
    if (isCharging) return QStringLiteral("bolt.fill");
    if (!chargingStopped && isPluggedIn) return QStringLiteral("powerplug.fill");
    return QStringLiteral("battery.75percent");
}

MenuBarLabelState MenuBarLabelState::read(const ToolReader& directory, const MenuBarSources& sources) {
    MenuBarLabelState s;
    if (auto take = sources.take ? sources.take() : std::nullopt) {
        using Phase = RecordingSession::Phase;
        switch (take->phase) {
        case Phase::countdown:
        case Phase::preparing: s.recording = Recording{QStringLiteral("record.circle"), std::nullopt}; break;
        case Phase::recording:
            s.recording = Recording{QStringLiteral("record.circle"), clockDurationText(take->elapsed)};
            break;
        case Phase::paused:
            s.recording = Recording{QStringLiteral("pause.circle.fill"), clockDurationText(take->elapsed)};
            break;
        default: break;
        }
    }
    s.mark = sources.keepAwakeOn && sources.keepAwakeOn() ? QStringLiteral("cup.and.saucer.fill") : appIcon;

    const MenuBarShows shows = sources.menuBarShows ? sources.menuBarShows() : MenuBarShows::nothing;
    if (directory.hasBattery() && shows != MenuBarShows::nothing) {
        if (auto reading = sources.batteryState ? sources.batteryState() : std::nullopt) {
            Battery b;
            b.text = QString::number(reading->percent) + QLatin1Char('%');
            if (shows == MenuBarShows::percentAndState) {
                const bool stopped = sources.helperChargingStopped && sources.helperChargingStopped().value_or(false);
                b.symbol = batteryStateSymbol(stopped, reading->isPluggedIn, reading->isCharging);
            }
            s.battery = b;
        }
    }
    return s;
}

QString MenuBarLabelState::toolTip() const {
    QString tip = QStringLiteral("Vantrel");
    if (recording && recording->elapsed) tip += QStringLiteral(" \u00B7 ") + *recording->elapsed;
    if (battery) tip += QStringLiteral(" \u00B7 ") + battery->text;
    return tip;
}

QPixmap renderMenuBarLabel(const MenuBarLabelState& state, ColorScheme scheme, qreal dpr) {
    const QColor ink = toneColor(Tone::primary, scheme);
    struct Item {
        QString symbol;
        QString text;
        bool mono = false;
    };
    std::vector<Item> items;
    if (state.recording) {
        items.push_back({state.recording->symbol, {}});
        if (state.recording->elapsed) items.push_back({{}, *state.recording->elapsed, true});
    }
    items.push_back({state.mark, {}});
    if (state.battery) {
        if (state.battery->symbol) items.push_back({*state.battery->symbol, {}});
        items.push_back({{}, state.battery->text});
    }

    double width = 0;
    for (const Item& item : items) {
        if (width > 0) width += kSpacing;
        width += item.symbol.isEmpty() ? QFontMetricsF(labelFont(item.mono)).horizontalAdvance(item.text) : kSymbol;
    }
    width = std::max(kHeight, std::ceil(width));

    QPixmap pixmap(QSize(int(std::ceil(width * dpr)), int(std::ceil(kHeight * dpr))));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A lone mark is centred in the square.
    double x = items.size() == 1 ? (width - kSymbol) / 2 : 0;
    for (const Item& item : items) {
        if (!item.symbol.isEmpty()) {
            QRectF r(x, (kHeight - kSymbol) / 2, kSymbol, kSymbol);
            if (item.symbol == MenuBarLabelState::appIcon) paintAppIcon(p, r, ink);
            else paintSymbol(p, r, item.symbol, ink);
            x += kSymbol + kSpacing;
        } else {
            QFont f = labelFont(item.mono);
            p.setFont(f);
            p.setPen(ink);
            double w = QFontMetricsF(f).horizontalAdvance(item.text);
            p.drawText(QRectF(x, 0, w + 1, kHeight), Qt::AlignLeft | Qt::AlignVCenter, item.text);
            x += w + kSpacing;
        }
    }
    return pixmap;
}

MenuBarLabel::MenuBarLabel(ToolReader& directory, const MenuBarSources& sources,
                           std::function<void()> openMainWindow, QObject* parent)
    : QObject(parent), m_directory(directory), m_sources(sources), m_openMainWindow(std::move(openMainWindow)) {
    m_state = MenuBarLabelState::read(m_directory, m_sources);
    for (const QPointer<QObject>& source : m_sources.observed)
        if (source) onChanged(source, this, [this] { refresh(); });
    connect(&m_directory, &ToolReader::changed, this, &MenuBarLabel::refresh);
}

QIcon MenuBarLabel::icon() const {
    QIcon icon;
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Drawn in the app's appearance, like the rest of its surfaces.
    const ColorScheme scheme = colorScheme(QGuiApplication::palette());
    icon.addPixmap(renderMenuBarLabel(m_state, scheme, dpr), QIcon::Normal);
    return icon;
}

void MenuBarLabel::attach(QSystemTrayIcon* tray) {
    m_tray = tray;
    apply();
}

void MenuBarLabel::shown() {
    if (m_openMainWindow) m_directory.navigator().setOpenMainWindow(m_openMainWindow);
}

void MenuBarLabel::refresh() {
    MenuBarLabelState next = MenuBarLabelState::read(m_directory, m_sources);
    if (next == m_state) return;
    m_state = std::move(next);
    apply();
    Q_EMIT changed();
}

void MenuBarLabel::apply() {
    if (!m_tray) return;
    m_tray->setIcon(icon());
    m_tray->setToolTip(toolTip());
}

} // namespace vantrel
