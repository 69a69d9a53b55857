#include "tools/audio_switcher/controls/device_row.h"

#include "tools/audio_switcher/engine/route_types.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QToolButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

DeviceRowLook deviceRowLook(const AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route) {
    DeviceRowLook look;
    const auto& snapshot = store.snapshot();
    look.connected = row.kind == DeviceRowModel::Kind::available;
    if (look.connected) {
        look.uid = row.device.uid;
        look.name = row.device.name;
        look.transport = row.device.transport;
        const auto labels = duplicateNameLabels(snapshot.devices);
        const auto it = labels.find(look.uid);
        look.subtitle = it != labels.end() ? it->second : displayName(look.transport);
        look.accessibilityLabel = store.displayName(row.device);
    } else {
        look.uid = row.saved.uid;
        look.name = row.saved.name;
        look.transport = row.saved.transport;
        look.accessibilityLabel = row.saved.name;
        if (row.resolution.kind == DeviceResolution::Kind::unusable) {
            look.subtitle = QStringLiteral("Connected, but can't be used here");
        } else if (row.resolution.kind == DeviceResolution::Kind::missing && row.resolution.device) {
            look.subtitle = QStringLiteral("Not connected \u00B7 a matching device is");
            look.matching = row.resolution.device;
        } else {
            look.subtitle = QStringLiteral("Not connected");
        }
    }
    const auto& pending = store.pending();
    const auto p = pending.find(route);
    look.switching = p != pending.end() && p->second == look.uid;
    const auto d = snapshot.defaults.find(route);
    look.current = p == pending.end() && d != snapshot.defaults.end() && d->second == look.uid;
    for (const auto& f : store.settings().favorites)
        if (f.route == route && f.device.uid == look.uid) {
            look.favorite = f;
            break;
        }
    look.symbol = symbolName(look.transport, route == AudioRoute::input);
    QStringList value;
    if (look.switching) value << QStringLiteral("Switching");
    else if (look.current) value << QStringLiteral("In use");
    if (!look.connected) value << look.subtitle;
    if (look.favorite) value << QStringLiteral("Favourite");
    look.accessibilityValue = value.join(QStringLiteral(", "));
    return look;
}

void selectRow(AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route) {
    if (row.kind == DeviceRowModel::Kind::available) store.select(row.device.uid, route, false);
}

void toggleFavorite(AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route) {
    if (row.kind == DeviceRowModel::Kind::available) {
        store.toggleFavorite(row.device, route);
        return;
    }
    for (const auto& f : store.settings().favorites)
        if (f.route == route && f.device.uid == row.saved.uid) {
            store.removeFavorite(f.id());
            return;
        }
}

std::vector<RowMenuItem> deviceRowMenu(AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route) {
    std::vector<RowMenuItem> items;
    const auto look = deviceRowLook(store, row, route);
    QPointer<AudioSwitcherStore> weak(&store);
    if (look.connected) {
        items.push_back({QStringLiteral("Use for ") + routeTitle(route), !look.current, [weak, row, route] {
                             if (weak) selectRow(*weak, row, route);
                         }});
        if (route == AudioRoute::output && row.device.canBeDefault(AudioRoute::effects))
            items.push_back({QStringLiteral("Use for Sound Effects"), true, [weak, uid = row.device.uid] {
                                 if (!weak) return;
                                 auto settings = weak->settings();
                                 settings.effectsMode = EffectsMode::manual;
                                 weak->setSettings(settings);
                                 weak->select(uid, AudioRoute::effects, false);
                             }});
    }
    if (route != AudioRoute::effects)
        items.push_back({look.favorite ? QStringLiteral("Remove from Favourites") : QStringLiteral("Add to Favourites"),
                         look.connected || look.favorite.has_value(), [weak, row, route] {
                             if (weak) toggleFavorite(*weak, row, route);
                         }});
    return items;
}

// ---- Spinner ----

MiniSpinner::MiniSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(12, 12);
    setAccessibleName(QStringLiteral("Switching"));
}

void MiniSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = width() / 2.0 - 1.0;
    QColor color = palette().color(QPalette::WindowText);
    for (int i = 0; i < 8; ++i) {
        const double angle = (i * 45.0 - m_step * 45.0) * M_PI / 180.0;
        color.setAlphaF(0.2 + 0.1 * i);
        p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF dir(std::cos(angle), std::sin(angle));
        p.drawLine(c + dir * (r * 0.45), c + dir * r);
    }
}

void MiniSpinner::timerEvent(QTimerEvent*) {
    m_step = (m_step + 1) % 8;
    update();
}

void MiniSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_timer) m_timer = startTimer(100);
}

void MiniSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
}

// ---- Panel row ----

AudioDeviceRow::AudioDeviceRow(AudioSwitcherStore& store, const DeviceRowModel& row, AudioRoute route, bool isHighlighted,
                               bool showsFavoriteButton, QWidget* parent)
    : QWidget(parent), m_store(&store), m_row(row), m_route(route), m_highlighted(isHighlighted),
      m_look(deviceRowLook(store, row, route)) {
    const ColorScheme scheme = colorScheme(this);
    const QColor white(Qt::white);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 5, 8, 5);
    h->setSpacing(8);
    auto* status = new QWidget(this);
    status->setFixedWidth(16);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    if (m_look.switching) {
        auto* spinner = new MiniSpinner(status);
        if (isHighlighted) {
            QPalette pal = spinner->palette();
            pal.setColor(QPalette::WindowText, white);
            spinner->setPalette(pal);
        }
        statusLayout->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (m_look.current) {
        auto* check = new SymbolView(QStringLiteral("checkmark"), 13, status);
        check->setObjectName(QStringLiteral("currentMark"));
        if (isHighlighted) check->setColor(DynamicColor::fixed(white));
        statusLayout->addWidget(check, 0, Qt::AlignCenter);
    }
    h->addWidget(status);
    auto* symbol = new SymbolView(m_look.symbol, 14, this);
    symbol->setFixedWidth(18);
    if (isHighlighted) symbol->setColor(DynamicColor::fixed(white));
    else symbol->setTone(Tone::secondary);
    h->addWidget(symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = new TextLabel(m_look.name, TextStyle::body, Tone::primary, this);
    name->setObjectName(QStringLiteral("rowName"));
    name->setTextStyle(TextStyle::body, m_look.current ? QFont::DemiBold : QFont::Normal);
    name->setOneLine(Qt::ElideRight);
    if (isHighlighted) name->setFixedColor(white);
    texts->addWidget(name);
    auto* subtitle = new TextLabel(m_look.subtitle, TextStyle::caption, Tone::secondary, this);
    subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    subtitle->setOneLine(Qt::ElideRight);
    if (isHighlighted) {
        QColor c = white;
        c.setAlphaF(0.85);
        subtitle->setFixedColor(c);
    }
    texts->addWidget(subtitle);
    h->addLayout(texts, 1);
    h->addSpacing(8);
    if (m_look.matching) {
        m_use = new KitButton(QStringLiteral("Use ") + store.displayName(*m_look.matching), ButtonStyle::standard, this);
        m_use->setSmall(true);
        m_use->setToolTip(QStringLiteral("This looks like ") + m_look.name +
                          QStringLiteral(" in another port. Use it from now on for favourites and setups."));
        QPointer<AudioSwitcherStore> weak(&store);
        const SavedDevice saved = row.saved;
        const AudioDeviceInfo match = *m_look.matching;
        connect(m_use, &QPushButton::clicked, this, [weak, saved, match] {
            if (weak) weak->replaceSavedDevice(saved, match);
        });
        h->addWidget(m_use);
    }
    const bool fav = m_look.favorite.has_value();
    if (showsFavoriteButton && route != AudioRoute::effects) {
        m_star = new QToolButton(this);
        m_star->setAutoRaise(true);
        m_star->setFixedSize(24, 24);
        m_star->setIconSize(QSize(14, 14));
        m_star->setText(fav ? QStringLiteral("Remove from Favourites") : QStringLiteral("Add to Favourites"));
        m_star->setAccessibleName(m_star->text());
        m_star->setIcon(QIcon(symbolPixmap(fav ? QStringLiteral("star.fill") : QStringLiteral("star"), 14,
                                           fav ? brand::systemYellow().resolve(scheme) : toneColor(Tone::secondary, scheme), 2.0)));
        m_star->setToolTip(fav ? QStringLiteral("Remove from Favourites")
                               : QStringLiteral("Add to Favourites (listed first, and can have a shortcut)"));
        QPointer<AudioSwitcherStore> weak(&store);
        connect(m_star, &QToolButton::clicked, this, [weak, row, route] {
            if (weak) toggleFavorite(*weak, row, route);
        });
        h->addWidget(m_star);
    } else if (fav) {
        auto* star = new SymbolView(QStringLiteral("star.fill"), 10, this);
        star->setObjectName(QStringLiteral("favoriteMark"));
        star->setColor(isHighlighted ? DynamicColor::fixed(white) : brand::systemYellow());
        h->addWidget(star);
    }
    setAccessibleName(m_look.accessibilityLabel);
    setAccessibleDescription(m_look.accessibilityValue);
    if (!m_look.connected) {
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.5);
        setGraphicsEffect(dim);
    }
}

void AudioDeviceRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) p.fillPath(roundedRectPath(QRectF(rect()), 6), brand::accentColor().resolve(colorScheme(this)));
}

void AudioDeviceRow::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (m_store && rect().contains(event->position().toPoint())) selectRow(*m_store, m_row, m_route);
}

void AudioDeviceRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (onHover) onHover();
}

void AudioDeviceRow::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_store) return;
    QMenu menu;
    for (const auto& item : deviceRowMenu(*m_store, m_row, m_route)) {
        QAction* a = menu.addAction(item.title);
        a->setEnabled(item.enabled);
        connect(a, &QAction::triggered, &menu, item.run);
    }
    menu.exec(event->globalPos());
}

} // namespace vantrel
