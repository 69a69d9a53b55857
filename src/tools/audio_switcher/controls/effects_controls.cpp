#include "tools/audio_switcher/controls/effects_controls.h"

#include "tools/audio_switcher/controls/device_row.h"
#include "tools/audio_switcher/engine/route_types.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

QString highlightKey(AudioRoute route, const QString& uid) { return audioRouteName(route) + QLatin1Char('|') + uid; }

EffectsControls::EffectsControls(AudioSwitcherStore& store, bool compact, Binding<std::optional<QString>> highlighted,
                                 QWidget* parent)
    : QWidget(parent), m_store(&store), m_compact(compact), m_highlighted(std::move(highlighted)) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* picker = new QWidget(this);
    picker->setAccessibleName(QStringLiteral("Sound effects"));
    auto* seg = new QHBoxLayout(picker);
    seg->setContentsMargins(0, 0, 0, 0);
    seg->setSpacing(0);
    auto* group = new QButtonGroup(picker);
    auto makeSegment = [&](const QString& title, EffectsMode mode) {
        auto* b = new QPushButton(title, picker);
        b->setCheckable(true);
        if (compact) b->setMaximumHeight(22);
        group->addButton(b);
        seg->addWidget(b, 1);
        connect(b, &QPushButton::clicked, this, [this, mode] {
            if (m_store && m_store->settings().effectsMode != mode) m_store->setEffectsMode(mode);
        });
        return b;
    };
    m_follow = makeSegment(QStringLiteral("Follow Output"), EffectsMode::followOutput);
    m_choose = makeSegment(QStringLiteral("Choose a Device"), EffectsMode::manual);
    if (!compact) picker->setMaximumWidth(320);
    v->addWidget(picker, 0, compact ? Qt::Alignment() : Qt::AlignHCenter);
    m_list = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(2);
    v->addWidget(m_list);
    m_note = new TextLabel(QString(), TextStyle::caption, Tone::secondary, this);
    m_note->setWraps(true);
    v->addWidget(m_note);
    m_move = new KitButton(QString(), ButtonStyle::standard, this);
    m_move->setSmall(true);
    connect(m_move, &QPushButton::clicked, this, [this] {
        if (!m_store) return;
        if (const auto out = m_store->snapshot().defaultDevice(AudioRoute::output)) m_store->select(out->uid, AudioRoute::effects, false);
    });
    v->addWidget(m_move, 0, Qt::AlignLeft);
    connect(&store, &AudioSwitcherStore::changed, this, &EffectsControls::refresh);
    refresh();
}

void EffectsControls::refresh() {
    if (!m_store) return;
    const bool manual = m_store->settings().effectsMode == EffectsMode::manual;
    m_follow->setChecked(!manual);
    m_choose->setChecked(manual);
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_list->setVisible(manual);
    if (manual) {
        const auto rows = m_store->deviceRows(AudioRoute::effects, std::nullopt);
        if (rows.empty())
            m_listLayout->addWidget(new TextLabel(QStringLiteral("No device can play sound effects."), TextStyle::callout, Tone::secondary));
        const auto current = m_highlighted.value();
        for (const auto& row : rows) {
            const QString uid = row.kind == DeviceRowModel::Kind::available ? row.device.uid : row.saved.uid;
            const QString key = highlightKey(AudioRoute::effects, uid);
            auto* w = new AudioDeviceRow(*m_store, row, AudioRoute::effects, current == key, false);
            w->onHover = [this, key] { m_highlighted.write(key); };
            m_listLayout->addWidget(w);
        }
    }
    const auto note = m_store->effectsNote();
    m_note->setVisible(note.has_value());
    m_note->setText(note.value_or(QString()));
    const auto out = m_store->snapshot().defaultDevice(AudioRoute::output);
    const bool canMove = m_store->canMoveAlertsToOutput() && out;
    m_move->setVisible(canMove);
    if (out) m_move->setText(QStringLiteral("Play Alerts on ") + m_store->displayName(*out));
}

} // namespace vantrel
