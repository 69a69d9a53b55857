#include "tools/audio_switcher/panel/panel_cards.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"
#include "kit/ui/widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace vantrel {

QString setupButtonState(const AudioSwitcherStore& store, const AudioPreset& setup) {
    if (store.runningSetup() == setup.id) return QStringLiteral("Applying");
    if (const auto current = store.currentSetup(); current && current->id == setup.id) return QStringLiteral("In use");
    return {};
}

SetupButton::SetupButton(AudioSwitcherStore& store, const AudioPreset& setup, QWidget* parent)
    : QPushButton(setup.name, parent), m_store(&store), m_setup(setup), m_state(setupButtonState(store, setup)) {
    QPointer<AudioSwitcherStore> weak(&store);
    setToolTip(setup.summary([weak](const SavedDevice& d) { return weak ? weak->displayName(d) : d.name; }));
    setAccessibleDescription(m_state);
    setFont(textFont(TextStyle::callout));
    connect(this, &QPushButton::clicked, this, [weak, setup] {
        if (weak) weak->applySetup(setup);
    });
}

QSize SetupButton::sizeHint() const {
    const QFontMetrics fm(font());
    const int mark = m_state.isEmpty() ? 0 : 14;
    return {fm.horizontalAdvance(text()) + mark + 20, fm.height() + 8};
}

void SetupButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    const bool inUse = m_state == QStringLiteral("In use");
    QColor fill = inUse ? brand::accentColor().resolve(scheme) : toneColor(Tone::primary, scheme);
    fill.setAlphaF(inUse ? 1.0 : (isDown() ? 0.16 : 0.08));
    p.fillPath(roundedRectPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6), fill);
    const QColor ink = inUse ? QColor(Qt::white) : toneColor(Tone::primary, scheme);
    int x = 10;
    if (!m_state.isEmpty()) {
        const QString symbol = inUse ? QStringLiteral("checkmark") : QStringLiteral("arrow.triangle.2.circlepath");
        paintSymbol(p, QRectF(x, (height() - 10) / 2.0, 10, 10), symbol, ink);
        x += 14;
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void OrangeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = brand::warning().resolve(colorScheme(this));
    fill.setAlphaF(0.12);
    p.fillPath(roundedRectPath(QRectF(rect()), 8), fill);
}

PartialSetupCard::PartialSetupCard(AudioSwitcherStore& store, const AudioSwitcherStore::PartialConfirmation& confirmation, QWidget* parent)
    : OrangeCard(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 13, this);
    symbol->setColor(brand::warning());
    line->addWidget(symbol, 0, Qt::AlignTop);
    m_title = new TextLabel(confirmation.preset.name + QStringLiteral(": ") + confirmation.plan.problemText(), TextStyle::callout,
                            Tone::primary, this);
    m_title->setWraps(true);
    line->addWidget(m_title, 1);
    v->addLayout(line);
    auto* buttons = new QHBoxLayout;
    m_apply = new KitButton(QStringLiteral("Apply ") + confirmation.plan.routesText(), ButtonStyle::standard, this);
    m_apply->setSmall(true);
    m_cancel = new KitButton(QStringLiteral("Cancel"), ButtonStyle::standard, this);
    m_cancel->setSmall(true);
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    QPointer<AudioSwitcherStore> weak(&store);
    const auto setup = confirmation.preset;
    const auto plan = confirmation.plan;
    connect(m_apply, &QPushButton::clicked, this, [weak, setup, plan] {
        if (weak) weak->applyConfirmed(setup, plan);
    });
    connect(m_cancel, &QPushButton::clicked, this, [weak] {
        if (weak) weak->clearPartialConfirmation();
    });
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    v->addLayout(buttons);
}

NoticeCard::NoticeCard(AudioSwitcherStore& store, const QString& text, QWidget* parent) : OrangeCard(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(10, 10, 10, 10);
    h->setSpacing(8);
    auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 13, this);
    symbol->setColor(brand::warning());
    h->addWidget(symbol, 0, Qt::AlignTop);
    auto* label = new TextLabel(text, TextStyle::callout, Tone::primary, this);
    label->setWraps(true);
    h->addWidget(label, 1);
    h->addSpacing(4);
    m_close = new KitButton(QStringLiteral("Close"), ButtonStyle::borderless, this);
    m_close->setSymbol(QStringLiteral("xmark"));
    m_close->setIconOnly(true);
    QPointer<AudioSwitcherStore> weak(&store);
    connect(m_close, &QPushButton::clicked, this, [weak] {
        if (weak) weak->clearNotice();
    });
    h->addWidget(m_close, 0, Qt::AlignTop);
    setAccessibleName(text);
}

} // namespace vantrel
