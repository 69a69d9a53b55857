#include "tools/audio_switcher/dial/volume_dial_view.h"

#include "tools/audio_switcher/dial/volume_dial_controller.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/symbols.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr double kSize = 220;
constexpr double kCentre = 110;
const QString kMutedSymbol = QStringLiteral("speaker.slash.fill");
const QString kSpeakerSymbol = QStringLiteral("speaker.wave.2.fill");

QString percent(double volume) { return QString::number(std::lround(volume * 100.0)) + QLatin1Char('%'); }

double ringFraction(double fraction) { return std::clamp(fraction, 0.001, 1.0); }

QColor ringColour(DialRing::Colour colour, ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    switch (colour) {
    case DialRing::Colour::accent: return brand::accentColor().resolve(scheme);
    case DialRing::Colour::secondary: return toneColor(Tone::secondary, scheme);
    case DialRing::Colour::orange: return dark ? rgbColor(0xFF9F0A) : rgbColor(0xFF9500);
    case DialRing::Colour::teal: return dark ? rgbColor(0x40C8E0) : rgbColor(0x30B0C7);
    }
    return {};
}

// The centre: the Mac's mute state and volume; a round hit area.
class DialCentreButton final : public QAbstractButton {
public:
    explicit DialCentreButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(56, 56);
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setState(bool muted, QString text) {
        m_muted = muted;
        m_text = std::move(text);
        update();
    }

protected:
    bool hitButton(const QPoint& pos) const override {
        return std::hypot(pos.x() - width() / 2.0, pos.y() - height() / 2.0) <= width() / 2.0;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme(this);
        QColor ink = toneColor(isEnabled() ? Tone::primary : Tone::tertiary, scheme);
        if (isDown()) ink.setAlphaF(ink.alphaF() * 0.6);
        QFont font = this->font();
        font.setPointSizeF(11);
        font.setWeight(QFont::DemiBold);
        const QFontMetricsF metrics(font);
        const double stack = 16 + 2 + metrics.height();
        const double top = (height() - stack) / 2.0;
        paintSymbol(p, QRectF((width() - 16) / 2.0, top, 16, 16), m_muted ? kMutedSymbol : kSpeakerSymbol, ink);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(0, top + 18, width(), metrics.height()), Qt::AlignCenter, m_text);
    }

private:
    bool m_muted = false;
    QString m_text;
};

} // namespace

std::vector<DialRing> volumeDialRings(const AudioSwitcherStore& store) {
    const LevelState& level = store.snapshot().outputLevels;
    std::vector<DialRing> out;
    out.push_back({std::nullopt, 97, 16, level.isMuted == true ? DialRing::Colour::secondary : DialRing::Colour::accent,
                   ringFraction(double(level.volume.value_or(0.0f)))});
    const auto apps = dialApps(store);
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const AppAudioSettings& s = apps[i].settings;
        const DialRing::Colour colour = s.isMuted ? DialRing::Colour::secondary
                                        : s.volume > 1.0f ? DialRing::Colour::orange
                                                          : DialRing::Colour::teal;
        out.push_back({apps[i].id, 74.0 - 20.0 * double(i), 14, colour, ringFraction(double(s.volume) / 2.0)});
    }
    return out;
}

QString volumeDialCentreText(std::optional<float> volume) {
    return volume ? percent(double(*volume)) : QStringLiteral("\u2013");
}

QString volumeDialAppHelp(const MixerApp& app) { return app.name + QStringLiteral(": ") + percent(double(app.settings.volume)); }

VolumeDialView::VolumeDialView(AudioSwitcherStore& store, DialCorner corner, QWidget* parent)
    : QWidget(parent), m_store(&store), m_corner(corner) {
    setFixedSize(int(kSize), int(kSize));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Volume dial"));
    m_centre = new DialCentreButton(this);
    m_centre->move(int(kCentre - 28), int(kCentre - 28));
    connect(m_centre, &QAbstractButton::clicked, this, [this] {
        if (!m_store) return;
        const auto muted = m_store->snapshot().outputLevels.isMuted;
        if (muted) m_store->setMuted(!*muted, AudioDirection::output);
    });
    connect(&store, &AudioSwitcherStore::changed, this, &VolumeDialView::refresh);
    refresh();
}

void VolumeDialView::refresh() {
    if (!m_store) return;
    const LevelState& level = m_store->snapshot().outputLevels;
    const bool muted = level.isMuted == true;
    static_cast<DialCentreButton*>(m_centre)->setState(muted, volumeDialCentreText(level.volume));
    m_centre->setEnabled(level.isMuted.has_value() && level.muteSettable);
    m_centre->setAccessibleName(muted ? QStringLiteral("Unmute the Mac") : QStringLiteral("Mute the Mac"));
    update();
}

QString VolumeDialView::helpAt(QPointF point) const {
    if (!m_store) return {};
    const auto apps = dialApps(*m_store);
    const auto index = dialAppAtDistance(std::hypot(point.x() - kCentre, point.y() - kCentre), int(apps.size()));
    return index ? volumeDialAppHelp(apps[std::size_t(*index)]) : QString();
}

bool VolumeDialView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpAt(help->pos());
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void VolumeDialView::paintEvent(QPaintEvent*) {
    if (!m_store) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    const QPointF centre(kCentre, kCentre);

    // The disc: the window's material, slightly see-through, with a hairline edge.
    QColor material = windowBackgroundColor(scheme);
    material.setAlphaF(0.94);
    p.setPen(QPen(separatorColor(scheme), 1));
    p.setBrush(material);
    p.drawEllipse(QRectF(0.5, 0.5, kSize - 1, kSize - 1));

    QColor track = toneColor(Tone::primary, scheme);
    track.setAlphaF(0.10);
    const auto apps = dialApps(*m_store);
    for (const DialRing& ring : volumeDialRings(*m_store)) {
        const QRectF square(centre.x() - ring.radius, centre.y() - ring.radius, 2 * ring.radius, 2 * ring.radius);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(track, ring.lineWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawEllipse(square);
        // From 12 o'clock clockwise (Qt counts angles anticlockwise, in 1/16 degrees).
        p.setPen(QPen(ringColour(ring.colour, scheme), ring.lineWidth, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(square, 90 * 16, -int(std::lround(ring.fraction * 360.0 * 16.0)));
        if (!ring.appID) continue;
        auto app = std::find_if(apps.begin(), apps.end(), [&](const MixerApp& a) { return a.id == *ring.appID; });
        if (app == apps.end()) continue;
        const QPixmap icon = m_store->appIcon(*app, 14, devicePixelRatioF());
        if (!icon.isNull()) p.drawPixmap(QRectF(centre.x() - 7, square.top() - 7, 14, 14), icon, icon.rect());
    }
}

} // namespace vantrel
