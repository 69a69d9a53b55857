#pragma once

// The Settings section of the Audio Control page: eight titled groups from
// device behaviour to permissions.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace vantrel {

// "9:41 AM, for 2 minutes", "Since 9:41 AM".
QString micUseDetail(const MicUse& use, const QLocale& locale = QLocale::system());
QString previousOutputDetail(const AudioSwitcherStore& store);
QString volumeKeysDetail(bool trusted, bool isOn);

// The System Audio Recording row for the state last read ("granted", "denied", "notAsked" or none).
struct SystemAudioRow {
    QString detail;
    bool warning = false;
    enum class Control : std::uint8_t { none, allowed, openSettings, allow } control = Control::none;
};
SystemAudioRow systemAudioRow(const std::optional<QString>& state, bool supportsAppAudio);

// One MIDI row of Advanced Controls.
struct MIDIRow {
    QString appID; // empty for the learning and empty rows
    QString title;
    QString detail;
    QString button; // "Cancel", "Forget" or none
};
std::vector<MIDIRow> midiRows(const AudioSwitcherStore& store);
// "Off", then the corners, marked " (a hot corner)" where macOS has one.
QStringList dialCornerTitles(const AudioSwitcherStore& store);

class AudioSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit AudioSettingsSection(AudioSwitcherStore& store, QWidget* parent = nullptr);
    // Reads the permission states again (on appearance and when the app comes to the front).
    void refreshPermissions();
    const std::optional<QString>& systemAudio() const { return m_systemAudio; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void storeChanged();
    void rebuild();
    QWidget* deviceBehaviour();
    QWidget* microphonePrivacy();
    QWidget* mixerBehaviour();
    QWidget* keyboardControls();
    QWidget* shortcuts();
    QWidget* advancedControls();
    QWidget* menuBar();
    QWidget* permissions();

    QPointer<AudioSwitcherStore> m_store;
    QVBoxLayout* m_layout;
    std::optional<QString> m_systemAudio;
    bool m_hasAccessibility = false;
    std::optional<AppAudioProblem> m_lastProblem;
    QByteArray m_shownState;
    bool m_dirty = false;
};

} // namespace vantrel
