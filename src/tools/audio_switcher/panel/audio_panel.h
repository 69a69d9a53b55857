#pragma once

// The compact Audio Control panel of the menu-bar item. Arrow keys move a
// highlight over the device rows, Return or Space picks it, Escape closes.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QCheckBox;

namespace vantrel {

class AppMixerList;
class EffectsControls;
class TextLabel;
class KitButton;

// One keyboard target: a connected device of a listed route.
struct PanelTarget {
    QString key; // "output|uid"
    AudioRoute route;
    QString uid;
    bool operator==(const PanelTarget&) const = default;
};

// Outputs, then microphones, then (expanded and manual only) effects devices; missing rows never.
std::vector<PanelTarget> panelNavigationTargets(const AudioSwitcherStore& store, const std::map<AudioRoute, QString>& pinned,
                                                bool showsEffects);
// The highlight after moving by `delta`, or none when there is nothing to move over (key ignored).
// No wrap-around; an unknown highlight starts at the first (down) or the last (up) target.
std::optional<QString> movedHighlight(const std::vector<PanelTarget>& targets, const std::optional<QString>& highlighted, int delta);
// The target Return or Space picks, or none (key ignored).
std::optional<PanelTarget> chosenTarget(const std::vector<PanelTarget>& targets, const std::optional<QString>& highlighted);

class AudioSwitcherPanel : public QWidget {
    Q_OBJECT
public:
    explicit AudioSwitcherPanel(AudioSwitcherStore& store, QWidget* parent = nullptr);

    const std::optional<QString>& highlighted() const { return m_highlighted; }
    void setHighlighted(const std::optional<QString>& key);
    const std::map<AudioRoute, QString>& pinned() const { return m_pinned; }
    bool showsEffects() const { return m_showsEffects; }
    void setShowsEffects(bool shows);
    // Re-pins the defaults, highlights the default output and takes the keyboard focus.
    void opened();
    // Whether the panel took the key.
    bool handleKey(int key);
    AppMixerList* mixer() const { return m_mixer; }
    QCheckBox* muteAllBox() const { return m_muteAll; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildRoute(AudioRoute route);
    void rebuildMiddle();

    QPointer<AudioSwitcherStore> m_store;
    std::map<AudioRoute, QString> m_pinned;
    std::optional<QString> m_highlighted;
    bool m_showsEffects = false;
    int m_seenOpenings = -1;
    std::map<AudioRoute, QVBoxLayout*> m_rows;
    std::map<AudioRoute, QStringList> m_shownRows;
    QStringList m_shownMiddle;
    bool m_middleBuilt = false;
    std::map<AudioRoute, TextLabel*> m_currentNames;
    TextLabel* m_callWarning = nullptr;
    AppMixerList* m_mixer = nullptr;
    QCheckBox* m_muteAll = nullptr;
    QVBoxLayout* m_middle = nullptr;
    QWidget* m_effectsBody = nullptr;
    EffectsControls* m_effects = nullptr;
    TextLabel* m_effectsSummary = nullptr;
    class SymbolView* m_disclosure = nullptr;
};

// The panel as the store hands it to the menu-bar item.
QWidget* makeAudioPanel(AudioSwitcherStore& store, QWidget* parent);

} // namespace vantrel
