#pragma once

// The per-app mixer in its list form (the panel shows it compact, six rows at
// most): app rows with volume bar, level, mute and settings buttons.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QToolButton;

namespace vantrel {

class KitButton;
class TextLabel;

// "Muted", or the volume in whole percent.
QString appLevelText(float volume, bool shownMuted);
// The equaliser is on and some band is more than 0.05 from flat.
bool appEqualiserShows(const AppAudioSettings& settings);
// The mute button names the app's own mute, so a row silenced only by Mute All offers "Mute …".
QString appMuteButtonLabel(const MixerApp& app);
// "Show All 7 Apps" when the limit cuts the list, else none.
std::optional<QString> showAllAppsTitle(int count, std::optional<int> limit);

class AppVolumeRow : public QWidget {
    Q_OBJECT
public:
    AppVolumeRow(AudioSwitcherStore& store, const MixerApp& app, bool compact, QWidget* parent = nullptr);
    QToolButton* muteButton() const { return m_mute; }
    TextLabel* levelLabel() const { return m_level; }
    class VolumeBar* volumeBar() const { return m_bar; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<AudioSwitcherStore> m_store;
    MixerApp m_app;
    QToolButton* m_mute;
    TextLabel* m_level;
    class VolumeBar* m_bar;
};

class AppMixerList : public QWidget {
    Q_OBJECT
public:
    AppMixerList(AudioSwitcherStore& store, std::optional<int> limit, bool everything, bool compact, QWidget* parent = nullptr);
    ~AppMixerList() override;
    std::vector<AppVolumeRow*> rows() const;
    KitButton* showAllButton() const { return m_showAll; }
    void refresh();
    // Redraws the meters of every row once (the rows' own timers do this while shown).
    void tickMeters();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<AudioSwitcherStore> m_store;
    std::optional<int> m_limit;
    bool m_everything;
    bool m_compact;
    bool m_onScreen = false;
    QVBoxLayout* m_layout;
    KitButton* m_showAll = nullptr;
    std::vector<MixerApp> m_shownApps;
    bool m_shownAllMuted = false;
    std::optional<AppAudioProblem> m_shownProblem;
    bool m_built = false;
};

} // namespace vantrel
