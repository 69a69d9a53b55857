#pragma once

// The settings popover of a compact mixer row: output, a reduced equaliser,
// balance, channels, MIDI control, pin and reset, in a fixed 360-point
// column. It keeps no state: it is drawn again from the store's settings of
// the app whenever they change.

#include "tools/audio_switcher/store/audio_switcher_store.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace vantrel {

class EQBandSlider;

// The popover's output entries: (title, uid), "" for the Mac's output; a saved
// output that isn't connected reads "<name> (not connected)".
std::vector<std::pair<QString, QString>> popoverOutputEntries(const AudioSwitcherStore& store, const AppAudioSettings& settings);
// The MIDI row: the text beside the button (none: the button alone) and the button's title.
std::pair<std::optional<QString>, QString> popoverMIDIRow(const AudioSwitcherStore& store, const QString& appID);

// The equaliser's switch and preset over ten band sliders, without curve or values.
class EqualizerControls : public QWidget {
    Q_OBJECT
public:
    EqualizerControls(AudioSwitcherStore& store, const QString& appID, const EQSettings& eq, QWidget* parent = nullptr);
    std::vector<EQBandSlider*> bands() const { return m_bands; }
    QComboBox* presetPicker() const { return m_preset; }

private:
    std::vector<EQBandSlider*> m_bands;
    QComboBox* m_preset;
};

class AppSettingsPopover : public QWidget {
    Q_OBJECT
public:
    AppSettingsPopover(AudioSwitcherStore& store, const QString& appID, QWidget* parent = nullptr);
    QComboBox* outputPicker() const { return m_output; }
    EqualizerControls* equalizer() const { return m_eq; }

    // A frameless popup beside `anchor` (its trailing edge), deleted when it closes.
    static AppSettingsPopover* popUp(AudioSwitcherStore& store, const QString& appID, QWidget* anchor);

private:
    void storeChanged();
    void rebuild();

    QPointer<AudioSwitcherStore> m_store;
    QString m_appID;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QComboBox* m_output = nullptr;
    EqualizerControls* m_eq = nullptr;
    QByteArray m_shown;
    QTimer m_retry;
};

} // namespace vantrel
