#include "tools/audio_switcher/views/audio_status_item.h"

#include "kit/ui/floating_panel.h"
#include "kit/ui/look.h"
#include "kit/ui/symbols.h"
#include "tools/audio_switcher/engine/route_types.h"
#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace vantrel {

namespace {

const QString kMiddleDot = QStringLiteral(" \u00B7 ");

QString outcomeText(MicMuteRecord::Outcome outcome) {
    switch (outcome) {
    case MicMuteRecord::Outcome::partlyMuted: return QStringLiteral("Some microphones muted");
    case MicMuteRecord::Outcome::noneMuted: return QStringLiteral("Microphones not muted");
    case MicMuteRecord::Outcome::stateUnknown: return QStringLiteral("Microphone state unknown");
    case MicMuteRecord::Outcome::allMuted: return {};
    }
    return {};
}

// The popover: closes on an outside click, and says so when it goes.
class SwitcherPopover : public QWidget {
public:
    explicit SwitcherPopover(std::function<void()> closed)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_closed(std::move(closed)) {
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        setObjectName(QStringLiteral("audioSwitcherPopover"));
    }
    void setContent(QWidget* content) {
        if (m_content) m_content->deleteLater();
        m_content = content;
        if (content) layout()->addWidget(content);
        adjustSize();
    }

protected:
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        if (m_closed) m_closed();
    }

private:
    std::function<void()> m_closed;
    QPointer<QWidget> m_content;
};

} // namespace

AudioStatusLook audioStatusLook(const AudioSwitcherStore& store) {
    const AudioSnapshot& snapshot = store.snapshot();
    const auto& settings = store.settings();
    const auto output = snapshot.defaultDevice(AudioRoute::output);
    AudioStatusLook look;
    if (store.micsAreMuted()) look.symbol = QStringLiteral("mic.slash.fill");
    else if (snapshot.outputLevels.isMuted == true) look.symbol = QStringLiteral("speaker.slash");
    else if (output) look.symbol = symbolName(output->transport, false);
    else look.symbol = QStringLiteral("speaker.wave.2");
    if (!hasDrawnSymbol(look.symbol)) look.symbol = QStringLiteral("speaker.wave.2");

    if (settings.menuBarShowsName && output) {
        QString name = store.displayName(*output);
        if (name.size() >= 23) name = name.left(21) + QStringLiteral("\u2026");
        look.title = QLatin1Char(' ') + name;
        look.imageLeading = true;
    }
    QString label = QStringLiteral("Audio Control, output ") + (output ? store.displayName(*output) : QStringLiteral("none"));
    if (const auto input = snapshot.defaultDevice(AudioRoute::input))
        label += QStringLiteral(", microphone ") + store.displayName(*input);
    if (settings.micMute) {
        QString text;
        const auto outcome = settings.micMute->outcome();
        if (outcome != MicMuteRecord::Outcome::allMuted) text = outcomeText(outcome) + QStringLiteral(", ");
        text += settings.micMute->summaryText().replace(kMiddleDot, QStringLiteral(", "));
        label += QStringLiteral(", ") + text;
    }
    look.accessibilityLabel = label;
    return look;
}

AudioStatusButton::AudioStatusButton(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void AudioStatusButton::setLook(const AudioStatusLook& look) {
    m_look = look;
    setAccessibleName(look.accessibilityLabel);
    updateGeometry();
    update();
}

QSize AudioStatusButton::sizeHint() const {
    const QFontMetrics fm(font());
    return {8 + 18 + (m_look.title.isEmpty() ? 0 : fm.horizontalAdvance(m_look.title) + 2) + 8, 24};
}

void AudioStatusButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    const QColor ink = toneColor(Tone::primary, scheme);
    paintSymbol(p, QRectF(8, (height() - 16) / 2.0, 16, 16), m_look.symbol, ink);
    if (!m_look.title.isEmpty()) {
        p.setPen(ink);
        p.drawText(QRect(26, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, m_look.title);
    }
}

AudioStatusItem::AudioStatusItem(QObject* parent) : QObject(parent) {}

AudioStatusItem::~AudioStatusItem() {
    delete m_popover.data();
    delete m_anchor.data();
}

void AudioStatusItem::show() {
    if (m_item) {
        refresh();
        return;
    }
    m_item = new QSystemTrayIcon(this);
    m_item->setObjectName(QStringLiteral("Vantrel Audio Switcher")); // the autosave name
    m_item->setProperty("accessibilityIdentifier", QStringLiteral("com.vantrel.Vantrel.audio-switcher"));
    connect(m_item, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) togglePopover();
    });
    ++m_itemsCreated;
    refresh();
    m_item->show();
}

void AudioStatusItem::hide() {
    if (m_popover && m_popover->isVisible()) m_popover->close();
    if (!m_item) return;
    m_item->hide();
    m_item->deleteLater();
    m_item = nullptr;
}

void AudioStatusItem::refresh() {
    if (!m_store || !m_item) return;
    m_look = audioStatusLook(*m_store);
    m_item->setIcon(QIcon(symbolPixmap(m_look.symbol, 18, toneColor(Tone::primary, ColorScheme::light), 2.0)));
    // A tray icon has no title of its own: the name goes into its tip.
    m_item->setToolTip(m_look.title.isEmpty() ? m_look.accessibilityLabel : m_look.title.trimmed());
}

void AudioStatusItem::togglePopover() {
    if (m_popover && m_popover->isVisible()) {
        m_popover->close();
        return;
    }
    showPopover();
}

bool AudioStatusItem::isOnScreen(const QRect& frame) {
    if (!frame.isValid()) return false;
    const QPoint centre = frame.center();
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().adjusted(-1, -1, 1, 1).contains(centre)) return true;
    return false;
}

void AudioStatusItem::showPopover() {
    if (!m_store) return;
    if (!m_popover) {
        auto* popover = new SwitcherPopover([this] { popoverDidClose(); });
        popover->setContent(m_store->makePanel());
        m_popover = popover;
    }
    if (m_popover->isVisible()) m_popover->close();
    m_popover->adjustSize();
    const QSize size = m_popover->sizeHint().expandedTo(m_popover->minimumSizeHint());
    QRect under; // what the popover hangs from
    const QRect itemFrame = m_item ? m_item->geometry() : QRect();
    if (m_item && isOnScreen(itemFrame)) {
        under = itemFrame;
    } else {
        if (!m_anchor) {
            auto* anchor = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                    Qt::WindowDoesNotAcceptFocus);
            anchor->setAttribute(Qt::WA_TranslucentBackground);
            anchor->setAttribute(Qt::WA_ShowWithoutActivating);
            anchor->setObjectName(QStringLiteral("audioSwitcherAnchor"));
            anchor->resize(2, 2);
            m_anchor = anchor;
        }
        QScreen* screen = screenUnderPointer();
        const QRect visible = screen ? screen->availableGeometry() : QRect();
        m_anchor->setGeometry(visible.x() + visible.width() - 190, visible.y(), 2, 2);
        m_anchor->show();
        under = m_anchor->geometry();
    }
    QPoint topLeft(under.center().x() - size.width() / 2, under.bottom() + 1);
    if (QScreen* screen = QGuiApplication::screenAt(under.center())) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    }
    m_popover->move(topLeft);
    m_popover->show();
    m_popover->activateWindow();
    m_store->panelDidOpen();
}

void AudioStatusItem::popoverDidClose() {
    if (m_anchor) m_anchor->hide();
    if (m_store) m_store->setPanelOpen(false);
}

} // namespace vantrel
