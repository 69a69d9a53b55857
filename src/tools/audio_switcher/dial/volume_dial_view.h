#pragma once

// The corner volume dial's face: the Mac's output volume as the outer ring,
// up to three running apps as inner rings, and a centre button that mutes or
// unmutes the Mac. 220 by 220 points; the controller hosts it.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QAbstractButton;

namespace vantrel {

// One ring as the dial draws it.
struct DialRing {
    enum class Colour { accent, secondary, orange, teal };
    std::optional<QString> appID; // none: the Mac's output
    double radius = 0;            // of the stroke's centre line
    double lineWidth = 0;
    Colour colour = Colour::accent;
    double fraction = 0; // of the circle, held between 0.001 and 1
    bool operator==(const DialRing&) const = default;
};

// The Mac ring, then one ring per dial app.
std::vector<DialRing> volumeDialRings(const AudioSwitcherStore& store);
// The centre's volume text: "50%", or "–" when the volume is unknown.
QString volumeDialCentreText(std::optional<float> volume);
// The hover text of an app's ring: "Music: 150%".
QString volumeDialAppHelp(const MixerApp& app);

class VolumeDialView : public QWidget {
    Q_OBJECT
public:
    VolumeDialView(AudioSwitcherStore& store, DialCorner corner, QWidget* parent = nullptr);

    DialCorner corner() const { return m_corner; }
    QAbstractButton* centreButton() const { return m_centre; }
    // The help text shown when hovering at `point` (view coordinates), empty over no app ring.
    QString helpAt(QPointF point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();

    QPointer<AudioSwitcherStore> m_store;
    DialCorner m_corner;
    QAbstractButton* m_centre = nullptr;
};

} // namespace vantrel
