#pragma once

// The App Mixer section of the Audio Control page: the apps that play sound
// (and on request every remembered app) with volume, level and mute, the
// mute-all and reset buttons, why per-app sound is off, and the selected
// app's editor beside the list.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class QHBoxLayout;
class QCheckBox;
class QLabel;
class QAbstractButton;
class QToolButton;

namespace vantrel {

class KitButton;
class TextLabel;
class SymbolView;

class UserDefaults;

// The page's sections, in the order of its section picker.
enum class AudioControlSection : std::uint8_t { devices, appMixer, soundProcessing, setups, settings };
inline constexpr AudioControlSection kAudioControlSections[] = {AudioControlSection::devices, AudioControlSection::appMixer,
                                                                AudioControlSection::soundProcessing,
                                                                AudioControlSection::setups, AudioControlSection::settings};
QString rawValue(AudioControlSection section);
std::optional<AudioControlSection> audioControlSectionFromRaw(const QString& raw);

// The Audio Control page's shared state the mixer reads and writes.
class AudioControlPageState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSectionKey = "page.section.audioSwitcher";
    static AudioControlPageState& shared();
    // Where the section is kept across launches; reads it from there.
    void setDefaults(UserDefaults* defaults);
    AudioControlSection section() const { return m_section; }
    void setSection(AudioControlSection section);
    const std::optional<QString>& selectedApp() const { return m_selectedApp; }
    void setSelectedApp(const std::optional<QString>& app);
    bool showsRememberedApps() const { return m_showsRemembered; }
    void setShowsRememberedApps(bool on);
Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_selectedApp;
    bool m_showsRemembered = false;
    UserDefaults* m_defaults = nullptr;
    AudioControlSection m_section = AudioControlSection::devices;
};

// What a mixer row's name button announces: "Playing, Using the microphone, Equaliser on, Plays through Studio".
QString mixerRowSummary(const MixerApp& app);
// The equaliser is on and shapes the sound (a band more than 0.05 dB from flat).
bool mixerRowShowsEQ(const AppAudioSettings& settings);

class VolumeBar;

// One app of the list. Kept while the app is listed: a change of the app's
// settings or of the selection updates it in place.
class MixerAppRow : public QWidget {
    Q_OBJECT
public:
    MixerAppRow(AudioSwitcherStore& store, const MixerApp& app, bool isSelected, std::function<void()> select,
                QWidget* parent = nullptr);
    // Shows `app` as it is now; nothing is redrawn when nothing changed.
    void setApp(const MixerApp& app, bool isSelected);
    const MixerApp& app() const { return m_app; }
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    bool isEffectivelyMuted() const;
    QString levelText() const;
    QString muteButtonTip() const;
    // The context menu: titles and whether each is enabled; `choose` runs one.
    std::vector<std::pair<QString, bool>> menuItems() const;
    void choose(int menuItem);
    // The badges shown after the name, by object name ("micBadge", "pinBadge", "eqBadge", "outputBadge").
    QStringList shownBadges() const;
    QAbstractButton* nameButton() const { return m_nameButton; }
    VolumeBar* volumeBar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<AudioSwitcherStore> m_store;
    MixerApp m_app;
    bool m_selected = false;
    std::optional<bool> m_shownMuted; // none until first shown
    std::optional<bool> m_shownRunning;
    std::function<void()> m_select;
    bool m_hovered = false;
    QLabel* m_icon = nullptr;
    QAbstractButton* m_nameButton = nullptr;
    TextLabel* m_name = nullptr;
    QWidget* m_mic = nullptr;
    QWidget* m_pin = nullptr;
    TextLabel* m_eq = nullptr;
    TextLabel* m_output = nullptr;
    TextLabel* m_level = nullptr;
    VolumeBar* m_bar = nullptr;
    QToolButton* m_mute = nullptr;
};

class AppMixerSection : public QWidget {
    Q_OBJECT
public:
    explicit AppMixerSection(AudioSwitcherStore& store, AudioControlPageState* page = nullptr, QWidget* parent = nullptr);
    ~AppMixerSection() override;

    std::vector<MixerApp> visibleApps() const;
    std::vector<QString> currentAppIDs() const;
    void appendNewAppIDs(const std::vector<QString>& ids);
    void resetOrder();
    const std::vector<QString>& order() const { return m_order; }
    QString emptyText() const;
    static QString countText(int count);
    std::optional<MixerApp> selectedApp() const;
    void confirmResetAllApps();

    // The reset confirmation's answer (a modal alert by default; tests answer it).
    std::function<bool()> askReset;

    // Widgets the tests look at.
    KitButton* muteAllButton() const { return m_muteAll; }
    KitButton* resetButton() const { return m_reset; }
    std::vector<MixerAppRow*> rows() const;
    QWidget* detail() const { return m_detail; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void storeChanged();
    void rebuild();
    std::set<QString> pinnedApps() const;

    void showListNotice();

    QPointer<AudioSwitcherStore> m_store;
    AudioControlPageState& m_page;
    std::vector<QString> m_order;
    std::vector<QString> m_lastIDs;
    std::set<QString> m_lastPinned;
    bool m_lastShowsRemembered = false;
    bool m_onScreen = false;

    TextLabel* m_count = nullptr;
    KitButton* m_muteAll = nullptr;
    KitButton* m_reset = nullptr;
    QWidget* m_listColumn = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    // The list's pieces, kept and updated: the notice (problem or older system), the empty text and one row per app.
    QWidget* m_listNotice = nullptr;
    std::optional<std::optional<AppAudioProblem>> m_shownProblem;
    bool m_shownSupport = true;
    TextLabel* m_empty = nullptr;
    std::map<QString, MixerAppRow*> m_rows;
    std::vector<MixerAppRow*> m_rowOrder;
    QWidget* m_detailHost = nullptr;
    QWidget* m_detail = nullptr;
    std::optional<QString> m_detailID;
    QCheckBox* m_remembered = nullptr;
};

} // namespace vantrel
